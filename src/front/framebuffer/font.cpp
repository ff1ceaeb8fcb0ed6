/*
 * Reads a Unifont .hex file into memory and looks glyphs up by character. Load hands the whole
 * text to Parse, which fills a fresh Font through Add and replaces the old one only when every
 * line was good. Add gives each glyph a slot of 32 bytes and files slot + 1 under its character,
 * so that 0 can mean none; Find turns that number back into a pointer. SystemFont shares one font,
 * loaded on first use.
 */
#include "font.h"

#include <fstream>
#include <mutex>
#include <sstream>

namespace front {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

bool Font::Load(const std::string &path, std::string &error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the font " + path + " (Debian's unifont package installs it)";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string parseError;
    if (!Parse(text.str(), parseError)) {
        error = path + ": " + parseError;
        return false;
    }
    return true;
}

bool Font::Parse(std::string_view text, std::string &error) {
    Font parsed;
    parsed.bmp_.assign(0x10000, 0);
    size_t pos = 0;
    int lineNo = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line[0] == '#') continue;
        size_t colon = line.find(':');
        std::string_view hexBits = colon == std::string_view::npos ? "" : line.substr(colon + 1);
        uint32_t cp = 0;
        // Without a colon the position is npos, which fails colon <= 6, so neither loop below
        // runs.
        bool ok = colon > 0 && colon <= 6 && (hexBits.size() == 32 || hexBits.size() == 64);
        for (size_t k = 0; ok && k < colon; ++k) {
            int d = HexDigit(line[k]);
            ok = d >= 0;
            cp = cp * 16 + d;
        }
        uint8_t bits[32];
        for (size_t k = 0; ok && k < hexBits.size(); k += 2) {
            int hi = HexDigit(hexBits[k]), lo = HexDigit(hexBits[k + 1]);
            ok = hi >= 0 && lo >= 0;
            bits[k / 2] = static_cast<uint8_t>(hi * 16 + lo);
        }
        if (!ok || cp > 0x10FFFF) {
            error = "line " + std::to_string(lineNo) + ": not a glyph of 8 x 16 or 16 x 16";
            return false;
        }
        parsed.Add(cp, hexBits.size() == 32 ? 8 : 16, bits);
    }
    *this = std::move(parsed);
    return true;
}

void Font::Add(char32_t cp, int width, const uint8_t *bits) {
    uint32_t slot = static_cast<uint32_t>(widths_.size());
    bits_.insert(bits_.end(), bits, bits + width * 2);
    // Zeros fill a narrow glyph's slot: at width 8, 16 bytes of bits and 16 of padding. Find
    // relies on equal slots to multiply by 32.
    bits_.resize(bits_.size() + (16 - width) * 2);
    widths_.push_back(static_cast<uint8_t>(width));
    if (cp < 0x10000)
        bmp_[cp] = slot + 1;
    else
        beyond_[cp] = slot + 1;
    ++count_;
}

Glyph Font::Find(char32_t cp) const {
    uint32_t slot = 0;
    if (cp < 0x10000) {
        // A font that has parsed nothing has an empty bmp_, hence the size check.
        if (cp < bmp_.size()) slot = bmp_[cp];
    } else if (auto it = beyond_.find(cp); it != beyond_.end()) {
        slot = it->second;
    }
    if (slot == 0) return {};
    // The pointer goes into bits_, so it holds only until the font is loaded or parsed again.
    return {widths_[slot - 1], &bits_[(slot - 1) * 32]};
}

const Font *SystemFont(std::string *error) {
    static std::once_flag once;
    static Font font;
    static bool loaded = false;
    static std::string loadError;
    // A failed load is not tried again; later callers get the same error.
    std::call_once(once, [] { loaded = font.Load(Font::kDefaultPath, loadError); });
    if (!loaded && error) *error = loadError;
    return loaded ? &font : nullptr;
}

}  // namespace front
