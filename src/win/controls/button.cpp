// BUTTON: a push button, or a default push button with a heavier frame.
// A click (press and release inside), Space, and outside a dialog Enter,
// send BN_CLICKED to the parent.
#include <memory>

#include "common.h"
#include "textmodel.h"

namespace win {

namespace {

// Per-button mouse state, attached at WM_CREATE. Dragging off a held button clears pressed but
// keeps tracking, so dragging back pushes it in again.
struct ButtonData : ControlData {
    bool tracking = false;  // the mouse button went down on it and is held
    bool pressed = false;   // drawn pushed in
};

ButtonData *Data(HWND hwnd) {
    return GetControlData<ButtonData>(hwnd);
}

// The low four style bits hold one type number, so they are compared whole: testing bit 0 alone
// would also accept type 3.
bool IsDefault(HWND hwnd) {
    return (GetWindowStyle(hwnd) & 0x0F) == BS_DEFPUSHBUTTON;
}

LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CREATE) {
        SetControlData(hwnd, std::make_unique<ButtonData>());
        return 0;
    }
    ButtonData *d = Data(hwnd);
    if (!d) return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
        case WM_GETDLGCODE:
            return DLGC_BUTTON | (IsDefault(hwnd) ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
        case WM_LBUTTONDOWN:
        // With CS_DBLCLKS the second press of a quick pair arrives as this message, and has to
        // start a click like the first.
        case WM_LBUTTONDBLCLK:
            SetFocus(hwnd);
            d->tracking = d->pressed = true;
            // Capture brings the moves and the release here even when the pointer has left the
            // button; without it tracking could stay set.
            SetCapture(hwnd);
            Invalidate(hwnd);
            return 0;
        case WM_MOUSEMOVE:
            if (d->tracking) {
                bool inside = PointInRect(ClientArea(hwnd), MouseX(lParam), MouseY(lParam));
                // Only crossing the edge changes the look, so other moves cause no repaint.
                if (inside != d->pressed) Invalidate(hwnd);
                d->pressed = inside;
            }
            return 0;
        case WM_LBUTTONUP: {
            if (!d->tracking) return 0;
            bool click = PointInRect(ClientArea(hwnd), MouseX(lParam), MouseY(lParam));
            // The state is reset and the capture given up before the parent is told, since d may
            // be gone once NotifyParent returns.
            d->tracking = d->pressed = false;
            ReleaseCapture();
            Invalidate(hwnd);
            if (click) NotifyParent(hwnd, BN_CLICKED);
            return 0;
        }
        case WM_CHAR:
            if (wParam == ' ') NotifyParent(hwnd, BN_CLICKED);
            return 0;
        case WM_KEYDOWN:
            if (wParam == VK_RETURN && !IsInDialog(hwnd)) NotifyParent(hwnd, BN_CLICKED);
            return 0;
        case WM_SETTEXT: {
            // The default procedure runs first, so that the repaint finds the new caption.
            LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
            Invalidate(hwnd);
            return r;
        }
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
        case WM_ENABLE:
            Invalidate(hwnd);
            return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Centres the caption in the face and moves it one pixel right and down while pressed. In a client
// area 80 wide, a 40-pixel caption starts at 1 + (78 - 40) / 2 = 20, or at 2 + (76 - 40) / 2 = 20
// with the default frame, and at 21 when pressed.
void PaintButton(HWND hwnd, Painter &p, const RECT &client) {
    ButtonData *d = Data(hwnd);
    if (!d) return;
    p.PushClip(client);
    bool def = IsDefault(hwnd);
    p.ButtonFace(client, def, d->pressed);
    RECT face = Inset(client, def ? 2 : 1);
    std::string text = WithoutMnemonics(WindowTextRef(hwnd));
    int width = p.LabelWidth(text);
    int shift = d->pressed ? 1 : 0;
    int x = face.left + (face.right - face.left - width) / 2 + shift;
    int y = face.top + (face.bottom - face.top - kCharHeight) / 2 + shift;
    RECT inner = Inset(face, 2);
    Color fg = IsWindowEnabled(hwnd) ? Color::ButtonText : Color::GrayText;
    // A caption wider than the face would start left of it; the max keeps its beginning visible
    // and lets the end be cut. The mnemonic's place comes from the raw window text, as text has
    // lost its marks.
    p.MnemonicLabel(std::max<int>(x, inner.left), y, text, MnemonicAt(WindowTextRef(hwnd)), fg,
                    Color::ButtonFace, inner, inner);
    if (HasFocus(hwnd)) {
        // The focus mark: a thin frame round the caption.
        RECT mark{std::max(inner.left, x - 2), std::max(inner.top, y - 1),
                  std::min(inner.right, x + width + 2),
                  std::min(inner.bottom, y + kCharHeight + 1)};
        // On a very small button the clamped frame can be empty or inverted, and is then left out.
        if (mark.right > mark.left && mark.bottom > mark.top) p.FlatFrame(mark, Color::ButtonText);
    }
    p.PopClip();
}

}  // namespace

void RegisterButton() {
    RegisterSystemClass("BUTTON", ButtonProc, PaintButton, CS_DBLCLKS);
}

}  // namespace win
