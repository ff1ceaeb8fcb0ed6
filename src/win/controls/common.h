// What the controls share: notifications, message arguments, the clipboard,
// and the scroll bars a control draws inside its own client area.
#pragma once

#include <string>

#include "../internal.h"

#ifndef PENSTAND_WIN_CONTROLS_INTERNALS
#error "common.h belongs to the controls' library"
#endif

namespace win {

// The system classes "LISTBOX", "EDIT", "BUTTON", "STATIC", "COMBOBOX":
// each control's file registers its own; RegisterControls calls them all.
void RegisterListBox();
void RegisterEdit();
void RegisterButton();
void RegisterStatic();
void RegisterComboBox();
void RegisterControls();

// Where the text of a label may run on past its control (screen pixels):
// from the control's left to the first sibling standing to its right in
// its rows, or else to the edge of its parent's client area.
RECT LabelRoom(HWND hwnd);
// The pieces of a line that fit a width as the painter measures them,
// broken at blanks; a word wider than the width stands alone.
std::vector<std::string_view> WrapToWidth(Painter &p, std::string_view line, int width);

// Text painting helper for controls: one line at x, y, cut to clip.
void DrawTextLine(Painter &p, int x, int y, std::string_view bytes, Color fg, Color bg,
                  const RECT &clip, bool bold = false);

// WM_COMMAND to the parent with the control's id and the notification code
// in the high word of lParam. Callers send it as their last act: the
// parent may destroy the control while handling it.
void NotifyParent(HWND hwnd, int code);

// An index argument: -1 when all its bits (of 16, 32 or 64) are set,
// otherwise its value.
long IndexArg(WPARAM w);

inline int MouseX(LPARAM l) {
    return static_cast<int16_t>(LOWORD(l));
}
inline int MouseY(LPARAM l) {
    return static_cast<int16_t>(HIWORD(l));
}
inline bool KeyHeld(int vk) {
    return GetKeyState(vk) < 0;
}

// The client area in client coordinates: (0, 0) at its top left.
RECT ClientArea(HWND hwnd);
RECT Inset(const RECT &r, int by);
bool ParentIsComboBox(HWND hwnd);

// The process-wide clipboard of the edit controls.
std::string &Clipboard();

// --- scroll bars

struct ScrollRange {
    long pos = 0;    // the first unit shown
    long page = 1;   // units shown at once
    long total = 0;  // units in all
};

enum class ScrollPart { None, LineUp, LineDown, PageUp, PageDown, Thumb };

// Where the text and the scroll bars of a WS_VSCROLL / WS_HSCROLL control
// go in its client area (given in any coordinates).
struct ScrollLayout {
    RECT text;
    RECT vbar;
    RECT hbar;
    bool vertical = false;
    bool horizontal = false;
};
ScrollLayout LayoutScrollBars(const RECT &client, DWORD style);

// The part of a bar at (x, y); grab receives the distance from the thumb's
// start for a hit on the thumb.
ScrollPart HitScrollBar(const RECT &bar, bool vertical, const ScrollRange &range, int x, int y,
                        int *grab);
// The position that puts the thumb's start at grab before (x, y).
long ScrollPosForThumb(const RECT &bar, bool vertical, const ScrollRange &range, int x, int y,
                       int grab);
// The new first unit after a click on part; page scrolls keep one unit.
long ScrollPosAfter(ScrollPart part, const ScrollRange &range);
// pos kept within [0, total - page].
long ClampScroll(long pos, long page, long total);

// A thumb being dragged with the mouse.
struct ThumbDrag {
    bool active = false;
    bool vertical = true;
    int grab = 0;
};

// Lines a wheel turn scrolls, negative towards the top: three per notch.
long WheelLines(WPARAM wParam);

}  // namespace win
