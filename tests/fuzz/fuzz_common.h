// What the fuzz targets share: a private directory that is the current
// directory for the whole run, and files written into it.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace fuzz {

// Makes a fresh directory under /tmp the current one, once per process.
inline void EnterScratchDirectory() {
    static bool done = [] {
        char tmpl[] = "/tmp/penstand-fuzz-XXXXXX";
        if (!mkdtemp(tmpl) || chdir(tmpl) != 0) {
            std::perror("scratch directory");
            std::abort();
        }
        return true;
    }();
    (void)done;
}

inline void WriteFile(const char *name, std::string_view bytes) {
    std::ofstream(name, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFile(const char *name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Reports a finding: what did not hold, then an abort the fuzzer catches.
[[noreturn]] inline void Fail(const std::string &what) {
    std::fprintf(stderr, "did not hold: %s\n", what.c_str());
    std::abort();
}

inline void Check(bool held, const std::string &what) {
    if (!held) Fail(what);
}

}  // namespace fuzz
