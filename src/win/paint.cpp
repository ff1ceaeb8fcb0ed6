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

// The length of the character at i: a well-formed UTF-8 sequence is one
// character, any other byte one Latin-1 character.
size_t SequenceLength(std::string_view bytes, size_t i) {
    auto lead = static_cast<unsigned char>(bytes[i]);
    size_t len = lead >= 0xF0 && lead < 0xF8   ? 4
                 : lead >= 0xE0 && lead < 0xF0 ? 3
                 : lead >= 0xC2 && lead < 0xE0 ? 2
                                               : 1;
    if (i + len > bytes.size()) len = 1;
    for (size_t k = 1; k < len; ++k)
        if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) len = 1;
    return len;
}

// The characters of the bytes.
int Cells(std::string_view bytes) {
    int cells = 0;
    for (size_t i = 0; i < bytes.size(); ++cells) i += SequenceLength(bytes, i);
    return cells;
}

}  // namespace

int Painter::LinesShown(int y, const RECT &area) {
    return std::max(0, (area.bottom - y) / kCharHeight);
}

void Painter::ButtonFace(const RECT &r, bool isDefault, bool pressed) {
    Fill(r, Color::ButtonFace);
    FlatFrame(r, Color::Frame);
    if (isDefault) FlatFrame(RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, Color::Frame);
    int in = isDefault ? 2 : 1;
    Bevel(RECT{r.left + in, r.top + in, r.right - in, r.bottom - in}, !pressed);
}

int Painter::LabelWidth(std::string_view bytes) {
    return CellsWidth(bytes);
}

int CellsWidth(std::string_view bytes) {
    int cells = 0;
    for (size_t i = 0; i < bytes.size();) {
        size_t length = SequenceLength(bytes, i);
        cells += CharCells(DecodeChar(bytes.data() + i, length));
        i += length;
    }
    return cells * kCharWidth;
}

void Painter::Label(int x, int y, std::string_view bytes, Color fg, Color bg, const RECT &clip,
                    const RECT &) {
    Text(x, y, bytes, fg, bg, clip);
}

void Painter::BoldText(int x, int y, std::string_view bytes, Color fg, Color bg, const RECT &clip) {
    // Drawn again a pixel to the right, over itself.
    Text(x, y, bytes, fg, bg, clip);
    Text(x + 1, y, bytes, fg, fg, clip);
}

void Painter::MnemonicLabel(int x, int y, std::string_view bytes, size_t mark, Color fg, Color bg,
                            const RECT &clip, const RECT &room) {
    Label(x, y, bytes, fg, bg, clip, room);
    if (mark >= bytes.size()) return;
    const int left = x + LabelWidth(bytes.substr(0, mark));
    const int width = LabelWidth(bytes.substr(mark, SequenceLength(bytes, mark)));
    PushClip(clip);
    Fill(RECT{left, y + kCharHeight - 2, left + width, y + kCharHeight - 1}, fg);
    PopClip();
}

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
    int right = x + Cells(bytes) * kCharWidth;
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
    return "?";
}

int CharCells(char32_t cp) {
    static constexpr struct {
        char32_t first, last;
    } kZero[] = {{0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x0610, 0x061A},
                 {0x064B, 0x065F}, {0x0E31, 0x0E31}, {0x0E34, 0x0E3A}, {0x200B, 0x200F},
                 {0x20D0, 0x20FF}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}},
      kWideRanges[] = {{0x1100, 0x115F},   {0x2E80, 0x303E},  {0x3041, 0x33FF}, {0x3400, 0x4DBF},
                       {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},  {0xAC00, 0xD7A3}, {0xF900, 0xFAFF},
                       {0xFE30, 0xFE4F},   {0xFF00, 0xFF60},  {0xFFE0, 0xFFE6}, {0x1F300, 0x1F64F},
                       {0x1F900, 0x1F9FF}, {0x20000, 0x3FFFD}};
    for (const auto &z : kZero)
        if (cp >= z.first && cp <= z.last) return 0;
    for (const auto &w : kWideRanges)
        if (cp >= w.first && cp <= w.last) return 2;
    return 1;
}

char32_t DecodeChar(const char *s, size_t length) {
    unsigned char c = static_cast<unsigned char>(s[0]);
    if (length <= 1) return c;
    char32_t cp = c & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
    for (size_t k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[k]) & 0x3F);
    return cp;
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
