// What the core gives the controls: system classes, control data, metrics
// and helpers. Private to the layer's two libraries (and the unit tests);
// the application and the front ends never include this header.
#pragma once

#ifndef PENSTAND_WIN_LAYER_INTERNALS
#error "internal.h belongs to the layer's libraries; include windows.h or frontend.h"
#endif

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
constexpr int kScrollBar = 16;
constexpr int kDialogUnitX = 2;
constexpr int kDialogUnitY = 2;

// True when the point x, y lies in r: its left and top edges count, its
// right and bottom ones do not.
inline bool PointInRect(const RECT &r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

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

// The table of system classes beyond the dialog's: each entry registers
// its classes with RegisterSystemClass. The core runs the table the first
// time a class or window is made, and again after ResetForTests; an entry
// added twice stands once.
using SystemClassRegistrar = void (*)();
void AddSystemClasses(SystemClassRegistrar registrar);

// The text of a menu item, button or label with its "&" mnemonic markers
// taken out: "&&" stands for one "&", and a "&" at the very end stays.
std::string WithoutMnemonics(std::string_view text);
// Where WithoutMnemonics(text) holds the mnemonic letter (the character
// after the first single "&"), or std::string_view::npos without one.
size_t MnemonicAt(std::string_view text);

// Forgets every window, class, block and message: a fresh layer for a test.
void ResetForTests();
// Frees every global memory block and forgets its handle.
void ResetGlobalMemoryForTests();

}  // namespace win
