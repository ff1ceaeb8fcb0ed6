// What a front end gives the layer: a screen size, input events and a place
// to show the painted screen. The layer asks for the next event whenever the
// program waits for input (GetMessage with an empty queue, in the main loop
// or in a modal loop) and turns it into window messages.
#pragma once

#include <string>
#include <string_view>

#include "paint.h"
#include "windows.h"

namespace win {

enum class EventType : uint8_t {
    Key,        // a key press: vk with the modifier flags
    Char,       // text typed: bytes holds its UTF-8 (or raw) bytes
    MouseDown,  // button 1 pressed at x, y (screen pixels); clicks 2 for a double click
    MouseUp,
    MouseMove,
    Wheel,   // wheel turned at x, y: wheel > 0 away from the user
    Resize,  // the screen is now width x height pixels
    Close,   // the user closed the screen (a desktop window's close box)
};

struct InputEvent {
    EventType type = EventType::Key;
    int vk = 0;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    std::string bytes;
    int x = 0;
    int y = 0;
    int clicks = 1;
    int wheel = 0;
    int width = 0;
    int height = 0;
    // When not 0, a mouse event goes to this window at x, y (screen
    // pixels) without hit-testing, as if nothing covered it.
    HWND target = 0;
};

// Where a caption bar shows its boxes, in screen pixels; an empty
// rectangle for a box it does not have.
struct CaptionBoxes {
    RECT sys{0, 0, 0, 0}, min{0, 0, 0, 0}, max{0, 0, 0, 0};
};
// The boxes as the layer's pixels place them: each as wide as the caption
// is high, the system-menu box at the left, the maximise box at the right
// and the minimise box beside it.
CaptionBoxes PixelCaptionBoxes(const RECT &caption, bool sysmenu, bool minbox, bool maxbox);

class FrontEnd {
public:
    virtual ~FrontEnd() = default;
    virtual int ScreenWidth() = 0;
    virtual int ScreenHeight() = 0;
    // Waits for the next input event. False means that no more input will
    // come: the layer then ends the program (modal loops return, the main
    // loop receives WM_QUIT).
    virtual bool NextEvent(InputEvent &ev) = 0;
    // Shows the screen as it stands and gives the next input event where
    // one is there already, without waiting; false when there is none. A
    // long piece of work calls it (through PeekMessage) to show its
    // progress and to see a key that stops it.
    virtual bool PollEvent(InputEvent &ev) {
        (void)ev;
        return false;
    }
    // The width in pixels that the screen's painter gives a label's text
    // (Painter::LabelWidth), for laying dialogs out.
    virtual int LabelWidth(std::string_view bytes) { return CellsWidth(bytes); }
    // The room a label (or a button) needs beyond its text's width: on a
    // screen of character cells a cell that snapping may take, and a cell
    // for each of a button's brackets.
    virtual int LabelPadding(bool button) { return button ? 24 : 8; }
    // Where the screen shows the boxes of the caption bar `caption` (as the
    // painter's CaptionBar was given it), for the mouse to find them.
    virtual CaptionBoxes CaptionBoxesAt(const RECT &caption, bool sysmenu, bool minbox,
                                        bool maxbox) {
        return PixelCaptionBoxes(caption, sysmenu, minbox, maxbox);
    }
    // A message box has just opened and waits for an answer: its caption,
    // its text (lines split at line feeds) and its MB_ flags, which give its
    // buttons and icon.
    virtual void MessageBoxOpened(HWND box, const char *caption, const char *text, UINT flags) {
        (void)box, (void)caption, (void)text, (void)flags;
    }
    // The message box has its answer, or the program ends under it; the
    // handle names no window any more.
    virtual void MessageBoxClosed(HWND box) { (void)box; }
};

// The front end in use; the layer has none until one is set.
void SetFrontEnd(FrontEnd *fe);
FrontEnd *GetFrontEnd();

// Paints every visible window, bottom of the z-order first, cut to clip.
void PaintScreen(Painter &p, const RECT &clip);
// The part of the screen that changed since the last ClearDirty; empty when
// nothing did.
bool ScreenDirty();
RECT DirtyRect();
void ClearDirty();
// Marks the whole screen changed (a front end whose surface was lost).
void InvalidateScreen();

// True once the front end has said that no more input will come.
bool Ending();

// Asks for the program to end as when no more input will come. Safe in a
// signal handler: it only sets a flag, which the message loop looks at
// before it waits, and which every front end's wait for input looks at
// often enough to end within a fraction of a second.
void RequestEnd();
bool EndRequested();

// The id of the item of a menu bar, or of one of its popups, whose text
// without "&" is name; false when there is none. For a front end that works
// the menus by their names (penstand-drive).
bool FindMenuItem(HMENU menu, const std::string &name, int &id);

// Tells the layer the screen's new size: windows that no longer fit move
// onto it and shrink as far as they must; the others keep their places.
void ScreenResized(int width, int height);

}  // namespace win
