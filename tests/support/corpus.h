// The shared corpus of real mailboxes (../shared/corpus beside the project)
// is not part of the project: a test that reads it skips where it is
// absent, saying so. Under CI (the CI variable set) it must be there, and
// its absence fails the test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#define PENSTAND_NEED_CORPUS(dir)                                                     \
    do {                                                                              \
        if (!std::filesystem::is_directory(dir)) {                                    \
            if (std::getenv("CI")) FAIL() << "no corpus at " << (dir) << " under CI"; \
            GTEST_SKIP() << "no corpus at " << (dir);                                 \
        }                                                                             \
    } while (0)
