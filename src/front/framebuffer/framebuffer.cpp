// Sections: colours and clipping; rectangles and edges; frames and caption
// bars; text and caret; scroll bars; icons.
#include "framebuffer.h"

#include <algorithm>
#include <cassert>

namespace front {

using win::Color;

namespace {

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kFace = 0xC0C0C0;
constexpr uint32_t kShadow = 0x808080;

// The overlap of two rectangles. Where they do not meet, the far edge is pulled to the near one,
// so the result is empty and never reversed: spans 0 to 10 and 20 to 30 give left 20 and right 10,
// which becomes 20 to 20.
RECT Intersect(const RECT &a, const RECT &b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

// Nothing stops the edges from crossing when r is smaller than 2 * d; FrameRgb and Bevel both
// return early on such a rectangle.
RECT Inset(const RECT &r, int d) {
    return {r.left + d, r.top + d, r.right - d, r.bottom - d};
}

}  // namespace

// ------------------------------------------------------ colours and clipping

uint32_t ColorRgb(Color c) {
    switch (c) {
        case Color::Desktop:
            return 0x008080;
        case Color::Window:
            return kWhite;
        case Color::WindowText:
            return kBlack;
        case Color::ButtonFace:
            return kFace;
        case Color::ButtonShadow:
            return kShadow;
        case Color::ButtonLight:
            return kWhite;
        case Color::ButtonText:
            return kBlack;
        case Color::GrayText:
            return kShadow;
        case Color::ActiveCaption:
            return 0x000080;
        case Color::InactiveCaption:
            return kFace;
        case Color::CaptionText:
            return kWhite;
        case Color::InactiveCaptionText:
            return kBlack;
        case Color::Highlight:
            return 0x000080;
        case Color::HighlightText:
            return kWhite;
        case Color::Frame:
            return kBlack;
        case Color::ScrollTrack:
            return kFace;
    }
    // Reached only by a value that no case above names.
    return kBlack;
}

// Resize gives the sizes, the pixels and the clip their first values; the font is kept as a
// pointer.
Framebuffer::Framebuffer(int width, int height, const Font &font) : font_(&font) {
    Resize(width, height);
}

// Besides the pixels this drops every open clip, so it must not come between a PushClip and its
// PopClip. The list of cut labels is kept.
void Framebuffer::Resize(int width, int height) {
    assert(width >= 0 && height >= 0 && "a framebuffer cannot have a negative size");
    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<size_t>(width) * height, ColorRgb(Color::Desktop));
    // Every drawing method relies on clip_ lying within the surface, since the pixel writes check
    // against it and not against the size. It starts here as the whole surface, and Intersect can
    // only make it smaller.
    clip_ = {0, 0, width, height};
    clipStack_.clear();
}

uint32_t Framebuffer::Pixel(int x, int y) const {
    assert(x >= 0 && y >= 0 && x < width_ && y < height_ && "pixel off the surface");
    return pixels_[static_cast<size_t>(y) * width_ + x];
}

// The clip in force is saved and the new one cut to it, so a nested clip can never reach outside
// the one around it. Each call needs its own PopClip, in reverse order.
void Framebuffer::PushClip(const RECT &r) {
    clipStack_.push_back(clip_);
    clip_ = Intersect(clip_, r);
}

void Framebuffer::PopClip() {
    assert(!clipStack_.empty() && "PopClip without PushClip");
    clip_ = clipStack_.back();
    clipStack_.pop_back();
}

void Framebuffer::Put(int x, int y, uint32_t rgb) {
    if (x >= clip_.left && x < clip_.right && y >= clip_.top && y < clip_.bottom)
        pixels_[static_cast<size_t>(y) * width_ + x] = rgb;
}

// ------------------------------------------------------ rectangles and edges

void Framebuffer::FillRgb(const RECT &r, uint32_t rgb) {
    // Cutting to clip_ first lets callers pass rectangles that lie partly or wholly off the
    // surface. With no overlap the row loop or the fill has an empty range.
    RECT c = Intersect(r, clip_);
    for (int y = c.top; y < c.bottom; ++y) {
        uint32_t *row = &pixels_[static_cast<size_t>(y) * width_];
        std::fill(row + c.left, row + c.right, rgb);
    }
}

void Framebuffer::FrameRgb(const RECT &r, uint32_t rgb) {
    // A rectangle reversed in one direction only would still get lines from the calls below, so it
    // is turned away here.
    if (r.right <= r.left || r.bottom <= r.top) return;
    FillRgb({r.left, r.top, r.right, r.top + 1}, rgb);
    FillRgb({r.left, r.bottom - 1, r.right, r.bottom}, rgb);
    FillRgb({r.left, r.top, r.left + 1, r.bottom}, rgb);
    FillRgb({r.right - 1, r.top, r.right, r.bottom}, rgb);
}

void Framebuffer::Fill(const RECT &r, Color c) {
    FillRgb(r, ColorRgb(c));
}

void Framebuffer::FlatFrame(const RECT &r, Color c) {
    FrameRgb(r, ColorRgb(c));
}

void Framebuffer::HighlightBar(const RECT &r) {
    FillRgb(r, ColorRgb(Color::Highlight));
}

// A raised edge is a light line on the top and left and a shadow on the
// bottom and right, two pixels deep on anything as large as a push button;
// a sunken edge is the reverse, one pixel each.
void Framebuffer::Bevel(const RECT &r, bool raised) {
    // Light and shadow need a pixel each, so anything under 2 pixels across or down is left as it
    // is.
    if (r.right - r.left < 2 || r.bottom - r.top < 2) return;
    uint32_t topLeft = raised ? kWhite : kShadow;
    uint32_t bottomRight = raised ? kShadow : kWhite;
    int deep = raised && r.right - r.left >= 12 && r.bottom - r.top >= 12 ? 2 : 1;
    for (int d = 0; d < deep; ++d) {
        // Each deeper line is one pixel shorter at both ends. On a raised box of 20 x 20 at 0, 0
        // the bottom shadow covers columns 0 to 19 of row 19, then 1 to 18 of row 18.
        FillRgb({r.left + d, r.bottom - 1 - d, r.right - d, r.bottom - d}, bottomRight);
        FillRgb({r.right - 1 - d, r.top + d, r.right - d, r.bottom - d}, bottomRight);
    }
    // These lines stop one pixel short of the far edge, so that the top right and bottom left
    // corners keep the colour of the bottom and right lines.
    FillRgb({r.left, r.top, r.right - 1, r.top + 1}, topLeft);
    FillRgb({r.left, r.top, r.left + 1, r.bottom - 1}, topLeft);
}

// ----------------------------------------------- frames and caption bars

// A sizing frame: black outer and inner lines with the grey border between,
// and notches across it where a corner's drag area ends.
void Framebuffer::ThickFrame(const RECT &r, int width, [[maybe_unused]] bool active) {
    // Under 3 pixels there is no room for grey between two black lines, so the whole width is
    // black.
    if (width < 3) {
        for (int d = 0; d < width; ++d) FrameRgb(Inset(r, d), kBlack);
        return;
    }
    // Grey fills the rings from 1 to width - 2; rings 0 and width - 1 are the black lines drawn
    // next.
    for (int d = 1; d < width - 1; ++d) FrameRgb(Inset(r, d), kFace);
    FrameRgb(r, kBlack);
    FrameRgb(Inset(r, width - 1), kBlack);
    int corner = 18 + width;
    // The notches are drawn only when the two corners leave space between them. With a width of 4
    // a corner is 22 pixels, so the frame must be more than 46 across to get notches in its top
    // and bottom.
    if (r.right - r.left > 2 * corner + 2) {
        for (int x : {r.left + corner, r.right - 1 - corner}) {
            FillRgb({x, r.top, x + 1, r.top + width}, kBlack);
            FillRgb({x, r.bottom - width, x + 1, r.bottom}, kBlack);
        }
    }
    if (r.bottom - r.top > 2 * corner + 2) {
        for (int y : {r.top + corner, r.bottom - 1 - corner}) {
            FillRgb({r.left, y, r.left + width, y + 1}, kBlack);
            FillRgb({r.right - width, y, r.right, y + 1}, kBlack);
        }
    }
}

void Framebuffer::ButtonBox(const RECT &r) {
    FillRgb(r, kFace);
    FrameRgb(r, kBlack);
    // The edge goes inside the outline, so its depth is chosen from a box 2 pixels smaller each
    // way: a box of 14 or more gets the two-pixel shadow.
    Bevel(Inset(r, 1), true);
}

// The tip is the single pixel at cx, cy, and step i adds a line of 2 * i + 1 pixels further from
// it. A height of 4 gives lines of 1, 3, 5 and 7 pixels. For up and left the body grows towards
// larger coordinates, for down and right towards smaller ones.
void Framebuffer::Arrow(int cx, int cy, int height, int dir) {
    for (int i = 0; i < height; ++i) {
        int along = dir == 0 || dir == 2 ? i : -i;
        if (dir < 2)
            FillRgb({cx - i, cy + along, cx + i + 1, cy + along + 1}, kBlack);
        else
            FillRgb({cx + along, cy - i, cx + along + 1, cy + i + 1}, kBlack);
    }
}

// The caption: the system-menu box on the left (a grey square with a bar,
// the sign of a menu that drops from it), the minimise and maximise boxes on
// the right with their arrows, and the title centred in what is left.
void Framebuffer::CaptionBar(const RECT &r, std::string_view title, bool active, bool sysmenu,
                             bool minbox, bool maxbox) {
    int h = r.bottom - r.top;
    uint32_t bar = ColorRgb(active ? Color::ActiveCaption : Color::InactiveCaption);
    // What is left for the title; each box drawn takes its width off one end.
    RECT titleArea = r;
    FillRgb(r, bar);
    // The boxes are squares as wide as the bar is high, and one that does not fit is left out.
    if (sysmenu && r.right - r.left >= h) {
        RECT box{r.left, r.top, r.left + h, r.bottom};
        FillRgb(box, kFace);
        FillRgb({box.right - 1, box.top, box.right, box.bottom}, kBlack);
        int mid = r.top + h / 2;
        RECT sign{box.left + 3, mid - 2, box.right - 5, mid + 1};
        // The shadow lies one pixel down and right of the sign, so it must be painted first for
        // the sign to cover the rest of it.
        FillRgb({sign.left + 1, sign.top + 1, sign.right + 1, sign.bottom + 1}, kShadow);
        FillRgb(sign, kWhite);
        FrameRgb(sign, kBlack);
        titleArea.left = box.right;
    }
    auto box = [&](bool up) {
        if (titleArea.right - titleArea.left < h) return;
        RECT b{titleArea.right - h, r.top, titleArea.right, r.bottom};
        FillRgb(b, kFace);
        FillRgb({b.left, b.top, b.left + 1, b.bottom}, kBlack);
        Bevel({b.left + 1, b.top, b.right, b.bottom}, true);
        int cx = b.left + h / 2, cy = r.top + h / 2;
        Arrow(cx, up ? cy - 3 : cy + 2, 4, up ? 0 : 1);
        titleArea.right = b.left;
    };
    // Each call takes the right end of what is left, so the maximise box must come first to stand
    // outermost.
    if (maxbox) box(true);
    if (minbox) box(false);
    uint32_t ink = ColorRgb(active ? Color::CaptionText : Color::InactiveCaptionText);
    int tw = LabelWidth(title);
    // A title wider than its area starts at the left edge instead of a negative offset, so its
    // beginning stays in view and its end is cut.
    int tx = titleArea.left + std::max(0, (titleArea.right - titleArea.left - tw) / 2);
    int ty = r.top + (h - Font::kHeight) / 2;
    // LabelRun replaces the clip with the one it is given, so the area must be cut to clip_ here.
    // With no paper the bar shows through behind the letters.
    LabelRun(tx, ty, title, ink, nullptr, Intersect(titleArea, clip_));
}

// ------------------------------------------------------------ text and caret

Glyph Framebuffer::GlyphOf(char32_t cp) const {
    // Tries the character, then the replacement character U+FFFD, then settles for a width of 8
    // with null bits. The width is therefore never 0, and text drawn by it always moves on.
    Glyph g = font_->Find(cp);
    if (g.width == 0) g = font_->Find(0xFFFD);
    if (g.width == 0) g.width = 8;
    return g;
}

int Framebuffer::TextWidth(std::string_view bytes) const {
    return win::CellsWidth(bytes);
}

// A glyph the font lacks (and no replacement glyph either) shows as an
// empty box, so that its place is seen.
void Framebuffer::DrawGlyph(int x, int y, const Glyph &g, uint32_t fg, int scale,
                            const RECT &clip) {
    RECT saved = clip_;
    // FillRgb and FrameRgb know only clip_, so the caller's clip is put in force for the time of
    // the drawing and the old one restored at the end.
    clip_ = Intersect(clip_, clip);
    if (!g.bits) {
        FrameRgb({x + 1, y + 2, x + g.width - 1, y + Font::kHeight - 2}, fg);
    } else {
        int bytesPerRow = g.width / 8;
        for (int row = 0; row < Font::kHeight; ++row) {
            for (int col = 0; col < g.width; ++col) {
                // The leftmost pixel is the high bit: column 3 tests 0x10 of the row's first byte,
                // column 11 the same bit of its second.
                if (g.bits[row * bytesPerRow + col / 8] & (0x80 >> (col % 8))) {
                    int px = x + col * scale, py = y + row * scale;
                    FillRgb({px, py, px + scale, py + scale}, fg);
                }
            }
        }
    }
    clip_ = saved;
}

void Framebuffer::Text(int x, int y, std::string_view bytes, Color fg, Color bg, const RECT &clip) {
    uint32_t ink = ColorRgb(fg);
    uint32_t paper = ColorRgb(bg);
    RECT cut = Intersect(clip, clip_);
    if (cut.left >= cut.right || y >= cut.bottom || y + Font::kHeight <= cut.top) return;
    // Each character takes the cells the layer counts for it (text.h), as
    // in a terminal, so that a caret or a column lines up with its text: a
    // glyph is cut to its cells, and a character of no width is left out.
    for (size_t i = 0; i < bytes.size() && x < cut.right;) {
        // NextChar moves i on, which is why the loop has no step of its own and the continue below
        // does not hang.
        char32_t cp = win::NextChar(bytes, i);
        int width = win::CharCells(cp) * win::kCharWidth;
        if (width == 0) continue;
        // A character wholly left of the cut is not drawn, but x still moves past it so that the
        // rest keeps its place.
        if (x + width > cut.left) {
            RECT cell = Intersect(cut, RECT{x, y, x + width, y + Font::kHeight});
            RECT saved = clip_;
            clip_ = cell;
            // Equal colours mean no background: only the glyph is drawn, over what is already
            // there.
            if (bg != fg) FillRgb(cell, paper);
            clip_ = saved;
            DrawGlyph(x, y, GlyphOf(cp), ink, 1, cell);
        }
        x += width;
    }
}

// ------------------------------------------------------------- label text

int Framebuffer::LabelWidth(std::string_view bytes) {
    int w = 0;
    for (size_t i = 0; i < bytes.size();) {
        char32_t cp = win::NextChar(bytes, i);
        const LabelFont::Glyph *g = labelFont_ ? &labelFont_->Find(cp) : nullptr;
        // LabelRun picks the advance by the same rule. The two must change together, or centred
        // titles and the record of cut labels would no longer match what is drawn.
        w += g && g->present ? g->advance : GlyphOf(cp).width;
    }
    return w;
}

// Each character in the labels' font, blended into what lies under it, or
// from unifont where that font has none.
int Framebuffer::LabelRun(int x, int y, std::string_view bytes, uint32_t ink, const uint32_t *paper,
                          const RECT &cut) {
    RECT saved = clip_;
    // The cut replaces clip_ without being intersected with it, so callers must pass one already
    // inside it. The blending below writes straight to pixels_ and is kept on the surface by this
    // alone.
    clip_ = cut;
    for (size_t i = 0; i < bytes.size() && x < cut.right;) {
        char32_t cp = win::NextChar(bytes, i);
        const LabelFont::Glyph *g = labelFont_ ? &labelFont_->Find(cp) : nullptr;
        int advance = g && g->present ? g->advance : GlyphOf(cp).width;
        // The paper goes down before the glyph, because the blending reads the pixels under it.
        if (paper) FillRgb({x, y, x + advance, y + Font::kHeight}, *paper);
        if (g && g->present) {
            // The glyph's left is counted from the pen and its top upwards from the baseline, so a
            // glyph of top 10 on a baseline of 12 starts 2 pixels below y.
            int ox = x + g->left, oy = y + labelFont_->Baseline() - g->top;
            for (int row = 0; row < g->height; ++row) {
                int py = oy + row;
                if (py < clip_.top || py >= clip_.bottom) continue;
                for (int col = 0; col < g->width; ++col) {
                    int px = ox + col;
                    uint32_t a = g->coverage[static_cast<size_t>(row) * g->width + col];
                    if (a == 0 || px < clip_.left || px >= clip_.right) continue;
                    uint32_t &d = pixels_[static_cast<size_t>(py) * width_ + px];
                    uint32_t out = 0;
                    for (int shift = 0; shift < 24; shift += 8) {
                        uint32_t s = (ink >> shift) & 0xFF, b = (d >> shift) & 0xFF;
                        // The 127 rounds to the nearest value. Black ink at coverage 128 over 192
                        // gives (192 * 127 + 127) / 255 = 96, where plain division would give 95.
                        // Full coverage gives exactly the ink.
                        out |= ((s * a + b * (255 - a) + 127) / 255) << shift;
                    }
                    d = out;
                }
            }
        } else {
            DrawGlyph(x, y, GlyphOf(cp), ink, 1, cut);
        }
        x += advance;
    }
    clip_ = saved;
    return x;
}

void Framebuffer::Label(int x, int y, std::string_view bytes, Color fg, Color bg, const RECT &clip,
                        const RECT &) {
    // Checked before any early return, so that a label wholly outside its clip is recorded too.
    // Only the clip passed in counts, not those pushed: a text 45 wide at x 10 in a clip from 10
    // to 50 ends at 55 and is noted. A label drawn again is noted again.
    if (x < clip.left || x + LabelWidth(bytes) > clip.right) cutLabels_.emplace_back(bytes);
    if (!labelFont_) {
        Text(x, y, bytes, fg, bg, clip);
        return;
    }
    RECT cut = Intersect(clip, clip_);
    if (cut.left >= cut.right || y >= cut.bottom || y + Font::kHeight <= cut.top) return;
    uint32_t paper = ColorRgb(bg);
    LabelRun(x, y, bytes, ColorRgb(fg), bg != fg ? &paper : nullptr, cut);
}

// The caret inverts the pixels under it, so that it shows on any colour.
void Framebuffer::Caret(int x, int y, int height) {
    // The caret is one pixel wide. Drawing it a second time at the same place brings the old
    // pixels back, provided nothing was painted there and the clip did not change in between.
    if (x < clip_.left || x >= clip_.right) return;
    for (int py = std::max(y, clip_.top); py < std::min(y + height, clip_.bottom); ++py)
        pixels_[static_cast<size_t>(py) * width_ + x] ^= 0xFFFFFF;
}

// -------------------------------------------------------------- scroll bars

// Arrow boxes at both ends, a square thumb on the track between them; the
// thumb is left out when everything fits (total not more than a page).
void Framebuffer::ScrollBar(const RECT &r, bool vertical, long pos, long page, long total) {
    int breadth = vertical ? r.right - r.left : r.bottom - r.top;
    int start = vertical ? r.top : r.left;
    int end = vertical ? r.bottom : r.right;
    if (breadth <= 0 || end <= start) return;
    // Turns a stretch along the bar into a rectangle across its full breadth, so that the layout
    // below is written once for both directions.
    auto span = [&](int a0, int a1) {
        return vertical ? RECT{r.left, a0, r.right, a1} : RECT{a0, r.top, a1, r.bottom};
    };
    FillRgb(r, ColorRgb(Color::ScrollTrack));
    FrameRgb(r, kBlack);
    // On a short bar the two arrow boxes share the length: 16 broad and 20 long gives boxes of 10.
    int box = std::min(breadth, (end - start) / 2);
    RECT first = span(start, start + box);
    RECT last = span(end - box, end);
    ButtonBox(first);
    ButtonBox(last);
    int across = (vertical ? r.left + r.right : r.top + r.bottom) / 2;
    // Leaves about 3 pixels free on each side: a box of 16 gives an arrow 5 high. The tip is then
    // set back from the middle by half of that, so that the arrow sits centred.
    int arrowSize = std::max(1, (std::min(box, breadth) - 6) / 2);
    int firstMid = start + box / 2, lastMid = end - box + box / 2;
    if (vertical) {
        Arrow(across, firstMid - arrowSize / 2 - 1, arrowSize, 0);
        Arrow(across, lastMid + arrowSize / 2, arrowSize, 1);
    } else {
        Arrow(firstMid - arrowSize / 2 - 1, across, arrowSize, 2);
        Arrow(lastMid + arrowSize / 2, across, arrowSize, 3);
    }
    // The track overlaps each arrow box by one pixel, so that the thumb at either end shares the
    // box's black outline instead of doubling it.
    int trackStart = start + box - 1, trackEnd = end - box + 1;
    int room = trackEnd - trackStart - breadth;
    // Past this line range is at least 1, so the division below cannot be by zero. A track shorter
    // than the square thumb has no thumb.
    if (total <= page || room < 0) return;
    long range = total - page;
    long at = std::clamp(pos, 0L, range);
    // Multiplied in long long because long may have only 32 bits. A bar 16 broad and 100 long has
    // a room of 54; with total 50, page 10 and pos 20 the offset is 20 * 54 / 40 = 27, half way.
    int offset = static_cast<int>(static_cast<long long>(at) * room / range);
    ButtonBox(span(trackStart + offset, trackStart + offset + breadth));
}

// ------------------------------------------------------------------- icons

void Framebuffer::Disc(int x, int y, int size, uint32_t fill) {
    // Pixel centres against a circle of diameter size - 1, outlined in black.
    double c = (size - 1) / 2.0, outer = c + 0.5, inner = c - 1.0;
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            double dx = px - c, dy = py - c, d2 = dx * dx + dy * dy;
            if (d2 <= inner * inner)
                Put(x + px, y + py, fill);
            else if (d2 <= outer * outer)
                Put(x + px, y + py, kBlack);
        }
    }
}

void Framebuffer::SymbolIcon(int x, int y, uint32_t disc, char32_t symbol, uint32_t ink) {
    Disc(x, y, 32, disc);
    Glyph g = GlyphOf(symbol);
    // At scale 2 a glyph is twice its width, so stepping back by g.width from the middle centres
    // it: 8 wide covers x + 8 to x + 24. Its 32 rows fill the disc's height.
    DrawGlyph(x + 16 - g.width, y, g, ink, 2, clip_);
}

// A small window: a white client area under a blue caption, in a black
// outline; shown for the program's icon when the resources have none.
void Framebuffer::WindowPicture(int x, int y) {
    RECT outline{x + 2, y + 4, x + 30, y + 28};
    FillRgb(outline, kWhite);
    FillRgb({outline.left, outline.top, outline.right, outline.top + 6}, 0x000080);
    FrameRgb(outline, kBlack);
    FillRgb({outline.left, outline.top + 6, outline.right, outline.top + 7}, kBlack);
    // Four lines of text at rows 14, 17, 20 and 23, ending by turns at x + 26 and x + 20.
    for (int line = 0; line < 4; ++line)
        FillRgb({x + 6, y + 14 + line * 3, x + 26 - (line % 2) * 6, y + 15 + line * 3}, kShadow);
}

void Framebuffer::DrawIcon(int x, int y, win::Icon icon) {
    switch (icon) {
        case win::Icon::Application:
            if (!appIcon_) {
                WindowPicture(x, y);
                return;
            }
            // The image is drawn at its own size, unlike the other icons, which are laid out for
            // 32 x 32.
            for (int py = 0; py < appIcon_->height; ++py) {
                for (int px = 0; px < appIcon_->width; ++px) {
                    uint32_t argb =
                        appIcon_->pixels[static_cast<size_t>(py) * appIcon_->width + px];
                    uint32_t a = argb >> 24;
                    int sx = x + px, sy = y + py;
                    // The clip must be tested before the pixel underneath is read, since a place
                    // outside it may lie off the surface.
                    if (a == 0 || sx < clip_.left || sx >= clip_.right || sy < clip_.top ||
                        sy >= clip_.bottom)
                        continue;
                    uint32_t under = pixels_[static_cast<size_t>(sy) * width_ + sx], out = 0;
                    for (int shift = 0; shift < 24; shift += 8) {
                        uint32_t s = (argb >> shift) & 0xFF, d = (under >> shift) & 0xFF;
                        // Alpha weighs the icon against what is there: 255 gives the icon's colour
                        // unchanged, and lower values let the background through.
                        out |= ((s * a + d * (255 - a)) / 255) << shift;
                    }
                    Put(sx, sy, out);
                }
            }
            return;
        case win::Icon::Question:
            SymbolIcon(x, y, kWhite, U'?', 0x000080);
            return;
        case win::Icon::Exclamation:
            SymbolIcon(x, y, 0xFFFF00, U'!', kBlack);
            return;
        case win::Icon::Information:
            SymbolIcon(x, y, kWhite, U'i', 0x000080);
            return;
        case win::Icon::Stop:
            SymbolIcon(x, y, 0xFF0000, U'X', kWhite);
            return;
    }
}

}  // namespace front
