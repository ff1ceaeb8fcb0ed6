// hostgen: the build step that checks the host script's parts and joins them
// into the program.
//
//   hostgen FRAME.csh HELPER.awk OUT.cpp
//
// FRAME is the C-shell frame of the finished script, with the generator's
// placeholders (see hostblock.h); its line "@HELPER@", inside the
// here-document that writes the helper program, stands for the text of
// HELPER. Both must be plain text as the host's C shell reads it in the C
// locale: printable ASCII and tabs, lines ending in LF, none longer than the
// script may hold. FRAME must name each placeholder where the generator
// looks for it and no other; HELPER must name none, since the generator
// fills them in across the whole text. A part that is not so is reported as
// "FILE:N: what is wrong" and hostgen exits 1, so the build stops there.
// Otherwise OUT.cpp defines kHostTemplate, the joined text.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "filebytes.h"
#include "script/scriptform.h"

namespace {

struct Part {
    std::string path;
    std::vector<std::string> lines;
};

bool Fail(const std::string &path, std::size_t line, const std::string &what) {
    if (line)
        std::fprintf(stderr, "%s:%zu: %s\n", path.c_str(), line, what.c_str());
    else
        std::fprintf(stderr, "%s: %s\n", path.c_str(), what.c_str());
    return false;
}

// Reads a part and checks that it is such text.
bool ReadPart(const std::string &path, Part &part) {
    std::string bytes;
    if (!ReadBytes(path, bytes)) return Fail(path, 0, "cannot be read");
    if (bytes.empty() || bytes.back() != '\n') return Fail(path, 0, "does not end with a line end");
    part.path = path;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find('\n', start);
        const std::string line = bytes.substr(start, end - start);
        const std::size_t n = part.lines.size() + 1;
        for (char c : line) {
            const auto u = static_cast<unsigned char>(c);
            if (u == '\r') return Fail(path, n, "a CR (the script's lines end in LF alone)");
            if (u != '\t' && (u < 0x20 || u > 0x7e))
                return Fail(path, n, "a byte that is not printable ASCII");
        }
        if (line.size() > kMaxScriptLine)
            return Fail(path, n, "a line longer than the script may hold");
        part.lines.push_back(line);
        start = end + 1;
    }
    return true;
}

// The placeholders: those filled in within a line, and those that stand for
// lines of their own.
const char *const kInLine[] = {"@ID@", "@AWK@", "@MAIL@", "@NAMED@", "@DATALINE@"};
const char *const kWholeLine[] = {"@HELPER@", "@HEREDOC@", "@DATA@"};

// Every "@WORD@" of a line, WORD made of capitals.
std::vector<std::string> Placeholders(const std::string &line) {
    std::vector<std::string> found;
    for (std::size_t at = line.find('@'); at != std::string::npos; at = line.find('@', at + 1)) {
        std::size_t end = at + 1;
        while (end < line.size() && line[end] >= 'A' && line[end] <= 'Z') ++end;
        if (end > at + 1 && end < line.size() && line[end] == '@') {
            found.push_back(line.substr(at, end - at + 1));
            at = end;
        }
    }
    return found;
}

bool CheckFrame(const Part &frame) {
    std::map<std::string, int> uses;
    for (std::size_t i = 0; i < frame.lines.size(); ++i) {
        const std::string &line = frame.lines[i];
        for (const std::string &p : Placeholders(line)) {
            bool known = false;
            for (const char *k : kInLine) known = known || p == k;
            for (const char *k : kWholeLine) {
                if (p != k) continue;
                known = true;
                if (line != p) return Fail(frame.path, i + 1, p + " must be a line of its own");
            }
            if (!known) return Fail(frame.path, i + 1, "an unknown placeholder " + p);
            ++uses[p];
        }
    }
    for (const char *k : kInLine) {
        if (!uses[k]) return Fail(frame.path, 0, std::string("no placeholder ") + k);
    }
    for (const char *k : kWholeLine) {
        if (uses[k] != 1) return Fail(frame.path, 0, std::string("not one line ") + k);
    }
    for (std::size_t i = 0; i < frame.lines.size(); ++i) {
        if (frame.lines[i] != "@HELPER@") continue;
        if (i == 0 || !frame.lines[i - 1].ends_with("<<@AWK@") || i + 1 == frame.lines.size() ||
            frame.lines[i + 1] != "@AWK@") {
            return Fail(frame.path, i + 1,
                        "@HELPER@ must be the one line of a here-document closed by @AWK@");
        }
    }
    return true;
}

bool CheckHelper(const Part &helper) {
    for (std::size_t i = 0; i < helper.lines.size(); ++i) {
        const std::vector<std::string> found = Placeholders(helper.lines[i]);
        if (!found.empty()) return Fail(helper.path, i + 1, "a placeholder " + found.front());
    }
    return true;
}

// A line as a C++ string literal, its line end included.
std::string Literal(const std::string &line) {
    std::string out = "\"";
    for (char c : line) {
        if (c == '\\' || c == '"') out += '\\';
        if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return out + "\\n\"";
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: hostgen FRAME.csh HELPER.awk OUT.cpp\n");
        return 1;
    }
    Part frame, helper;
    if (!ReadPart(argv[1], frame) || !ReadPart(argv[2], helper) || !CheckFrame(frame) ||
        !CheckHelper(helper)) {
        return 1;
    }
    std::ostringstream out;
    out << "// Generated by hostgen from " << std::filesystem::path(argv[1]).filename().string()
        << " and " << std::filesystem::path(argv[2]).filename().string() << "; do not edit.\n\n"
        << "#include \"script/hostblock.h\"\n\nconst char *const kHostTemplate =\n";
    for (const std::string &line : frame.lines) {
        if (line == "@HELPER@") {
            for (const std::string &h : helper.lines) out << "    " << Literal(h) << "\n";
        } else {
            out << "    " << Literal(line) << "\n";
        }
    }
    out << "    \"\";\n";
    std::ofstream file(argv[3], std::ios::binary);
    file << out.str();
    file.close();
    if (!file) {
        std::fprintf(stderr, "%s: cannot be written\n", argv[3]);
        return 1;
    }
    return 0;
}
