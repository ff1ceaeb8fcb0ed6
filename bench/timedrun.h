// Timing a command as the benchmarks compare them: its wall time and its
// peak memory, run in a folder with its output going to a file there.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

struct Run {
    double seconds;
    long maxRssKb;
};

// Runs argv in dir; a command that fails ends the benchmark `bench`, saying
// which.
inline Run Time(const std::vector<std::string> &argv, const std::string &dir, const char *bench) {
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        // Not /dev/null: grep stops at the first match when its output goes
        // nowhere.
        int out = open("bench.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        std::vector<char *> args;
        for (const auto &a : argv) args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    struct rusage ru {};
    wait4(pid, &status, 0, &ru);
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s: %s failed in %s\n", bench, argv[0].c_str(), dir.c_str());
        std::exit(1);
    }
    return {s, ru.ru_maxrss};
}
