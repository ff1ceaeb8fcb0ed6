// The recording surface: one line of text per primitive, for tests to read.
//
// Rectangles are written "left,top,right,bottom", points "x,y", colours by
// their names, text in double quotes with \" \\ \n \r \t and \xNN for the
// other control bytes, so that a line shows exactly the bytes given. A text
// line names its clip rectangle only where the clip cuts the text.
#include "paint.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "internal.h"

namespace win {

namespace {

std::string Rect(const RECT &r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

std::string Point(int x, int y) {
    return std::to_string(x) + "," + std::to_string(y);
}

}  // namespace

// Integer division drops a line that fits only in part: with area.bottom 100 and y 50, 50 / 16
// gives 3. When y lies below the area the quotient can be negative, and max turns it into 0. The
// top of area plays no part.
int Painter::LinesShown(int y, const RECT &area) {
    return std::max(0, (area.bottom - y) / kCharHeight);
}

// Composed from the other primitives, so a surface that does not override it, such as
// RecordingPainter, sees a fill, one or two frames and a bevel. The fill comes first because it
// covers all of r and would hide the edges.
void Painter::ButtonFace(const RECT &r, bool isDefault, bool pressed) {
    Fill(r, Color::ButtonFace);
    FlatFrame(r, Color::Frame);
    if (isDefault) FlatFrame(RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, Color::Frame);
    // The bevel starts inside the frame lines. A default button at 0,0,80,24 gets frames at
    // 0,0,80,24 and 1,1,79,23, then its bevel at 2,2,78,22.
    int in = isDefault ? 2 : 1;
    Bevel(RECT{r.left + in, r.top + in, r.right - in, r.bottom - in}, !pressed);
}

// Has to agree with Label, which here draws through Text in the system font. A surface that
// overrides Label with another font must override this too, or mnemonic underlines land in the
// wrong place.
int Painter::LabelWidth(std::string_view bytes) {
    return CellsWidth(bytes);
}

int CellsWidth(std::string_view bytes) {
    return static_cast<int>(TextCells(bytes)) * kCharWidth;
}

// The last rectangle, room, is ignored: this default goes with LabelsRunOn returning false, so the
// text is cut to clip.
void Painter::Label(int x, int y, std::string_view bytes, Color fg, Color bg, const RECT &clip,
                    const RECT &) {
    Text(x, y, bytes, fg, bg, clip);
}

void Painter::BoldText(int x, int y, std::string_view bytes, Color fg, Color bg, const RECT &clip) {
    // Drawn again a pixel to the right, over itself.
    Text(x, y, bytes, fg, bg, clip);
    // Passing fg as bg leaves the background alone; the real bg would paint over the first pass. A
    // recording therefore holds two text lines, and the second can be reported as cut where the
    // first just fits.
    Text(x + 1, y, bytes, fg, fg, clip);
}

void Painter::MnemonicLabel(int x, int y, std::string_view bytes, size_t mark, Color fg, Color bg,
                            const RECT &clip, const RECT &room) {
    Label(x, y, bytes, fg, bg, clip, room);
    // Also covers npos and empty text, so a label without a mnemonic ends here.
    if (mark >= bytes.size()) return;
    // Measured through the virtual LabelWidth, so the underline follows the surface's own label
    // font. CharLength makes it span the whole character, not just its first byte.
    const int left = x + LabelWidth(bytes.substr(0, mark));
    const int width = LabelWidth(bytes.substr(mark, CharLength(bytes, mark)));
    // Fill takes no clip of its own, so the label's clip is pushed around it. PopClip must follow
    // on the same path to keep the pair balanced.
    PushClip(clip);
    // One pixel high, in the second lowest row of the cell: for y 100 it runs from 114 to 115.
    Fill(RECT{left, y + kCharHeight - 2, left + width, y + kCharHeight - 1}, fg);
    PopClip();
}

// Only noted, not applied: later calls are recorded with their full coordinates, and Text tests
// just the clip passed to it.
void RecordingPainter::PushClip(const RECT &r) {
    calls.push_back("clip " + Rect(r));
}

void RecordingPainter::PopClip() {
    calls.push_back("unclip");
}

void RecordingPainter::Fill(const RECT &r, Color c) {
    calls.push_back("fill " + Rect(r) + " " + ColorName(c));
}

void RecordingPainter::FlatFrame(const RECT &r, Color c) {
    calls.push_back("frame " + Rect(r) + " " + ColorName(c));
}

void RecordingPainter::Bevel(const RECT &r, bool raised) {
    calls.push_back("bevel " + Rect(r) + (raised ? " raised" : " sunken"));
}

void RecordingPainter::ThickFrame(const RECT &r, int width, bool active) {
    calls.push_back("thickframe " + Rect(r) + " " + std::to_string(width) +
                    (active ? " active" : " inactive"));
}

void RecordingPainter::CaptionBar(const RECT &r, std::string_view title, bool active, bool sysmenu,
                                  bool minbox, bool maxbox) {
    std::string line =
        "caption " + Rect(r) + " " + Quoted(title) + (active ? " active" : " inactive");
    if (sysmenu) line += " sysmenu";
    if (minbox) line += " minbox";
    if (maxbox) line += " maxbox";
    calls.push_back(line);
}

void RecordingPainter::Text(int x, int y, std::string_view bytes, Color fg, Color bg,
                            const RECT &clip) {
    std::string line =
        "text " + Point(x, y) + " " + Quoted(bytes) + " " + ColorName(fg) + "/" + ColorName(bg);
    int right = x + CellsWidth(bytes);
    // Touching the edge is not a cut: five cells at x 0 end at 40, which fits a clip.right of 40
    // but not one of 39.
    if (x < clip.left || y < clip.top || right > clip.right || y + kCharHeight > clip.bottom)
        line += " cut to " + Rect(clip);
    calls.push_back(line);
}

void RecordingPainter::Caret(int x, int y, int height) {
    calls.push_back("caret " + Point(x, y) + " " + std::to_string(height));
}

void RecordingPainter::ScrollBar(const RECT &r, bool vertical, long pos, long page, long total) {
    calls.push_back("scrollbar " + Rect(r) + (vertical ? " vertical " : " horizontal ") +
                    std::to_string(pos) + "/" + std::to_string(page) + "/" + std::to_string(total));
}

void RecordingPainter::DrawIcon(int x, int y, Icon icon) {
    // Indexed by the value of Icon, so the names must stay in the enum's order and a new icon
    // needs its entry here.
    static const char *const kNames[] = {"Application", "Question", "Exclamation", "Information",
                                         "Stop"};
    calls.push_back("icon " + Point(x, y) + " " + kNames[static_cast<int>(icon)]);
}

void RecordingPainter::HighlightBar(const RECT &r) {
    calls.push_back("highlight " + Rect(r));
}

const char *ColorName(Color c) {
    switch (c) {
        case Color::Desktop:
            return "Desktop";
        case Color::Window:
            return "Window";
        case Color::WindowText:
            return "WindowText";
        case Color::ButtonFace:
            return "ButtonFace";
        case Color::ButtonShadow:
            return "ButtonShadow";
        case Color::ButtonLight:
            return "ButtonLight";
        case Color::ButtonText:
            return "ButtonText";
        case Color::GrayText:
            return "GrayText";
        case Color::ActiveCaption:
            return "ActiveCaption";
        case Color::InactiveCaption:
            return "InactiveCaption";
        case Color::CaptionText:
            return "CaptionText";
        case Color::InactiveCaptionText:
            return "InactiveCaptionText";
        case Color::Highlight:
            return "Highlight";
        case Color::HighlightText:
            return "HighlightText";
        case Color::Frame:
            return "Frame";
        case Color::ScrollTrack:
            return "ScrollTrack";
    }
    // Reached only by a value outside the enumerators, since each one has its case above.
    return "?";
}

std::string Quoted(std::string_view bytes) {
    std::string out = "\"";
    for (char c : bytes) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                // Where char is signed, bytes from 0x80 up are negative and would pass as control
                // bytes without the cast. With it they are copied unchanged, while 0x1B becomes
                // \x1B.
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                    char hex[8];
                    std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
                    out += hex;
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

}  // namespace win
