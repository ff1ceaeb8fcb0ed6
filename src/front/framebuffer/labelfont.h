// The labels' font of the desktop: a proportional bold sans read at run time
// with FreeType, for the texts of labels, buttons, captions, menus and
// message boxes, as the platform's system font drew them. Characters it lacks fall
// back to unifont (the caller draws those); list lines and edit fields keep
// to unifont's fixed cells.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace front {

class LabelFont {
public:
    // The fonts tried in turn, each with the pixel size at which its
    // average character is about 7 pixels wide and every text of the
    // dialog templates fits its control at 2 pixels a dialog unit:
    // Liberation Sans Bold (fonts-liberation), then DejaVu Sans Condensed
    // Bold (fonts-dejavu-core), then FreeSans Bold (fonts-freefont-ttf).
    struct Candidate {
        const char *path;
        int pixels;
    };
    static const Candidate kCandidates[3];

    LabelFont();
    ~LabelFont();
    LabelFont(const LabelFont &) = delete;
    LabelFont &operator=(const LabelFont &) = delete;

    // Opens the font file at the pixel size; false, with error, when it
    // cannot.
    bool Load(const std::string &path, int pixels, std::string &error);

    struct Glyph {
        bool present = false;   // false: the font has no such character
        int advance = 0;        // pixels to the next character
        int left = 0, top = 0;  // of the bitmap from the pen's position on the baseline
        int width = 0, height = 0;
        std::vector<uint8_t> coverage;  // width x height, 0 to 255
    };
    // The glyph of a character, rendered once and kept.
    const Glyph &Find(char32_t cp) const;
    // Where the baseline lies below the top of a 16-pixel text line.
    int Baseline() const { return baseline_; }
    const std::string &Path() const { return path_; }

private:
    struct Face;
    std::unique_ptr<Face> face_;
    std::string path_;
    int baseline_ = 12;
    mutable std::unordered_map<char32_t, Glyph> glyphs_;
};

// The first candidate that loads, read once; null when none does (the
// desktop then draws every text with unifont).
const LabelFont *SystemLabelFont();

}  // namespace front
