// The Painter: what windows, controls, menus and boxes draw with.
//
// Coordinates are screen pixels. The system font is 8 x 16 pixels; text is
// placed on 8-pixel columns so that a character-cell surface can show it
// without loss. Text is given as bytes, its characters and their cells as
// text.h finds them. A surface decides how each primitive
// looks (pixels on the desktop, characters and colours in a terminal); the
// callers only say what is there.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "text.h"
#include "windows.h"

namespace win {

// The system font's cell, in pixels: a line of a list or an edit field is
// kCharHeight high.
constexpr int kCharWidth = 8;
constexpr int kCharHeight = 16;

// Colours by their role, so that every surface can map them to what it has.
enum class Color : uint8_t {
    Desktop,
    Window,        // background of edit fields, lists, client areas
    WindowText,    // text on Window
    ButtonFace,    // buttons, dialog backgrounds, menu bar
    ButtonShadow,  // dark edge of 3-D parts
    ButtonLight,   // light edge of 3-D parts
    ButtonText,
    GrayText,       // disabled text
    ActiveCaption,  // caption bar of the active window
    InactiveCaption,
    CaptionText,
    InactiveCaptionText,
    Highlight,  // selected list line, selected menu item
    HighlightText,
    Frame,  // window frames and borders
    ScrollTrack,
};

enum class Icon : uint8_t {
    Application,  // the program's own icon
    Question,
    Exclamation,
    Information,
    Stop,
};

class Painter {
public:
    virtual ~Painter() = default;

    // Everything drawn after PushClip is cut to the intersection of the
    // given rectangle and the clip in force; PopClip restores it.
    virtual void PushClip(const RECT &r) = 0;
    virtual void PopClip() = 0;

    virtual void Fill(const RECT &r, Color c) = 0;
    // A one-pixel line around the inside of r.
    virtual void FlatFrame(const RECT &r, Color c) = 0;
    // A 3-D edge around the inside of r: raised (light top and left, dark
    // bottom and right) or sunken (the reverse).
    virtual void Bevel(const RECT &r, bool raised) = 0;
    // A sizing frame of the given width in pixels around the inside of r.
    virtual void ThickFrame(const RECT &r, int width, bool active) = 0;
    // The caption bar of a window: background, centred title, and the boxes
    // the window has (a system-menu box, minimise and maximise boxes).
    virtual void CaptionBar(const RECT &r, std::string_view title, bool active, bool sysmenu,
                            bool minbox, bool maxbox) = 0;
    // Text in one line from (x, y), the top left of its first cell, cut to
    // clip. bg may equal fg to leave the background as it is.
    virtual void Text(int x, int y, std::string_view bytes, Color fg, Color bg,
                      const RECT &clip) = 0;
    // Text as Text draws it, in bold (a terminal: bright).
    virtual void BoldText(int x, int y, std::string_view bytes, Color fg, Color bg,
                          const RECT &clip);
    // A text caret of the given height whose left edge is at x.
    virtual void Caret(int x, int y, int height) = 0;
    // A scroll bar filling r; pos, page and total are in the scrolled
    // units (lines or columns), pos of the first one shown.
    virtual void ScrollBar(const RECT &r, bool vertical, long pos, long page, long total) = 0;
    virtual void DrawIcon(int x, int y, Icon icon) = 0;
    // The background of a selected list line or menu item.
    virtual void HighlightBar(const RECT &r) = 0;

    // How many lines of text, the first at y, show whole in area: on a
    // surface of pixels all that fit, on one of character cells those whose
    // row no frame takes. A list or edit control pages and scrolls by it.
    virtual int LinesShown(int y, const RECT &area);

    // The face of a push button filling r, with a heavier frame for the
    // default button, drawn pushed in while pressed; its caption follows
    // as a Label, centred on the face.
    virtual void ButtonFace(const RECT &r, bool isDefault, bool pressed);
    // The width in pixels that Label gives the bytes.
    virtual int LabelWidth(std::string_view bytes);
    // The text of a label, a button or a message box, in one line from
    // (x, y), in the surface's font for such texts, which may be
    // proportional. It is cut to clip, or on a surface whose labels run on
    // (LabelsRunOn) to room, which holds nothing else of the window.
    virtual void Label(int x, int y, std::string_view bytes, Color fg, Color bg, const RECT &clip,
                       const RECT &room);
    // A label whose character at byte `mark` is its mnemonic, which the
    // surface marks (underlined; std::string_view::npos: none).
    virtual void MnemonicLabel(int x, int y, std::string_view bytes, size_t mark, Color fg,
                               Color bg, const RECT &clip, const RECT &room);
    // True for a surface whose characters are wider than the layout's font
    // was (a terminal): a label too wide for its control runs on to its
    // right, where the window has room, instead of wrapping.
    virtual bool LabelsRunOn() const { return false; }
};

// A surface for tests: it keeps one line of text per primitive it is given.
class RecordingPainter : public Painter {
public:
    std::vector<std::string> calls;

    void PushClip(const RECT &r) override;
    void PopClip() override;
    void Fill(const RECT &r, Color c) override;
    void FlatFrame(const RECT &r, Color c) override;
    void Bevel(const RECT &r, bool raised) override;
    void ThickFrame(const RECT &r, int width, bool active) override;
    void CaptionBar(const RECT &r, std::string_view title, bool active, bool sysmenu, bool minbox,
                    bool maxbox) override;
    void Text(int x, int y, std::string_view bytes, Color fg, Color bg, const RECT &clip) override;
    void Caret(int x, int y, int height) override;
    void ScrollBar(const RECT &r, bool vertical, long pos, long page, long total) override;
    void DrawIcon(int x, int y, Icon icon) override;
    void HighlightBar(const RECT &r) override;
};

const char *ColorName(Color c);

// Bytes as a double-quoted text with the escapes \" \\ \n \r \t and \xHH for
// other control bytes; for recordings and reports that tests compare.
std::string Quoted(std::string_view bytes);

// The width in pixels of the bytes in the system font, 8 pixels a cell.
int CellsWidth(std::string_view bytes);

}  // namespace win
