// How fast a mailbox is read in 79-character pieces through a text-mode
// stream, measured against `grep -c '^From '` on the same file.
//
// Usage: bench_crt_read [FILE]
// Without FILE it writes a mailbox-like file of 170 MB with CR LF line ends
// into a temporary folder and removes it afterwards. With FILE it reads that
// file, making it first if it does not exist (and leaving it in place).
// Prints both times (best of three), their ratio and whether the reading
// stays within a quarter of grep's time; exits 1 when it does not. As a
// yardstick it also times the least any piece reader can do: cutting the
// file, mapped into memory, into the same pieces with memchr alone.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "crt.h"

namespace {

constexpr long long kTargetSize = 170LL * 1000 * 1000;

// Writes messages of headers and body lines of varied length, some longer
// than one 79-character piece, until the file reaches the target size.
bool MakeMailbox(const std::string &path) {
    std::FILE *out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    std::mt19937 rng(1);
    static const char *const kWords[] = {"mail",     "the",      "reply",   "message", "host",
                                         "folder",   "penstand", "a",       "of",      "setup",
                                         "tomorrow", "schedule", "meeting", "notes"};
    long long written = 0;
    std::string msg;
    for (int i = 1; written < kTargetSize; ++i) {
        msg = "From user" + std::to_string(i % 97) +
              "@example.org Mon Jan 15 09:" + std::to_string(10 + i % 50) + ":00 1996\r\n";
        msg += "Date: Mon, 15 Jan 1996 09:00:00 +0100\r\n";
        msg += "From: User <user" + std::to_string(i % 97) + "@example.org>\r\n";
        msg += "Subject: note " + std::to_string(i) + "\r\n";
        msg += i % 3 ? "Status: RO\r\n\r\n" : "\r\n";
        int lines = 5 + static_cast<int>(rng() % 40);
        for (int l = 0; l < lines; ++l) {
            int words = static_cast<int>(rng() % 18);
            for (int w = 0; w < words; ++w) {
                if (w) msg += ' ';
                msg += kWords[rng() % (sizeof kWords / sizeof kWords[0])];
            }
            msg += "\r\n";
        }
        msg += "\r\n";
        if (std::fwrite(msg.data(), 1, msg.size(), out) != msg.size()) {
            std::fclose(out);
            return false;
        }
        written += static_cast<long long>(msg.size());
    }
    return std::fclose(out) == 0;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Reads the whole file in pieces of at most 79 characters; returns the time
// and counts the pieces that begin with "From ", as the scanner would.
double TimeRead(const std::string &path, long &from_lines) {
    auto start = std::chrono::steady_clock::now();
    crt::FILE *fp = crt::fopen(path.c_str(), "r");
    if (!fp) return -1;
    char line[80];
    long n;
    from_lines = 0;
    while ((n = crt::fgetsn(line, sizeof line, fp)) >= 0) {
        if (n >= 5 && line[0] == 'F' && line[1] == 'r' && line[2] == 'o' && line[3] == 'm' &&
            line[4] == ' ')
            ++from_lines;
    }
    crt::fclose(fp);
    return Seconds(start);
}

// Cuts the mapped file into pieces of at most 79 bytes ending after an LF,
// copying each out, with no stream, no CR LF and no Ctrl-Z handling.
double TimeBareLoop(const std::string &path, long &from_lines) {
    auto start = std::chrono::steady_clock::now();
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return -1;
    struct stat st;
    fstat(fd, &st);
    size_t size = static_cast<size_t>(st.st_size);
    void *map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    close(fd);
    if (map == MAP_FAILED) return -1;
    const char *p = static_cast<const char *>(map);
    char line[80];
    from_lines = 0;
    for (size_t pos = 0; pos < size;) {
        size_t w = std::min<size_t>(79, size - pos);
        const void *lf = std::memchr(p + pos, '\n', w);
        size_t take = lf ? static_cast<size_t>(static_cast<const char *>(lf) - (p + pos)) + 1 : w;
        std::memcpy(line, p + pos, take);
        pos += take;
        if (take >= 5 && std::memcmp(line, "From ", 5) == 0) ++from_lines;
    }
    munmap(map, size);
    return Seconds(start);
}

// Runs grep with its count read through a pipe: with its output going to
// /dev/null, GNU grep stops at the first match.
double TimeGrep(const std::string &path, long &count) {
    std::string cmd = "grep -c '^From ' '" + path + "'";
    auto start = std::chrono::steady_clock::now();
    std::FILE *out = popen(cmd.c_str(), "r");
    if (!out) return -1;
    count = -1;
    if (std::fscanf(out, "%ld", &count) != 1) count = -1;
    if (pclose(out) != 0 || count < 0) return -1;
    return Seconds(start);
}

}  // namespace

int main(int argc, char **argv) {
    namespace fs = std::filesystem;
    std::string path;
    fs::path scratch;
    if (argc > 1) {
        path = argv[1];
    } else {
        char tmpl[] = "/tmp/bench_crt_XXXXXX";
        if (!mkdtemp(tmpl)) {
            std::perror("mkdtemp");
            return 2;
        }
        scratch = tmpl;
        path = (scratch / "mbox").string();
    }
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        std::printf("writing %s ...\n", path.c_str());
        if (!MakeMailbox(path)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            if (!scratch.empty()) fs::remove_all(scratch);
            return 2;
        }
        stat(path.c_str(), &st);
    }

    double best_read = 1e9, best_grep = 1e9, best_bare = 1e9;
    long from_lines = 0, grep_lines = 0, bare_lines = 0;
    for (int round = 0; round < 3; ++round) {
        double r = TimeRead(path, from_lines);
        double g = TimeGrep(path, grep_lines);
        double b = TimeBareLoop(path, bare_lines);
        if (r < 0 || g < 0 || b < 0) {
            std::fprintf(stderr, "reading %s failed\n", path.c_str());
            if (!scratch.empty()) fs::remove_all(scratch);
            return 2;
        }
        best_read = std::min(best_read, r);
        best_grep = std::min(best_grep, g);
        best_bare = std::min(best_bare, b);
    }
    if (!scratch.empty()) fs::remove_all(scratch);

    double ratio = best_read / best_grep;
    std::printf("file: %lld bytes; \"From \" begins %ld pieces and %ld lines (grep)\n",
                static_cast<long long>(st.st_size), from_lines, grep_lines);
    std::printf("crt::fgetsn, 79 characters a read: %.3f s\n", best_read);
    std::printf("grep -c '^From ':                   %.3f s\n", best_grep);
    std::printf("bare memchr loop on a mapped file:  %.3f s (ratio %.3f)\n", best_bare,
                best_bare / best_grep);
    std::printf("ratio: %.3f (at most 0.25 wanted): %s\n", ratio,
                ratio <= 0.25 ? "ok" : "TOO SLOW");
    return ratio <= 0.25 ? 0 : 1;
}
