// Looking at text eight bytes at a time: the bytes as one 64-bit word whose
// lowest byte is the first, which bytes of it equal a given byte, and how
// many do. For the searches over long texts (line ends in the edit
// control's text, line feeds in the reader's raw view).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace win {

inline constexpr uint64_t kEachByte = 0x0101010101010101u;

// The eight bytes at p, the first in the lowest byte.
inline uint64_t EightBytes(const char *p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
    return w;
}

// The high bit of each byte of w that equals c, and no other bit.
inline uint64_t BytesEqual(uint64_t w, unsigned char c) {
    uint64_t x = w ^ (kEachByte * c);
    return ~(((x & (kEachByte * 0x7F)) + kEachByte * 0x7F) | x) & (kEachByte * 0x80);
}

// How many bytes of a BytesEqual mask are set (without a popcount
// instruction, which not every x86-64 processor has).
inline size_t HighBits(uint64_t mask) {
    return static_cast<size_t>(((mask >> 7) * kEachByte) >> 56);
}

}  // namespace win
