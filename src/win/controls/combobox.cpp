// COMBOBOX: an edit field with a list, built from a child EDIT (id 1001)
// and a child LISTBOX (id 1000).
//
// CBS_SIMPLE shows the list below the field at all times; CBS_DROPDOWN
// shows it there while the button at the field's right is pressed open. A
// combo box without a type bit is a simple one. CBS_SORT sorts the list.
// The text messages act on the edit field; picking a line of the list puts
// its text there and sends CBN_SELCHANGE, typing sends CBN_EDITCHANGE.
#include <memory>
#include <string>

#include "common.h"

namespace win {

namespace {

// The ids given to the two children at creation. They come back in wParam of WM_COMMAND, where
// OnChildCommand uses them to tell the list's notifications from the edit field's.
constexpr int kListId = 1000;
constexpr int kEditId = 1001;
// The edit field's height: a line of text in a one-pixel border, with room.
constexpr int kFieldHeight = kCharHeight + 6;

// The children's handles and the state of the list. ComboProc forwards CB_ and text messages to
// one child or the other, and their notifications return through OnChildCommand. The dropped flag
// matters only when simple is false, and ShowList is the one place that changes it.
struct ComboData : ControlData {
    HWND edit = 0;
    HWND list = 0;
    bool simple = true;
    bool dropped = false;
};

ComboData *Data(HWND hwnd) {
    return GetControlData<ComboData>(hwnd);
}

// PaintComboBox and the mouse handling both take the button from here, so what is drawn is what
// can be clicked. A client area smaller than the button cuts it instead of giving a rectangle that
// reaches outside.
RECT ButtonRect(const RECT &client) {
    return RECT{std::max(client.left, client.right - kScrollBar), client.top, client.right,
                std::min(client.bottom, client.top + kFieldHeight)};
}

// Lays out both children whether or not the list is showing, so opening it needs no new layout.
// The list gets the height left below the field, 0 if there is none: a drop-down list opens inside
// the combo box's own client area, which must be tall enough for it. In the drop-down types the
// field stops short of the button by the button's width.
void Place(HWND hwnd, ComboData *d) {
    RECT c = ClientArea(hwnd);
    int width = c.right - c.left;
    int field_width = d->simple ? width : std::max(0, width - kScrollBar);
    MoveWindow(d->edit, 0, 0, field_width, kFieldHeight, TRUE);
    MoveWindow(d->list, 0, kFieldHeight, width, std::max(0, int(c.bottom) - kFieldHeight), TRUE);
}

void ShowList(HWND hwnd, ComboData *d, bool show) {
    // A simple combo box never hides its list, not even on CB_SHOWDROPDOWN with 0. Asking for the
    // state already in force does nothing.
    if (d->simple || d->dropped == show) return;
    d->dropped = show;
    ShowWindow(d->list, show ? SW_SHOW : SW_HIDE);
    // The button's bevel depends on dropped, so it has to be drawn again.
    Invalidate(hwnd);
}

// Puts line index of the list (or nothing, for -1) into the edit field.
void TakeLine(ComboData *d, long index) {
    std::string text;
    if (index >= 0) {
        LRESULT length = SendMessage(d->list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
        if (length >= 0) {
            // The length leaves out the closing zero byte that LB_GETTEXT writes, so the buffer is
            // one longer for the call and is then cut back: 6 bytes for a line of 5. A failed
            // length query leaves the text empty, as index -1 does.
            text.resize(static_cast<size_t>(length) + 1);
            SendMessage(d->list, LB_GETTEXT, static_cast<WPARAM>(index),
                        reinterpret_cast<LPARAM>(text.data()));
            text.resize(static_cast<size_t>(length));
        }
    }
    // The edit control sends no EN_CHANGE for WM_SETTEXT, so filling the field from the list does
    // not reach the parent as CBN_EDITCHANGE.
    SendMessage(d->edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    // Selects the whole text, so that the next typed character replaces it.
    SendMessage(d->edit, EM_SETSEL, 0, -1);
}

LRESULT OnChildCommand(HWND hwnd, ComboData *d, WPARAM wParam, LPARAM lParam) {
    int code = HIWORD(lParam);
    if (LOWORD(wParam) == kListId) {
        if (code == LBN_SELCHANGE) {
            // The field is filled and the list closed before the parent is told, so a parent that
            // reads the text in its handler gets the new line. The notification comes last because
            // the parent may destroy the combo box.
            TakeLine(d, SendMessage(d->list, LB_GETCURSEL, 0, 0));
            ShowList(hwnd, d, false);
            NotifyParent(hwnd, CBN_SELCHANGE);
        } else if (code == LBN_DBLCLK) {
            NotifyParent(hwnd, CBN_DBLCLK);
        }
    } else if (LOWORD(wParam) == kEditId && code == EN_CHANGE) {
        NotifyParent(hwnd, CBN_EDITCHANGE);
    }
    return 0;
}

LRESULT ComboProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CREATE) {
        DWORD style = GetWindowStyle(hwnd);
        auto owned = std::make_unique<ComboData>();
        // The plain pointer is taken before ownership moves to the window's control data; owned is
        // empty after that.
        ComboData *d = owned.get();
        DWORD type = style & 0x03;
        d->simple = type == 0 || type == CBS_SIMPLE;
        SetControlData(hwnd, std::move(owned));
        DWORD edit_style = WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL;
        if (type == CBS_DROPDOWNLIST) edit_style |= ES_READONLY;
        DWORD list_style = WS_CHILD | WS_BORDER | LBS_NOTIFY | (style & WS_VSCROLL);
        if (style & CBS_SORT) list_style |= LBS_SORT;
        // A drop-down list starts hidden, in step with dropped being false.
        if (d->simple) list_style |= WS_VISIBLE;
        d->edit = CreateWindow("EDIT", "", edit_style, 0, 0, 0, 0, hwnd,
                               static_cast<HMENU>(kEditId), 0, nullptr);
        d->list = CreateWindow("LISTBOX", "", list_style, 0, 0, 0, 0, hwnd,
                               static_cast<HMENU>(kListId), 0, nullptr);
        Place(hwnd, d);
        return 0;
    }
    ComboData *d = Data(hwnd);
    // Also covers messages that arrive during WM_CREATE, when the data is attached but one of the
    // children does not exist yet.
    if (!d || !d->edit || !d->list) return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
        case CB_ADDSTRING:
            return SendMessage(d->list, LB_ADDSTRING, wParam, lParam);
        case CB_INSERTSTRING:
            return SendMessage(d->list, LB_INSERTSTRING, wParam, lParam);
        case CB_DELETESTRING:
            return SendMessage(d->list, LB_DELETESTRING, wParam, lParam);
        case CB_GETCOUNT:
            return SendMessage(d->list, LB_GETCOUNT, 0, 0);
        case CB_GETCURSEL:
            return SendMessage(d->list, LB_GETCURSEL, 0, 0);
        case CB_GETLBTEXT:
            return SendMessage(d->list, LB_GETTEXT, wParam, lParam);
        case CB_GETLBTEXTLEN:
            return SendMessage(d->list, LB_GETTEXTLEN, wParam, lParam);
        case CB_FINDSTRING:
            return SendMessage(d->list, LB_FINDSTRING, wParam, lParam);
        case CB_RESETCONTENT:
            SendMessage(d->list, LB_RESETCONTENT, 0, 0);
            SendMessage(d->edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
            return CB_OKAY;
        case CB_SETCURSEL: {
            LRESULT r = SendMessage(d->list, LB_SETCURSEL, wParam, 0);
            // When the list reports -1, for no selection, TakeLine empties the field.
            TakeLine(d, r);
            return r;
        }
        case CB_SELECTSTRING: {
            LRESULT found = SendMessage(d->list, LB_FINDSTRING, wParam, lParam);
            // Without a match, both the list's selection and the field stay as they were.
            if (found == LB_ERR) return CB_ERR;
            SendMessage(d->list, LB_SETCURSEL, static_cast<WPARAM>(found), 0);
            TakeLine(d, found);
            return found;
        }
        case CB_SHOWDROPDOWN:
            ShowList(hwnd, d, wParam != 0);
            return TRUE;
        case CB_LIMITTEXT:
            return SendMessage(d->edit, EM_LIMITTEXT, wParam, 0);
        case CB_GETEDITSEL:
            return SendMessage(d->edit, EM_GETSEL, wParam, lParam);
        case CB_SETEDITSEL:
            // Both ends come packed in lParam, start in the low word and end in the high one. Sign
            // extension turns 0xFFFF into the -1 that EM_SETSEL treats specially: 0 and 0xFFFF
            // select the whole text, and a start of 0xFFFF takes the selection away.
            return SendMessage(d->edit, EM_SETSEL,
                               static_cast<WPARAM>(static_cast<int16_t>(LOWORD(lParam))),
                               static_cast<int16_t>(HIWORD(lParam)));
        case WM_SETTEXT:
        case WM_GETTEXT:
        case WM_GETTEXTLENGTH:
            // The text of a combo box is that of its field, so these never reach the default
            // handling.
            return SendMessage(d->edit, msg, wParam, lParam);
        case WM_COMMAND:
            return OnChildCommand(hwnd, d, wParam, lParam);
        case WM_KEYDOWN:
            // Up and Down from the edit field move the list's selection,
            // which comes back here as LBN_SELCHANGE.
            if (wParam == VK_UP || wParam == VK_DOWN)
                SendMessage(d->list, WM_KEYDOWN, wParam, lParam);
            return 0;
        case WM_LBUTTONDOWN:
            if (!d->simple &&
                PointInRect(ButtonRect(ClientArea(hwnd)), MouseX(lParam), MouseY(lParam))) {
                // Kept in a local because ShowList flips dropped, and the notification goes out
                // only on opening. It is sent after the focus change, as the last act.
                bool open = !d->dropped;
                ShowList(hwnd, d, open);
                SetFocus(d->edit);
                if (open) NotifyParent(hwnd, CBN_DROPDOWN);
            }
            return 0;
        case WM_SETFOCUS:
            SetFocus(d->edit);
            return 0;
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_HASSETSEL;
        case WM_SIZE:
            Place(hwnd, d);
            return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

void PaintComboBox(HWND hwnd, Painter &p, const RECT &client) {
    ComboData *d = Data(hwnd);
    // A simple combo box has no button, and its children cover what there is to show.
    if (!d || d->simple) return;
    // The drop-down button; the edit field and the list paint themselves.
    RECT b = ButtonRect(client);
    p.PushClip(b);
    p.Fill(b, Color::ButtonFace);
    p.Bevel(b, !d->dropped);
    DrawTextLine(p, b.left + (b.right - b.left - kCharWidth) / 2,
                 b.top + (b.bottom - b.top - kCharHeight) / 2, "\xE2\x96\xBC", Color::ButtonText,
                 Color::ButtonFace, b);
    p.PopClip();
}

}  // namespace

void RegisterComboBox() {
    RegisterSystemClass("COMBOBOX", ComboProc, PaintComboBox);
}

}  // namespace win
