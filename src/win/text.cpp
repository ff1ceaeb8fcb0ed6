// Characters and their cells (text.h).
#include "text.h"

#include <cstdint>
#include <cstring>

namespace win {

namespace {

bool InRange(unsigned char b, unsigned char lo, unsigned char hi) {
    return b >= lo && b <= hi;
}

}  // namespace

// Needs i < s.size(). Every failure returns the lead byte with length 1, so a caller that adds the
// length always moves forward and looks at the next byte afresh.
Char MultiByteCharAt(std::string_view s, size_t i) {
    auto at = [&](size_t k) { return static_cast<unsigned char>(s[i + k]); };
    unsigned char b0 = at(0);
    // Stays 0 for a byte that can't lead a sequence: 0x80 to 0xC1 and 0xF5 to 0xFF.
    size_t length = 0;
    // The range of the second byte after each lead: it rules out overlong
    // forms, surrogates and code points past U+10FFFF.
    unsigned char lo = 0x80, hi = 0xBF;
    if (InRange(b0, 0xC2, 0xDF)) {
        length = 2;
    } else if (InRange(b0, 0xE0, 0xEF)) {
        length = 3;
        // E0 A0 80 is U+0800, the first code point that needs three bytes.
        if (b0 == 0xE0) lo = 0xA0;
        // ED 9F BF is U+D7FF, the last code point before the surrogates.
        if (b0 == 0xED) hi = 0x9F;
    } else if (InRange(b0, 0xF0, 0xF4)) {
        length = 4;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    }
    // The size test must come before at(1), which reads without a bounds check.
    if (length == 0 || i + length > s.size() || !InRange(at(1), lo, hi)) return {b0, 1};
    // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. For C3
    // A9, 0xC3 gives 3, and (3 << 6) | 0x29 is 0xE9.
    char32_t cp = b0 & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        if (!InRange(at(k), 0x80, 0xBF)) return {b0, 1};
        cp = (cp << 6) | (at(k) & 0x3F);
    }
    return {cp, length};
}

int CharCells(char32_t cp) {
    // No table range starts below 0x300, so Latin text skips both searches; control characters
    // count one cell too.
    if (cp < 0x300) return 1;
    static constexpr struct {
        char32_t first, last;
    } kZero[] = {{0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x0610, 0x061A},
                 {0x064B, 0x065F}, {0x0E31, 0x0E31}, {0x0E34, 0x0E3A}, {0x200B, 0x200F},
                 {0x20D0, 0x20FF}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}},
      kWide[] = {{0x1100, 0x115F},   {0x2E80, 0x303E},  {0x3041, 0x33FF}, {0x3400, 0x4DBF},
                 {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},  {0xAC00, 0xD7A3}, {0xF900, 0xFAFF},
                 {0xFE30, 0xFE4F},   {0xFF00, 0xFF60},  {0xFFE0, 0xFFE6}, {0x1F300, 0x1F64F},
                 {0x1F900, 0x1F9FF}, {0x20000, 0x3FFFD}};
    for (const auto &z : kZero)
        if (cp >= z.first && cp <= z.last) return 0;
    for (const auto &w : kWide)
        if (cp >= w.first && cp <= w.last) return 2;
    return 1;
}

size_t TextCells(std::string_view s) {
    size_t cells = 0;
    for (size_t i = 0; i < s.size();) cells += static_cast<size_t>(CharCells(NextChar(s, i)));
    return cells;
}

std::string_view CutToCells(std::string_view s, size_t cells, size_t *used) {
    size_t i = 0, taken = 0;
    while (i < s.size()) {
        Char c = CharAt(s, i);
        auto w = static_cast<size_t>(CharCells(c.cp));
        // Stops at the first character that doesn't fit, even if a narrower one follows.
        // Zero-width marks still pass when the cells are used up, so they stay with their base
        // character.
        if (taken + w > cells) break;
        taken += w;
        i += c.length;
    }
    if (used) *used = taken;
    return s.substr(0, i);
}

bool IsWellFormed(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        // Eight ASCII bytes at a time: most mail is ASCII.
        if (i + 8 <= s.size()) {
            uint64_t w;
            // memcpy allows any alignment, and the mask tests the top bit of all eight bytes, so
            // byte order doesn't matter.
            std::memcpy(&w, s.data() + i, 8);
            if ((w & 0x8080808080808080u) == 0) {
                i += 8;
                continue;
            }
        }
        Char c = CharAt(s, i);
        // Only a lone byte has length 1 and a value from 0x80 up.
        if (c.length == 1 && c.cp >= 0x80) return false;
        i += c.length;
    }
    return true;
}

std::string WellFormed(std::string_view s) {
    if (IsWellFormed(s)) return std::string(s);
    std::string out;
    out.reserve(s.size() + s.size() / 2);
    for (size_t i = 0; i < s.size();) {
        Char c = CharAt(s, i);
        // Length 1 is ASCII, written unchanged, or a lone byte, which grows to two: E9 becomes C3
        // A9.
        if (c.length == 1)
            AppendUtf8(out, c.cp);
        else
            out.append(s, i, c.length);
        i += c.length;
    }
    return out;
}

// Doesn't check for surrogates or values past U+10FFFF; the caller must pass a valid code point.
void AppendUtf8(std::string &out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace win
