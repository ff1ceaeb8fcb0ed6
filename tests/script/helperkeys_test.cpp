// The keys the identity data hold, made here as the script's helper program
// makes them on the host: the cases of helper_cases.txt that both sides
// read (tests/script/helper.sh runs the helper's side under each awk).
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "script/hostblock.h"

namespace {

// A field of the table as the text it stands for (see the table's head).
std::string Unescape(const std::string &s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A backslash that ends the field has nothing to escape and is kept as it is.
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        const char c = s[++i];
        if (c == 'n') {
            out += '\n';
        } else if (c == 'r') {
            out += '\r';
        } else if (c == 't') {
            out += '\t';
        } else if (c == 'x') {
            // Exactly two hex digits are read, so "\x415" gives "A5"; the step of two leaves i on
            // the last digit and the loop moves past it.
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else if (c == '[') {
            // A count in brackets is the whole length of a run whose first character is already in
            // out: "a\[5]" appends four more and gives "aaaaa". It needs a character before it and
            // a count of at least 1.
            const std::size_t end = s.find(']', i);
            const int n = std::stoi(s.substr(i + 1, end - i - 1));
            out.append(static_cast<std::size_t>(n - 1), out.back());
            i = end;
        } else {
            out += c;
        }
    }
    return out;
}

// Empty parts are kept, so "3||x" gives "3", "" and "x", and an empty string gives one empty part.
std::vector<std::string> Split(const std::string &s, char at) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t end; (end = s.find(at, start)) != std::string::npos; start = end + 1)
        parts.push_back(s.substr(start, end - start));
    parts.push_back(s.substr(start));
    return parts;
}

TEST(HelperKeys, AgreeWithTheHelperOnItsTable) {
    std::ifstream in(PENSTAND_SOURCE_DIR "/tests/script/helper_cases.txt");
    ASSERT_TRUE(in) << "the table of cases cannot be read";
    std::string line;
    int lineNo = 0, checked = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.empty() || line[0] == '#') continue;
        // Split before unescaping, so a tab written as "\t" inside a field does not end it.
        const std::vector<std::string> f = Split(line, '\t');
        ASSERT_EQ(f.size(), 3u) << "line " << lineNo;
        const std::string input = Unescape(f[1]), want = Unescape(f[2]);
        SCOPED_TRACE("line " + std::to_string(lineNo) + ": " + line.substr(0, 120));
        if (f[0] == "digest") {
            EXPECT_EQ(Digest(input), want);
        } else if (f[0] == "key") {
            EXPECT_EQ(IdentityKey(input), want);
        } else if (f[0] == "headers") {
            EXPECT_EQ(HeaderKey(StableHeaders(input)), want);
        } else if (f[0] == "identity") {
            const std::vector<std::string> p = Split(input, '|');
            ASSERT_EQ(p.size(), 3u);
            const int n = std::stoi(p[0]);
            // Entries are found by message number: for n = 3 there are entries 0 to 4, and only
            // entry 3 gets texts.
            std::vector<mailmeta> meta(static_cast<std::size_t>(n) + 2);
            // Both texts lie end to end in one string, and the two lengths tell them apart.
            const std::string texts = p[1] + p[2];
            meta[static_cast<std::size_t>(n)].SetTexts(texts, p[1].size(), p[2].size());
            const Identities got = IdentityData({n}, meta, [](int) { return std::string(); });
            std::string lines;
            for (const std::string &l : IdentityLines({n}, meta, got))
                lines += (lines.empty() ? "" : "\n") + l;
            EXPECT_EQ(lines, want);
        } else if (f[0] == "plainfrom") {
            EXPECT_EQ(PlainFromLine(input) ? "yes" : "no", want);
        } else {
            // Skips the count below, so a table with only such rows fails the final check instead
            // of passing with nothing compared.
            continue;  // the helper's alone
        }
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

}  // namespace
