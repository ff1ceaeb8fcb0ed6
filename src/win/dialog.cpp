// Modal dialogs made from templates, and message boxes. Both are
// top-level windows of the dialog class, run by a nested message loop that
// keeps the program's other windows working and disables the owner until
// the dialog or box has closed.
//
// Sections: the dialog class; the modal loop's end and the dialogs' size;
// the API (DialogBox, dialog items, MessageBox); the dialog's keys.

#include <algorithm>
#include <cctype>
#include <cstring>

#include "core.h"
#include "frontend.h"

namespace win {

namespace {

constexpr const char *kDialogClass = "#32770";
constexpr int kBoxTextId = 0xFFFF;
constexpr int kIconSize = 32;

// -------------------------------------------------------- the dialog class

LRESULT DialogWndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    Wnd *w = W(h);
    if (w && w->dlgproc) {
        BOOL r = w->dlgproc(h, msg, wp, lp);
        if (r) return r;
    }
    switch (msg) {
        case WM_CLOSE:
            SendMessage(h, WM_COMMAND, IDCANCEL, 0);
            return 0;
        case WM_SYSCOMMAND:
            if ((wp & 0xFFF0) == SC_CLOSE) {
                SendMessage(h, WM_CLOSE, 0, 0);
                return 0;
            }
            break;
    }
    return DefWindowProc(h, msg, wp, lp);
}

Icon BoxIcon(UINT flags) {
    switch (flags & MB_ICONMASK) {
        case MB_ICONQUESTION:
            return Icon::Question;
        case MB_ICONEXCLAMATION:
            return Icon::Exclamation;
        case MB_ICONASTERISK:
            return Icon::Information;
        default:
            return Icon::Stop;
    }
}

void DialogPaint(HWND h, Painter &p, const RECT &client) {
    p.Fill(client, Color::Window);
    Wnd *w = W(h);
    if (w && w->isMessageBox && (w->boxFlags & MB_ICONMASK))
        p.DrawIcon(client.left + 16, client.top + 16, BoxIcon(w->boxFlags));
}

BOOL MessageBoxProc(HWND h, UINT msg, WPARAM wp, LPARAM) {
    if (msg != WM_COMMAND) return FALSE;
    Wnd *w = W(h);
    if (wp == IDOK || wp == IDCANCEL) {
        // Without a Cancel button, Escape answers OK.
        int result = static_cast<int>(wp);
        if ((w->boxFlags & MB_TYPEMASK) == MB_OK) result = IDOK;
        EndDialog(h, result);
    }
    return TRUE;
}

// Splits a message into the lines a box shows: at its line feeds, and at
// blanks where a line is longer than the box can be wide.
std::vector<std::string> BoxLines(const std::string &text, size_t maxCols) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t nl = text.find('\n', start);
        std::string line =
            text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        while (line.size() > maxCols) {
            // At the last blank that leaves at most maxCols before it (the
            // blank itself goes), else hard at maxCols.
            size_t cut = line.rfind(' ', maxCols);
            const bool blank = cut != std::string::npos && cut != 0;
            if (!blank) cut = maxCols;
            lines.push_back(line.substr(0, cut));
            line.erase(0, blank ? cut + 1 : cut);
        }
        lines.push_back(line);
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

// ------------------------------ the modal loop's end and the dialogs' size

// Runs the modal loop of a dialog or box and takes it down: the result of
// EndDialog, or otherwise when the loop had to end (no more input will come).
int FinishModal(HWND dlg, HWND owner, int otherwise) {
    bool reenabled = false;
    if (W(dlg) && !W(dlg)->dlgEnded) reenabled = RunModal(dlg, owner);
    int result = otherwise;
    if (W(dlg)) {
        if (W(dlg)->dlgEnded) result = W(dlg)->dlgResult;
        DestroyWindow(dlg);
    }
    if (reenabled && W(owner)) ActivateWindow(owner);
    return result;
}

// The horizontal dialog unit of a template, in quarter pixels: two pixels,
// or more where a text of the template would not fit its control in the
// screen's font (a terminal's characters are wider than the system font's
// were), as far as the screen's width allows.
int DialogUnitX4(const res::Dialog &t) {
    int need = 4 * kDialogUnitX;
    FrontEnd *fe = GetFrontEnd();
    for (const res::DialogItem &it : t.items) {
        if (it.text.empty() || it.cx <= 0) continue;
        std::string cls = it.cls;
        for (char &c : cls) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        bool label = cls == "STATIC" || (cls == "EDIT" && (it.style & ES_READONLY));
        if (!label && cls != "BUTTON") continue;
        std::string text = WithoutMnemonics(it.text);
        int width = fe ? fe->LabelWidth(text) + fe->LabelPadding(!label)
                       : CellsWidth(text) + (label ? kCharWidth : 3 * kCharWidth);
        need = std::max(need, (4 * width + it.cx - 1) / it.cx);
    }
    int screen = GetSystemMetrics(SM_CXSCREEN) - 2 * kDlgFrame;
    int most = t.cx > 0 ? 4 * screen / t.cx : need;
    return std::max(4 * kDialogUnitX, std::min(need, most));
}

// Moves a dialog's or box's outer rectangle so that its client area begins
// on a character cell (8 x 16 pixels), where a terminal's rows and columns
// take its controls' texts whole, and onto the screen where it would stand
// off its right or bottom edge, and off its left or top edge after that.
void KeepOnScreen(RECT &r, DWORD style) {
    int fx = kDlgFrame, fy = kDlgFrame + (HasCaption(style) ? kCaption : 0);
    auto align = [](int client, int cell) {
        int m = ((client % cell) + cell) % cell;
        return m == 0 ? 0 : cell - m;
    };
    int ax = align(r.left + fx, kCharWidth), ay = align(r.top + fy, kCharHeight);
    r.left += ax;
    r.right += ax;
    r.top += ay;
    r.bottom += ay;
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    // Back onto the screen in whole cells.
    int dx = std::min(0, sw - r.right), dy = std::min(0, sh - r.bottom);
    dx = -((-dx + kCharWidth - 1) / kCharWidth) * kCharWidth;
    dy = -((-dy + kCharHeight - 1) / kCharHeight) * kCharHeight;
    if (r.left + dx < 0) dx = -r.left;
    if (r.top + dy < 0) dy = -r.top;
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
}

}  // namespace

void RegisterDialogClasses() {
    RegisterSystemClass(kDialogClass, DialogWndProc, DialogPaint, 0);
}

}  // namespace win

using namespace win;

// ----------------------------------------------------------------- the API

int DialogBox(HINSTANCE inst, LPCSTR name, HWND owner, DLGPROC proc) {
    const res::Dialog *t = res::FindDialog(name ? name : "");
    if (!t || !proc) return -1;
    HWND ownerTop = TopLevelOf(owner);
    RECT origin{0, 0, 0, 0};
    if (W(ownerTop)) origin = ClientScreen(ownerTop);
    DWORD style = (t->style | WS_POPUP) & ~(WS_CHILD | WS_VISIBLE);
    const int ux4 = DialogUnitX4(*t);
    auto dx = [ux4](int units) { return units * ux4 / 4; };
    RECT r{origin.left + dx(t->x), origin.top + t->y * kDialogUnitY, 0, 0};
    r.right = r.left + dx(t->cx);
    r.bottom = r.top + t->cy * kDialogUnitY;
    AdjustWindowRect(&r, style, FALSE);
    KeepOnScreen(r, style);
    HWND dlg = CreateWindow(kDialogClass, t->caption.c_str(), style, r.left, r.top,
                            r.right - r.left, r.bottom - r.top, ownerTop, 0, inst, nullptr);
    if (!dlg) return -1;
    W(dlg)->isDialog = true;
    HWND firstStop = 0;
    for (const res::DialogItem &it : t->items) {
        HWND c = CreateWindow(it.cls.c_str(), it.text.c_str(), (it.style | WS_CHILD) & ~WS_VISIBLE,
                              dx(it.x), it.y * kDialogUnitY, dx(it.x + it.cx) - dx(it.x),
                              it.cy * kDialogUnitY, dlg, static_cast<HMENU>(it.id), inst, nullptr);
        if (!c) continue;
        if (it.style & WS_VISIBLE) ShowWindow(c, SW_SHOW);
        if (!firstStop && (it.style & WS_TABSTOP) && !(it.style & WS_DISABLED)) firstStop = c;
    }
    W(dlg)->dlgproc = proc;
    if (proc(dlg, WM_INITDIALOG, firstStop, 0) && W(dlg) && !W(dlg)->dlgEnded && firstStop) {
        SetFocus(firstStop);
        if (DialogCode(firstStop) & DLGC_HASSETSEL) SendMessage(firstStop, EM_SETSEL, 0, -1);
    }
    return FinishModal(dlg, ownerTop, -1);
}

void EndDialog(HWND dlg, int result) {
    Wnd *w = W(dlg);
    if (!w || !w->isDialog) return;
    w->dlgEnded = true;
    w->dlgResult = result;
}

HWND GetDlgItem(HWND dlg, int id) {
    Wnd *w = W(dlg);
    if (!w) return 0;
    for (HWND c : w->children)
        if (W(c) && W(c)->id == id) return c;
    return 0;
}

int GetDlgItemText(HWND dlg, int id, LPSTR buf, int max) {
    HWND c = GetDlgItem(dlg, id);
    if (!c) {
        if (buf && max > 0) buf[0] = 0;
        return 0;
    }
    return static_cast<int>(
        SendMessage(c, WM_GETTEXT, static_cast<WPARAM>(max), reinterpret_cast<LPARAM>(buf)));
}

void SetDlgItemText(HWND dlg, int id, LPCSTR s) {
    HWND c = GetDlgItem(dlg, id);
    if (c) SendMessage(c, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(s ? s : ""));
}

LRESULT SendDlgItemMessage(HWND dlg, int id, UINT msg, WPARAM wp, LPARAM lp) {
    HWND c = GetDlgItem(dlg, id);
    return c ? SendMessage(c, msg, wp, lp) : 0;
}

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT flags) {
    std::string body = text ? text : "";
    bool icon = (flags & MB_ICONMASK) != 0;
    bool cancel = (flags & MB_TYPEMASK) == MB_OKCANCEL;
    int textX = 16 + (icon ? kIconSize + 16 : 0);
    // Lines of at most 64 characters, fewer where the screen is narrower,
    // so that the box stands whole on it.
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    int room = (sw - 2 * kDlgFrame - textX - 16) / kCharWidth;
    std::vector<std::string> lines = BoxLines(body, static_cast<size_t>(std::clamp(room, 16, 64)));
    // As wide as its longest line in the screen's labels' font.
    FrontEnd *fe = GetFrontEnd();
    int textW = 0;
    for (const auto &l : lines) textW = std::max(textW, fe ? fe->LabelWidth(l) : CellsWidth(l));
    int textH = static_cast<int>(lines.size()) * kCharHeight;
    int buttonsW = cancel ? 2 * 80 + 16 : 80;
    int clientW = std::max(textX + textW + 16, buttonsW + 32);
    int bodyH = std::max(textH, icon ? kIconSize : 0);
    int clientH = 16 + bodyH + 16 + 26 + 12;
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    RECT r{(sw - clientW) / 2, (sh - clientH) / 2, 0, 0};
    r.right = r.left + clientW;
    r.bottom = r.top + clientH;
    AdjustWindowRect(&r, style, FALSE);
    KeepOnScreen(r, style);
    HWND ownerTop = TopLevelOf(owner);
    HWND box = CreateWindow(kDialogClass, caption ? caption : "", style, r.left, r.top,
                            r.right - r.left, r.bottom - r.top, ownerTop, 0, 0, nullptr);
    if (!box) return 0;
    Wnd *w = W(box);
    w->isDialog = true;
    w->isMessageBox = true;
    w->boxFlags = flags;
    w->boxText = body;
    // The text starts a whole number of lines down, so that its lines fall
    // on a terminal's rows as the box's controls do.
    int ty = 16 + (bodyH - textH) / 2 / kCharHeight * kCharHeight;
    for (size_t i = 0; i < lines.size(); ++i)
        CreateWindow("STATIC", lines[i].c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT, textX,
                     ty + static_cast<int>(i) * kCharHeight, textW, kCharHeight, box,
                     static_cast<HMENU>(kBoxTextId), 0, nullptr);
    int by = 16 + bodyH + 16;
    int bx = (clientW - buttonsW) / 2;
    // MB_DEFBUTTON2 makes Cancel the default, and gives it the focus, so that
    // Enter or a blank typed on keeps what the box asks about.
    bool cancelFirst = cancel && (flags & MB_DEFBUTTON2) != 0;
    const DWORD button = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    HWND ok =
        CreateWindow("BUTTON", "OK", button | (cancelFirst ? BS_PUSHBUTTON : BS_DEFPUSHBUTTON), bx,
                     by, 80, 26, box, static_cast<HMENU>(IDOK), 0, nullptr);
    HWND no = 0;
    if (cancel)
        no = CreateWindow("BUTTON", "Cancel",
                          button | (cancelFirst ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), bx + 96, by,
                          80, 26, box, static_cast<HMENU>(IDCANCEL), 0, nullptr);
    w->dlgproc = MessageBoxProc;
    SetFocus(cancelFirst ? no : ok);
    if (fe) fe->MessageBoxOpened(box, caption ? caption : "", body.c_str(), flags);
    int answer = FinishModal(box, ownerTop, cancel ? IDCANCEL : IDOK);
    if (fe) fe->MessageBoxClosed(box);
    return answer;
}

// ------------------------------------------------------- the dialog's keys

namespace win {

namespace {

// The dialog's direct child that holds h (h itself, or the combo box whose edit field it is).
HWND DialogChildOf(HWND dlg, HWND h) {
    Wnd *w = W(h);
    while (w && w->parent && w->parent != dlg) w = W(w->parent);
    return (w && w->parent == dlg) ? w->h : 0;
}

bool IsPushButton(HWND h) {
    return (DialogCode(h) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

void MoveDialogFocus(HWND dlg, bool back) {
    std::vector<HWND> stops;
    for (HWND c : W(dlg)->children) {
        Wnd *cw = W(c);
        if (cw && cw->visible && !(cw->style & WS_DISABLED) && (cw->style & WS_TABSTOP))
            stops.push_back(c);
    }
    if (stops.empty()) return;
    HWND cur = DialogChildOf(dlg, GetFocus());
    auto it = std::find(stops.begin(), stops.end(), cur);
    size_t i;
    if (it == stops.end())
        i = back ? stops.size() - 1 : 0;
    else {
        i = static_cast<size_t>(it - stops.begin());
        i = back ? (i + stops.size() - 1) % stops.size() : (i + 1) % stops.size();
    }
    SetFocus(stops[i]);
    if (DialogCode(stops[i]) & DLGC_HASSETSEL) SendMessage(stops[i], EM_SETSEL, 0, -1);
}

}  // namespace

LRESULT DialogCode(HWND h) {
    return W(h) ? SendMessage(h, WM_GETDLGCODE, 0, 0) : 0;
}

void PressButton(HWND button) {
    Wnd *w = W(button);
    if (!w || !w->parent) return;
    SendMessage(w->parent, WM_COMMAND, static_cast<WPARAM>(w->id), MAKELPARAM(button, BN_CLICKED));
}

bool DialogKey(HWND dlg, const MSG &m) {
    if (m.message != WM_KEYDOWN) return false;
    if (m.hwnd != dlg && !IsAncestor(dlg, m.hwnd)) return false;
    LRESULT code = m.hwnd == dlg
                       ? 0
                       : SendMessage(m.hwnd, WM_GETDLGCODE, m.wParam, reinterpret_cast<LPARAM>(&m));
    switch (m.wParam) {
        case VK_TAB:
            if (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) return false;
            MoveDialogFocus(dlg, GetKeyState(VK_SHIFT) < 0);
            return true;
        case VK_RETURN: {
            if (code & DLGC_WANTALLKEYS) return false;
            HWND f = DialogChildOf(dlg, GetFocus());
            if (f && IsPushButton(f)) {
                PressButton(f);
                return true;
            }
            for (HWND c : W(dlg)->children) {
                Wnd *cw = W(c);
                if (cw && (DialogCode(c) & DLGC_DEFPUSHBUTTON) && !(cw->style & WS_DISABLED)) {
                    PressButton(c);
                    return true;
                }
            }
            SendMessage(dlg, WM_COMMAND, IDOK, 0);
            return true;
        }
        case VK_ESCAPE:
            if (code & DLGC_WANTALLKEYS) return false;
            SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
            return true;
    }
    return false;
}

}  // namespace win
