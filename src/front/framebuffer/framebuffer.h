// The Framebuffer: a Painter surface of screen pixels, drawn with the look
// of the 3.1-era desktop (white client areas, grey 3-D faces, a dark-blue
// active caption, black one-pixel borders). The desktop front end shows it
// in its window; screenshots write it as PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "font.h"
#include "labelfont.h"
#include "win/paint.h"
#include "win/resource.h"

namespace front {

// Writes pixels (row by row from the top, 0xAARRGGBB) as an 8-bit PNG, RGBA
// with alpha, RGB otherwise; false when the file cannot be written.
bool WritePng(const std::string &path, int width, int height, const uint32_t *pixels, bool alpha);

// The colour of a role as 0xRRGGBB.
uint32_t ColorRgb(win::Color c);

class Framebuffer : public win::Painter {
public:
    // The font must outlive the framebuffer. The pixels start as the
    // desktop colour.
    Framebuffer(int width, int height, const Font &font);

    int Width() const { return width_; }
    int Height() const { return height_; }
    // A new size; every pixel becomes the desktop colour.
    void Resize(int width, int height);
    // 0xRRGGBB of the pixel; x and y must lie on the surface.
    uint32_t Pixel(int x, int y) const;
    // Row by row from the top, 0x00RRGGBB each pixel.
    const uint32_t *Data() const { return pixels_.data(); }

    // The program's own icon for Icon::Application; null draws a plain
    // picture of a window instead. The image must outlive its use here.
    void SetApplicationIcon(const win::res::IconImage *icon) { appIcon_ = icon; }
    // The proportional font of labels, buttons, captions and message boxes;
    // null (the start) draws them with unifont. It must outlive its use.
    void SetLabelFont(const LabelFont *font) { labelFont_ = font; }

    // Writes the surface as an 8-bit RGB PNG; false when the file cannot
    // be written.
    bool WritePng(const std::string &path) const;

    void PushClip(const RECT &r) override;
    void PopClip() override;
    void Fill(const RECT &r, win::Color c) override;
    void FlatFrame(const RECT &r, win::Color c) override;
    void Bevel(const RECT &r, bool raised) override;
    void ThickFrame(const RECT &r, int width, bool active) override;
    void CaptionBar(const RECT &r, std::string_view title, bool active, bool sysmenu, bool minbox,
                    bool maxbox) override;
    void Text(int x, int y, std::string_view bytes, win::Color fg, win::Color bg,
              const RECT &clip) override;
    void Caret(int x, int y, int height) override;
    void ScrollBar(const RECT &r, bool vertical, long pos, long page, long total) override;
    void DrawIcon(int x, int y, win::Icon icon) override;
    void HighlightBar(const RECT &r) override;
    int LabelWidth(std::string_view bytes) override;
    void Label(int x, int y, std::string_view bytes, win::Color fg, win::Color bg, const RECT &clip,
               const RECT &room) override;

    // The label texts drawn since the surface was made that did not fit
    // their clip across (each as drawn, its bytes), so that a check can
    // name every text a person would see cut.
    const std::vector<std::string> &CutLabels() const { return cutLabels_; }

    // The width in pixels that Text gives the bytes.
    int TextWidth(std::string_view bytes) const;

private:
    void FillRgb(const RECT &r, uint32_t rgb);
    void FrameRgb(const RECT &r, uint32_t rgb);
    void Put(int x, int y, uint32_t rgb);
    // A glyph with its top left at x, y, each pixel scale x scale.
    void DrawGlyph(int x, int y, const Glyph &g, uint32_t fg, int scale, const RECT &clip);
    Glyph GlyphOf(char32_t cp) const;
    // A solid triangle of the given height pointing in dir (0 up, 1 down,
    // 2 left, 3 right) with its tip near cx, cy.
    void Arrow(int cx, int cy, int height, int dir);
    // A raised box with a black outline: caption and scroll-bar buttons.
    void ButtonBox(const RECT &r);
    void Disc(int x, int y, int size, uint32_t fill);
    void SymbolIcon(int x, int y, uint32_t disc, char32_t symbol, uint32_t ink);
    void WindowPicture(int x, int y);
    // Label text from x on the text line at y, cut to cut; the pen's end.
    int LabelRun(int x, int y, std::string_view bytes, uint32_t ink, const uint32_t *paper,
                 const RECT &cut);

    int width_;
    int height_;
    const Font *font_;
    const win::res::IconImage *appIcon_ = nullptr;
    const LabelFont *labelFont_ = nullptr;
    std::vector<std::string> cutLabels_;
    std::vector<uint32_t> pixels_;
    RECT clip_;
    std::vector<RECT> clipStack_;
};

}  // namespace front
