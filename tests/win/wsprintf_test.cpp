// wsprintf: the conversions the program formats with, and the output limit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "windows.h"

namespace {

// The output as read up to its terminating NUL, with the count the call returned, so that a test
// can check one against the other.
struct Formatted {
    std::string text;
    int result;
};

template <class... Args>
Formatted Format(const char *fmt, Args... args) {
    // Filled with a nonzero byte, so that the terminator found in the output must have been
    // written by the call and not left by zeroed memory.
    std::vector<char> out(2048, '#');
    int n = wsprintf(out.data(), fmt, args...);
    return {out.data(), n};
}

TEST(Wsprintf, Conversions) {
    struct Case {
        Formatted got;
        const char *want;
    };
    // The h forms keep the low 16 bits: 70000 - 65536 = 4464, and -1 reads as 65535. An unknown
    // conversion loses its percent sign and keeps its letter, and a lone percent at the end prints
    // nothing.
    const std::vector<Case> cases = {
        {Format("%4d %c %s", 3, 'R', "joe@host Mon"), "   3 R joe@host Mon"},
        {Format("%4d %c %s", 12345, ' ', ""), "12345   "},
        {Format("%d|%i", -5, 42), "-5|42"},
        {Format("%u", 40000u), "40000"},
        {Format("%ld", LONG{-70000}), "-70000"},
        {Format("%lu", DWORD{4000000000u}), "4000000000"},
        {Format("%x %X", 255, 255), "ff FF"},
        {Format("%08lx", DWORD{0xBEEF}), "0000beef"},
        {Format("%#x", 26), "0x1a"},
        {Format("%hd", 70000), "4464"},
        {Format("%hu", -1), "65535"},
        {Format("[%-5d][%5d][%05d]", 7, 7, -7), "[7    ][    7][-0007]"},
        {Format("[%.3s][%5s][%-3s]", "abcdef", "ab", "x"), "[abc][   ab][x  ]"},
        {Format("%s\\quill.out", "C:\\out"), "C:\\out\\quill.out"},
        {Format("Main %d %d %d %d\n", 0, -3, 640, 480), "Main 0 -3 640 480\n"},
        {Format("100%% %q"), "100% q"},
        {Format("end %"), "end "},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.got.text, c.want);
        EXPECT_EQ(c.got.result, static_cast<int>(std::strlen(c.want))) << c.want;
    }
}

TEST(Wsprintf, OutputStopsAt1024Bytes) {
    std::string long_text(3000, 'a');
    // The full output would be 3002 characters; 1023 and the NUL fill the 1024 bytes, so the
    // closing bracket is lost.
    Formatted f = Format("<%s>", long_text.c_str());
    EXPECT_EQ(f.result, 1023);
    EXPECT_EQ(f.text, "<" + std::string(1022, 'a'));
    // Padding counts towards the limit: 1999 blanks come before the digit, which is never reached.
    Formatted wide = Format("%2000d", 1);
    EXPECT_EQ(wide.result, 1023);
    EXPECT_EQ(wide.text, std::string(1023, ' '));
}

}  // namespace
