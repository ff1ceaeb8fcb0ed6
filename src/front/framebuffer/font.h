// The glyphs of the system font: GNU Unifont in its .hex form, where each
// line is "XXXX:bits" with the code point in hex and 32 hex digits for a
// glyph of 8 x 16 pixels or 64 for one of 16 x 16 (a wide character).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace front {

struct Glyph {
    // 8 or 16; 0 when the font has no glyph for the character.
    int width = 0;
    // 16 rows from the top, each width / 8 bytes, the leftmost pixel in the
    // high bit of the first byte.
    const uint8_t *bits = nullptr;
};

class Font {
public:
    static constexpr int kHeight = 16;
    // Where Debian's unifont package puts the font.
    static constexpr const char *kDefaultPath = "/usr/share/unifont/unifont.hex";

    // Reads a .hex file. On failure the font stays as it was and error says
    // what went wrong in words a person can act on.
    bool Load(const std::string &path, std::string &error);
    // Parses the text of a .hex file; error names the first bad line.
    bool Parse(std::string_view text, std::string &error);

    Glyph Find(char32_t cp) const;
    size_t Size() const { return count_; }

private:
    void Add(char32_t cp, int width, const uint8_t *bits);

    // 32 bytes a glyph, narrow ones using the first 16.
    std::vector<uint8_t> bits_;
    std::vector<uint8_t> widths_;
    // Slot + 1 of each character of the Basic Multilingual Plane, 0 for none.
    std::vector<uint32_t> bmp_;
    std::unordered_map<char32_t, uint32_t> beyond_;
    size_t count_ = 0;
};

// The font read once from Font::kDefaultPath; null when it cannot be read,
// and then error (when given) says why.
const Font *SystemFont(std::string *error = nullptr);

}  // namespace front
