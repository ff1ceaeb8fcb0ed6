// The controls' shared helpers, their registration and text painting.
#include "controls.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "common.h"
#include "textmodel.h"

namespace win {

void RegisterControls() {
    RegisterListBox();
    RegisterEdit();
    RegisterButton();
    RegisterStatic();
    RegisterComboBox();
}

void UseControls() {
    AddSystemClasses(RegisterControls);
}

// Tabs go to stops every 8 columns counted from the start of bytes, not from x, so a piece cut
// from the middle of a line should have its tabs made blanks beforehand.
void DrawTextLine(Painter &p, int x, int y, std::string_view bytes, Color fg, Color bg,
                  const RECT &clip, bool bold) {
    auto draw = [&](std::string_view text) {
        if (bold)
            p.BoldText(x, y, text, fg, bg, clip);
        else
            p.Text(x, y, text, fg, bg, clip);
    };
    if (bytes.find('\t') == std::string_view::npos) {
        draw(bytes);
        return;
    }
    std::string expanded;
    size_t column = 0;
    for (size_t i = 0; i < bytes.size(); i += CharLength(bytes, i)) {
        if (bytes[i] == '\t') {
            // Both lines need the old column, so the blanks go in before it moves: after "ab" the
            // column is 2, 6 blanks are added and the column becomes 8.
            expanded.append(8 - column % 8, ' ');
            column += 8 - column % 8;
        } else {
            expanded.append(bytes, i, CharLength(bytes, i));
            column = Advance(bytes, i, column);
        }
    }
    draw(expanded);
}

// The pieces of a line that fit a width as the painter measures them,
// broken at blanks; a word wider than the width stands alone.
std::vector<std::string_view> WrapToWidth(Painter &p, std::string_view line, int width) {
    std::vector<std::string_view> pieces;
    while (true) {
        while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
        // A line without a blank ends the loop even when it is too wide. An empty line still gives
        // one empty piece.
        if (p.LabelWidth(line) <= width || line.find(' ') == std::string_view::npos) {
            pieces.push_back(line);
            return pieces;
        }
        size_t cut = line.find(' ');
        // The first blank is taken unmeasured, so an overlong first word still gets cut off; later
        // blanks count only while the text before them fits. With room for 9 equal characters,
        // "one two three" is cut at 3, then 7, giving "one two" and "three".
        for (size_t next = line.find(' ', cut + 1); next != std::string_view::npos;
             next = line.find(' ', next + 1)) {
            if (p.LabelWidth(line.substr(0, next)) > width) break;
            cut = next;
        }
        pieces.push_back(line.substr(0, cut));
        line.remove_prefix(cut);
        while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    }
}

RECT LabelRoom(HWND hwnd) {
    RECT own = ClientRectOnScreen(hwnd);
    RECT room = own;
    HWND parent = GetParent(hwnd);
    if (!parent || !(GetWindowStyle(hwnd) & WS_CHILD)) return room;
    RECT area = ClientRectOnScreen(parent);
    room.right = std::max(room.right, area.right);
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (c == hwnd || !IsWindowVisible(c)) continue;
        RECT r;
        GetWindowRect(c, &r);
        bool rows = r.top < own.bottom && r.bottom > own.top;
        // Only siblings sharing a row and not wholly to the left limit the room, and never to less
        // than the control's own width. With own.right 100, a sibling starting at 180 ends the
        // room at 180, one starting at 90 at 100.
        if (rows && r.right > own.left && r.left < room.right)
            room.right = std::max(own.right, r.left);
    }
    return room;
}

// SendMessage returns only after the parent has handled the notification, so a caller should have
// its own state settled first.
void NotifyParent(HWND hwnd, int code) {
    HWND parent = GetParent(hwnd);
    if (parent)
        SendMessage(parent, WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(hwnd)),
                    MAKELPARAM(hwnd, code));
}

long IndexArg(WPARAM w) {
    // -1 may arrive 16 bits, 32 bits or full width; in consequence 65535 cannot be used as an
    // index.
    if (w == static_cast<WPARAM>(-1) || w == 0xFFFF || w == 0xFFFFFFFFu) return -1;
    return static_cast<long>(w);
}

RECT ClientArea(HWND hwnd) {
    RECT r{0, 0, 0, 0};
    GetClientRect(hwnd, &r);
    return r;
}

// The result never turns inside out: a 10-wide rectangle inset by 8 gets zero width at left + 8.
RECT Inset(const RECT &r, int by) {
    return RECT{r.left + by, r.top + by, std::max(r.left + by, r.right - by),
                std::max(r.top + by, r.bottom - by)};
}

bool ParentIsComboBox(HWND hwnd) {
    HWND parent = GetParent(hwnd);
    char name[16] = {};
    return parent && GetClassName(parent, name, sizeof name) > 0 &&
           strcasecmp(name, "COMBOBOX") == 0;
}

// One string shared by every caller through the reference; assigning to it replaces the contents.
std::string &Clipboard() {
    static std::string clipboard;
    return clipboard;
}

ScrollLayout LayoutScrollBars(const RECT &client, DWORD style) {
    ScrollLayout l;
    l.text = client;
    l.vertical = (style & WS_VSCROLL) != 0;
    l.horizontal = (style & WS_HSCROLL) != 0;
    if (l.vertical) l.text.right = std::max(l.text.left, l.text.right - kScrollBar);
    if (l.horizontal) l.text.bottom = std::max(l.text.top, l.text.bottom - kScrollBar);
    // Both bars are cut from the already reduced text area, so with two bars the corner square
    // belongs to neither.
    l.vbar = RECT{l.text.right, client.top, client.right, l.text.bottom};
    l.hbar = RECT{client.left, l.text.bottom, l.text.right, client.bottom};
    return l;
}

namespace {

// The geometry of a bar along its length: arrows at both ends, the thumb
// somewhere on the track between them.
struct BarSpan {
    int length;
    int arrow;
    int thumb_start;   // from the bar's start
    int thumb_length;  // 0: no thumb (everything is shown)
};

BarSpan Span(const RECT &bar, bool vertical, const ScrollRange &range) {
    BarSpan s;
    s.length = vertical ? bar.bottom - bar.top : bar.right - bar.left;
    // On a short bar the arrows share the length, leaving no track for a thumb.
    s.arrow = std::min(kScrollBar, s.length / 2);
    int track = s.length - 2 * s.arrow;
    s.thumb_start = s.arrow;
    s.thumb_length = 0;
    if (range.total > range.page && track > 0) {
        // With a track of 100, page 10 and total 40 the thumb is 25 long and has 75 to move in;
        // position 15 puts it 37 past the arrow. The test above keeps the divisor total - page
        // positive.
        long len = std::max<long>(8, track * range.page / range.total);
        s.thumb_length = static_cast<int>(std::min<long>(len, track));
        long room = track - s.thumb_length;
        long pos = ClampScroll(range.pos, range.page, range.total);
        s.thumb_start = s.arrow + static_cast<int>(room * pos / (range.total - range.page));
    }
    return s;
}

}  // namespace

long ClampScroll(long pos, long page, long total) {
    // The outer max makes the result 0 when everything fits and total - page is negative.
    return std::max(0L, std::min(pos, total - page));
}

ScrollPart HitScrollBar(const RECT &bar, bool vertical, const ScrollRange &range, int x, int y,
                        int *grab) {
    if (!PointInRect(bar, x, y)) return ScrollPart::None;
    BarSpan s = Span(bar, vertical, range);
    int t = vertical ? y - bar.top : x - bar.left;
    if (t < s.arrow) return ScrollPart::LineUp;
    if (t >= s.length - s.arrow) return ScrollPart::LineDown;
    if (s.thumb_length == 0) return ScrollPart::None;
    if (t < s.thumb_start) return ScrollPart::PageUp;
    if (t >= s.thumb_start + s.thumb_length) return ScrollPart::PageDown;
    // The offset within the thumb must be handed back to ScrollPosForThumb, or the thumb would
    // jump under the mouse.
    if (grab) *grab = t - s.thumb_start;
    return ScrollPart::Thumb;
}

long ScrollPosForThumb(const RECT &bar, bool vertical, const ScrollRange &range, int x, int y,
                       int grab) {
    BarSpan s = Span(bar, vertical, range);
    int room = s.length - 2 * s.arrow - s.thumb_length;
    if (s.thumb_length == 0 || room <= 0) return range.pos;
    int t = (vertical ? y - bar.top : x - bar.left) - grab - s.arrow;
    // This inverts Span, and room / 2 rounds to nearest: 37 of 75 over a range of 30 gives 1147 /
    // 75 = 15, where plain division would give 14. Points beyond the bar are clamped afterwards.
    long pos = (static_cast<long>(t) * (range.total - range.page) + room / 2) / room;
    return ClampScroll(pos, range.page, range.total);
}

long ScrollPosAfter(ScrollPart part, const ScrollRange &range) {
    // A page step keeps one line of the old view and is at least 1.
    long step = std::max(1L, range.page - 1);
    long pos = range.pos;
    switch (part) {
        case ScrollPart::LineUp:
            --pos;
            break;
        case ScrollPart::LineDown:
            ++pos;
            break;
        case ScrollPart::PageUp:
            pos -= step;
            break;
        case ScrollPart::PageDown:
            pos += step;
            break;
        case ScrollPart::None:
        case ScrollPart::Thumb:
            break;
    }
    return ClampScroll(pos, range.page, range.total);
}

long WheelLines(WPARAM wParam) {
    int delta = static_cast<int16_t>(HIWORD(wParam));
    // Multiplying first keeps partial notches: 120 gives -3 (up), 40 gives -1, while anything
    // smaller than 40 gives 0.
    return -static_cast<long>(delta) * 3 / 120;
}

}  // namespace win
