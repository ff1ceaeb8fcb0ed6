/*
 * Loads a bold sans font through FreeType and turns characters into coverage bitmaps on demand.
 * Load opens a face at one pixel size and works out the baseline; Find then renders from that face
 * and keeps each result in a cache tied to it. SystemLabelFont shares one instance across the
 * process, filled from the first candidate that loads.
 */
#include "labelfont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <mutex>

namespace front {

const LabelFont::Candidate LabelFont::kCandidates[3] = {
    {"/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf", 12},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf", 12},
    {"/usr/share/fonts/truetype/freefont/FreeSansBold.ttf", 12},
};

struct LabelFont::Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // The face goes before the library that owns it. The null checks let a half-opened Face be
    // dropped when Load returns early.
    ~Face() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

LabelFont::LabelFont() = default;
LabelFont::~LabelFont() = default;

bool LabelFont::Load(const std::string &path, int pixels, std::string &error) {
    // Built aside, so a failed Load leaves the previous font, baseline and glyphs as they were.
    auto f = std::make_unique<Face>();
    if (FT_Init_FreeType(&f->library) != 0) {
        error = "cannot start FreeType";
        return false;
    }
    if (FT_New_Face(f->library, path.c_str(), 0, &f->face) != 0) {
        error = "cannot read the font " + path;
        return false;
    }
    if (FT_Set_Pixel_Sizes(f->face, 0, static_cast<FT_UInt>(pixels)) != 0) {
        error = path + " has no size of " + std::to_string(pixels) + " pixels";
        return false;
    }
    // The ascent and descent centred in the 16-pixel line.
    int ascent = static_cast<int>(f->face->size->metrics.ascender >> 6);
    int descent = static_cast<int>(-(f->face->size->metrics.descender >> 6));
    // FreeType gives these metrics in 64ths of a pixel. Ascent 11 and descent 3 leave 2 spare
    // pixels, 1 of them above, so the baseline is 12; a font taller than 16 starts at the top.
    baseline_ = std::clamp((16 - ascent - descent) / 2, 0, 4) + ascent;
    face_ = std::move(f);
    path_ = path;
    // Cached glyphs belong to the old face and size; references that Find returned earlier end
    // here.
    glyphs_.clear();
    return true;
}

const LabelFont::Glyph &LabelFont::Find(char32_t cp) const {
    auto it = glyphs_.find(cp);
    if (it != glyphs_.end()) return it->second;
    // The entry is made before rendering, so a missing or failed character is remembered as not
    // present. References to entries survive later insertions.
    Glyph &g = glyphs_[cp];
    FT_Face face = face_ ? face_->face : nullptr;
    if (!face || FT_Get_Char_Index(face, cp) == 0) return g;
    if (FT_Load_Char(face, cp, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) return g;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap &bm = slot->bitmap;
    g.present = true;
    // Adding 32 rounds 64ths to the nearest pixel: 480 (7.5) becomes 8.
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = static_cast<int>(bm.width);
    g.height = static_cast<int>(bm.rows);
    g.coverage.assign(static_cast<size_t>(g.width) * g.height, 0);
    for (int y = 0; y < g.height; ++y) {
        const unsigned char *row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
        for (int x = 0; x < g.width; ++x) {
            // A mono bitmap packs eight pixels a byte, high bit first: x = 10 tests 0x20 in byte
            // 1.
            uint8_t v = bm.pixel_mode == FT_PIXEL_MODE_MONO
                            ? ((row[x / 8] & (0x80 >> (x % 8))) ? 255 : 0)
                            : row[x];
            g.coverage[static_cast<size_t>(y) * g.width + x] = v;
        }
    }
    return g;
}

const LabelFont *SystemLabelFont() {
    static std::once_flag once;
    static LabelFont font;
    static bool loaded = false;
    std::call_once(once, [] {
        std::string error;
        for (const auto &c : LabelFont::kCandidates)
            if ((loaded = font.Load(c.path, c.pixels, error))) break;
    });
    return loaded ? &font : nullptr;
}

}  // namespace front
