// The build steps' reading of their input files.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// The whole of a regular file, byte for byte; false where it is no regular
// file or cannot be read.
inline bool ReadBytes(const std::filesystem::path &path, std::string &bytes) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    bytes = s.str();
    return !in.bad();
}
