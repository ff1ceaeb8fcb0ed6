// The window manager's records, shared by the core's files (windows,
// messages, menus, dialogs, painting). Neither controls nor front ends nor
// the application include this header.
#pragma once

#ifndef PENSTAND_WIN_CORE_INTERNALS
#error "core.h belongs to the core's library"
#endif

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "frontend.h"
#include "internal.h"
#include "resource.h"

namespace win {

struct ClassRec {
    std::string name;
    WNDCLASS wc{};
    PaintProc paint = nullptr;  // system classes paint themselves
    bool system = false;
    std::string menuName;
};

struct Wnd {
    HWND h = 0;
    const ClassRec *cls = nullptr;  // the class record the window was made from
    std::string className;
    WNDPROC proc = nullptr;
    PaintProc paint = nullptr;
    DWORD style = 0;
    std::string text;
    RECT rc{};  // outer rectangle: parent's client coordinates for a child, screen otherwise
    HWND parent = 0;
    HWND owner = 0;
    int id = 0;
    std::vector<HWND> children;  // top of the z-order first
    bool visible = false;
    bool destroying = false;
    HMENU menu = 0;
    HBRUSH background = 0;
    std::unique_ptr<ControlData> data;
    unsigned long created = 0;  // the order in which windows were made
    HWND lastFocus = 0;         // the focus inside this top-level window when it was last active
    bool minimized = false;
    bool maximized = false;
    RECT normal{};  // the rectangle to restore a minimised or maximised window to

    // A dialog made by DialogBox, or a message box.
    DLGPROC dlgproc = nullptr;
    bool isDialog = false;
    bool dlgEnded = false;
    int dlgResult = 0;
    bool isMessageBox = false;
    UINT boxFlags = 0;
    std::string boxText;
};

Wnd *W(HWND h);                 // null for a handle that names no window
std::vector<HWND> &TopLevel();  // top of the z-order first
HWND TopLevelOf(HWND h);

// Non-client geometry of a window, from its style.
int FrameWidth(DWORD style);
bool HasCaption(DWORD style);
bool HasMenuBar(const Wnd &w);
RECT ScreenRect(HWND h);  // outer rectangle in screen pixels
RECT ClientScreen(HWND h);
RECT CaptionRect(HWND h);  // screen pixels; empty without a caption
RECT MenuBarRect(HWND h);  // screen pixels; empty without a menu bar

void ActivateWindow(HWND h);
HWND ActiveWindow();
void InvalidateRectScreen(const RECT &r);
bool WindowReallyEnabled(HWND h);  // it and all its ancestors are enabled

// True when anc is h or one of h's parents.
bool IsAncestor(HWND anc, HWND h);

// Messages (queue.cpp).
void ResetMessagesForTests();
bool NextMessage(MSG &m, bool modal);  // false on WM_QUIT (main loop) or when a modal loop must end
// Runs a modal loop until the dialog has ended or is gone, with its owner
// disabled; true when it enabled the owner again. The caller destroys the dialog.
bool RunModal(HWND dlg, HWND owner);

// What a control says of itself to the dialog manager and the Tab order:
// its answer to WM_GETDLGCODE (DLGC_ bits), 0 for a window that is gone.
// The core asks this instead of naming control classes.
LRESULT DialogCode(HWND h);

// Input (input.cpp).
// Turns one of the front end's events into messages and window changes.
void HandleEvent(const InputEvent &ev);
void ResetInputForTests();
// The children of a top-level window that Tab visits: the fields, then the
// buttons, each in the order they stand on the screen (top to bottom, then
// left to right). Buttons count unless fieldsOnly; other controls need
// WS_TABSTOP.
std::vector<HWND> ScreenTabStops(HWND top, bool fieldsOnly);
// Moves or sizes a window with the arrow keys until Enter (or Escape, which
// puts it back), as the system menu's Move and Size do.
void KeyboardTrack(HWND h, bool size);

// Menus (menu.cpp).
HMENU MenuFromResource(const res::Menu &m);
const res::Menu *MenuData(HMENU h);
int MenuBarRows(HMENU menu, int width);  // rows of a bar of that width
void FreeMenus();
bool MenuActive();
bool MenuKey(const InputEvent &ev);
bool MenuMouse(const InputEvent &ev);
void MenuStart(HWND owner, int barIndex, bool openPopup);
void SysMenuStart(HWND owner);
bool MenuMnemonic(HWND owner, char letter);
void PaintMenuBar(Painter &p, HWND h);
void PaintMenuPopup(Painter &p);

// Dialogs and message boxes (dialog.cpp).
void RegisterDialogClasses();
// The dialog manager's keys (Tab, Enter, Escape) for a message of the
// modal loop; true when the dialog took it.
bool DialogKey(HWND dlg, const MSG &m);
// WM_COMMAND with BN_CLICKED to the button's parent, as a click gives.
void PressButton(HWND button);

}  // namespace win
