// What the layer's parts share among themselves: window records, the
// system classes of the controls, metrics and helpers. The application never
// includes this header.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "paint.h"
#include "windows.h"

namespace win {

// Metrics, in pixels. They are chosen so that a saved window layout comes
// back where it was: AdjustWindowRect of WS_OVERLAPPEDWINDOW without a menu
// gives 21 above the client area (caption 18 plus frame 3).
constexpr int kThickFrame = 3;
constexpr int kDlgFrame = 3;
constexpr int kBorder = 1;
constexpr int kCaption = 18;
constexpr int kMenuBar = 16;
constexpr int kCharWidth = 8;
constexpr int kCharHeight = 16;
constexpr int kScrollBar = 16;
constexpr int kDialogUnitX = 2;
constexpr int kDialogUnitY = 2;

// The state of a control that lives with its window.
class ControlData {
public:
    virtual ~ControlData() = default;
};

// A system class: a control's window procedure and its painting.
using PaintProc = void (*)(HWND hwnd, Painter &p, const RECT &client);
void RegisterSystemClass(const char *name, WNDPROC proc, PaintProc paint, UINT style = 0);

// The control data of a window, created by its window procedure on
// WM_CREATE and freed with the window.
void SetControlData(HWND hwnd, std::unique_ptr<ControlData> data);
ControlData *GetControlDataRaw(HWND hwnd);
template <class T>
T *GetControlData(HWND hwnd) {
    return static_cast<T *>(GetControlDataRaw(hwnd));
}

DWORD GetWindowStyle(HWND hwnd);
void SetWindowStyle(HWND hwnd, DWORD style);
// The window's text as it holds it.
const std::string &WindowTextRef(HWND hwnd);
// The screen rectangle of the client area.
RECT ClientRectOnScreen(HWND hwnd);
// Asks for the window to be painted again.
void Invalidate(HWND hwnd);
// True when the window is the dialog's child and the dialog is the
// program's modal dialog: a control then leaves Enter, Escape and Tab to it.
bool IsInDialog(HWND hwnd);
bool HasFocus(HWND hwnd);

// The system classes "LISTBOX", "EDIT", "BUTTON", "STATIC", "COMBOBOX".
// Each control's file registers its own; RegisterControls calls them all.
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

// Text painting helper for controls: one line at x, y, cut to clip.
void DrawTextLine(Painter &p, int x, int y, std::string_view bytes, Color fg, Color bg,
                  const RECT &clip);

// Forgets every window, class, block and message: a fresh layer for a test.
void ResetForTests();
// Frees every global memory block and forgets its handle.
void ResetGlobalMemoryForTests();

}  // namespace win
