// Text as the layer measures and shows it: what a character is, and how
// many cells of the system font it takes. Everything that cuts, pads,
// measures or draws text (the controls, the surfaces, the message list)
// asks here, so that a caret, a column count and the cells on the screen
// agree.
//
// A character is a well-formed UTF-8 sequence: the shortest form of a code
// point up to U+10FFFF that is no surrogate. Any other byte is a character
// of its own and stands for its Latin-1 character: a Latin-1 text reads as
// it was meant, and an overlong, surrogate or out-of-range sequence shows
// as the bytes it has, one cell each. WellFormed writes that rule out as
// UTF-8 for text handed on.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace win {

struct Char {
    char32_t cp;    // the code point, or the Latin-1 character of a lone byte
    size_t length;  // its bytes, 1 to 4
};

Char MultiByteCharAt(std::string_view s, size_t i);

// The character that starts at i < s.size().
inline Char CharAt(std::string_view s, size_t i) {
    auto b = static_cast<unsigned char>(s[i]);
    return b < 0x80 ? Char{b, 1} : MultiByteCharAt(s, i);
}

// The bytes of the character that starts at i < s.size().
inline size_t CharLength(std::string_view s, size_t i) {
    return CharAt(s, i).length;
}

// The character at i < s.size(), with i moved past it.
inline char32_t NextChar(std::string_view s, size_t &i) {
    Char c = CharAt(s, i);
    i += c.length;
    return c.cp;
}

// The cells of the system font a character takes: 0 for a combining mark
// or another character of no width, 2 for a wide (East Asian or emoji)
// character, 1 otherwise.
int CharCells(char32_t cp);

// The cells a text takes, each character as CharCells counts it.
size_t TextCells(std::string_view s);

// The longest start of s, in whole characters, that takes at most `cells`
// cells; the cells it takes into *used when given.
std::string_view CutToCells(std::string_view s, size_t cells, size_t *used = nullptr);

// True when every byte of s is part of a well-formed sequence.
bool IsWellFormed(std::string_view s);

// s as well-formed UTF-8: each byte that is no part of a well-formed
// sequence becomes the UTF-8 of its Latin-1 character, so the text shows
// as it did before.
std::string WellFormed(std::string_view s);

// Appends the UTF-8 bytes of a code point up to U+10FFFF.
void AppendUtf8(std::string &out, char32_t cp);

}  // namespace win
