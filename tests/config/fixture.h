// Shared helpers of the configuration tests: a temporary current directory,
// raw file access and a front end with a chosen screen size.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "headless/headless.h"
#include "win/frontend.h"
#include "win/internal.h"

namespace cfgtest {

// Runs each test in a fresh empty directory, the program's current
// directory, with the layer reset and a 640 x 480 screen. The screen has
// no input: a message box is recorded in boxes and closed at once, as the
// layer closes everything when no more input will come.
class InTempDir : public ::testing::Test {
protected:
    void SetUp() override {
        win::ResetForTests();
        screen.onBox = [this](HWND, const char *caption, const char *text, UINT flags) {
            boxes.push_back(std::string(caption) + "|" + text + "|" + std::to_string(flags));
        };
        win::SetFrontEnd(&screen);
        old_ = std::filesystem::current_path();
        std::string tmpl = (std::filesystem::temp_directory_path() / "cfgtestXXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        std::filesystem::current_path(dir_);
    }
    void TearDown() override {
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(dir_);
        win::SetFrontEnd(nullptr);
        win::ResetForTests();
    }

    // Writes a file byte for byte.
    static void Write(const std::string &name, const std::string &bytes) {
        std::ofstream f(name, std::ios::binary | std::ios::trunc);
        f << bytes;
    }
    static std::string Read(const std::string &name) {
        std::ifstream f(name, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    // Lines given with "\n" as they are stored: CR LF.
    static std::string Crlf(const std::string &text) {
        std::string out;
        for (char c : text) {
            if (c == '\n') out += '\r';
            out += c;
        }
        return out;
    }

    front::Headless screen{640, 480};
    std::vector<std::string> boxes;

private:
    std::filesystem::path old_, dir_;
};

}  // namespace cfgtest
