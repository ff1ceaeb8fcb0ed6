// Keeping the window layout on the screen: a saved layout is brought onto
// the screen it opens on, and at a change of the screen's size the windows
// that stand at their default places take the new defaults.
#include <algorithm>

#include "config/config.h"
#include "state/state.h"

namespace {

// The least sizes a window keeps where the screen has room: the reader's
// and the compose window's buttons and fields stay whole.
constexpr int kLeastWidth = 320, kLeastHeight = 8 * kCharRows;
constexpr int kLeastComposeHeight = 14 * kCharRows;
// A control may reach this far under its window's frame, as the defaults
// do, so that its own frame merges with the window's.
constexpr int kUnderFrame = 3;
// The height of the list's caption bar.
constexpr int kListCaption = 18;

int Fit(int v, int lo, int hi) {
    return std::max(lo, std::min(v, hi));
}

struct Vars {
    int16_t *l, *t, *r, *b;
    LayoutRect Get() const { return {*l, *t, *r, *b}; }
    void Put(const LayoutRect &v) const {
        *l = static_cast<int16_t>(v.x);
        *t = static_cast<int16_t>(v.y);
        *r = static_cast<int16_t>(v.w);
        *b = static_cast<int16_t>(v.h);
    }
};

// A top-level window moved onto a screen of W x H and, as far as it must,
// made smaller; one smaller than the least size grows to it.
LayoutRect OnScreen(LayoutRect r, int W, int H, int leastH) {
    r.w = Fit(r.w, std::min(kLeastWidth, W), W);
    r.h = Fit(r.h, std::min(leastH, H), H);
    r.x = Fit(r.x, 0, W - r.w);
    r.y = Fit(r.y, 0, H - r.h);
    return r;
}

// A control kept inside its window's client area of cw x ch: moved in only
// as far as its least size needs, then cut to what is left.
LayoutRect InClient(LayoutRect r, int cw, int ch) {
    const int right = cw + kUnderFrame, bottom = ch + kUnderFrame;
    const int leastW = std::min(3 * kCharCols, right + kUnderFrame);
    const int leastH = std::min(kCharRows, bottom + kUnderFrame);
    r.x = Fit(r.x, -kUnderFrame, right - leastW);
    r.y = Fit(r.y, -kUnderFrame, bottom - leastH);
    r.w = Fit(r.w, leastW, right - r.x);
    r.h = Fit(r.h, leastH, bottom - r.y);
    return r;
}

// The client area's size of a window of the given outer size and style.
void ClientSize(const LayoutRect &r, DWORD style, BOOL menu, int &cw, int &ch) {
    RECT a{0, 0, 0, 0};
    AdjustWindowRect(&a, style, menu);
    cw = std::max(r.w - (a.right - a.left), 0);
    ch = std::max(r.h - (a.bottom - a.top), 0);
}

const DWORD kPopup = WS_POPUP | WS_CAPTION | WS_THICKFRAME;

// Where a window stands now, as the layout keeps it: a top-level window in
// screen pixels, a control in its parent's client area.
LayoutRect Placement(HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    POINT p{r.left, r.top};
    if (HWND parent = GetParent(h); parent && (GetWindowLong(h, GWL_STYLE) & WS_CHILD))
        ScreenToClient(parent, &p);
    return {p.x, p.y, r.right - r.left, r.bottom - r.top};
}

}  // namespace

void KeepLayoutOnScreen() {
    const int W = GetSystemMetrics(SM_CXSCREEN), H = GetSystemMetrics(SM_CYSCREEN);
    int cw = 0, ch = 0;
    const Vars mn{&MN_left, &MN_top, &MN_right, &MN_bottom};
    mn.Put(OnScreen(mn.Get(), W, H, kLeastHeight));
    ClientSize(mn.Get(), WS_OVERLAPPEDWINDOW, TRUE, cw, ch);
    ch = std::max(ch - MainBarExtra(cw), 0);
    const Vars lb{&LB_left, &LB_top, &LB_right, &LB_bottom};
    lb.Put(InClient(lb.Get(), cw, ch));

    const Vars rd{&RD_left, &RD_top, &RD_right, &RD_bottom};
    rd.Put(OnScreen(rd.Get(), W, H, kLeastHeight));
    ClientSize(rd.Get(), kPopup, FALSE, cw, ch);
    const Vars re{&RE_left, &RE_top, &RE_right, &RE_bottom};
    re.Put(InClient(re.Get(), cw, ch));

    const Vars sd{&SD_left, &SD_top, &SD_right, &SD_bottom};
    sd.Put(OnScreen(sd.Get(), W, H, kLeastComposeHeight));
    ClientSize(sd.Get(), kPopup, FALSE, cw, ch);
    for (const Vars &v : {Vars{&SE_left, &SE_top, &SE_right, &SE_bottom},
                          Vars{&ST_left, &ST_top, &ST_right, &ST_bottom},
                          Vars{&SC_left, &SC_top, &SC_right, &SC_bottom},
                          Vars{&SS_left, &SS_top, &SS_right, &SS_bottom}})
        v.Put(InClient(v.Get(), cw, ch));
}

void FitListToReader(bool readerOpen) {
    if (!hListBox || !IsWindow(hListBox)) return;
    const LayoutRect full{LB_left, LB_top, LB_right, LB_bottom};
    const LayoutRect now = Placement(hListBox);
    LayoutRect above = full;
    if (IsRead && IsWindow(hRd)) {
        RECT rd;
        GetWindowRect(hRd, &rd);
        POINT top{full.x, full.y};
        ClientToScreen(hWnd, &top);
        // The reader covers the list's lower part across its width: the
        // list's caption, which says nothing while a message is read, goes
        // under the menu bar, so that one more line of the list shows, and
        // its bottom frame under the reader's caption.
        if (rd.top >= top.y + kUnderFrame + kCharRows && rd.top < top.y + full.h &&
            rd.left <= top.x && rd.right >= top.x + full.w) {
            above.y = full.y - kListCaption;
            above.h = rd.top - top.y + kListCaption + kCharRows;
        }
    }
    const LayoutRect &target = readerOpen ? above : full;
    if (now == target || !(now == full || now == above)) return;
    MoveWindow(hListBox, target.x, target.y, target.w, target.h, TRUE);
    LRESULT sel = SendMessage(hListBox, LB_GETCURSEL, 0, 0);
    if (sel >= 0) SendMessage(hListBox, LB_SETCURSEL, static_cast<WPARAM>(sel), 0);
}

void FollowScreen(int W, int H) {
    FitListToReader(false);
    FitReaderText(false);
    const DefaultRects was = DefaultLayout(ScrWth, ScrHgt);
    const DefaultRects now = DefaultLayout(W, H);
    struct Entry {
        Vars vars;
        LayoutRect DefaultRects::*rect;
        HWND window;
    };
    const Entry entries[] = {
        {{&MN_left, &MN_top, &MN_right, &MN_bottom}, &DefaultRects::mn, hWnd},
        {{&LB_left, &LB_top, &LB_right, &LB_bottom}, &DefaultRects::lb, hListBox},
        {{&RD_left, &RD_top, &RD_right, &RD_bottom}, &DefaultRects::rd, IsRead ? hRd : HWND{0}},
        {{&RE_left, &RE_top, &RE_right, &RE_bottom}, &DefaultRects::re, IsRead ? hRdEdit : HWND{0}},
        {{&SD_left, &SD_top, &SD_right, &SD_bottom}, &DefaultRects::sd, IsSend ? hSend : HWND{0}},
        {{&SE_left, &SE_top, &SE_right, &SE_bottom},
         &DefaultRects::se,
         IsSend ? hSndEdit : HWND{0}},
        {{&ST_left, &ST_top, &ST_right, &ST_bottom}, &DefaultRects::st, IsSend ? hSndTo : HWND{0}},
        {{&SC_left, &SC_top, &SC_right, &SC_bottom}, &DefaultRects::sc, IsSend ? hSndCC : HWND{0}},
        {{&SS_left, &SS_top, &SS_right, &SS_bottom}, &DefaultRects::ss, IsSend ? hSndSub : HWND{0}},
    };
    // The rectangles first, so that a window that opens later opens at the
    // new default; then the windows that stand where the old default put
    // them. A window the user moved or sized keeps its place (the layer
    // keeps it on the screen).
    for (const Entry &e : entries) {
        const LayoutRect old = was.*e.rect, fresh = now.*e.rect;
        const bool atDefault = e.window && IsWindow(e.window) && Placement(e.window) == old;
        if (e.vars.Get() == old) e.vars.Put(fresh);
        if (atDefault) MoveWindow(e.window, fresh.x, fresh.y, fresh.w, fresh.h, TRUE);
    }
    ScrWth = static_cast<int16_t>(std::min(W, 32767));
    ScrHgt = static_cast<int16_t>(std::min(H, 32767));
    FitListToReader(IsRead != 0);
    FitReaderText(true);
}

void FollowMainWindow() {
    // The window's size before; until it first changes, the one the
    // layout placed it at.
    static LayoutRect last{0, 0, 0, 0};
    if (!hWnd || !IsWindow(hWnd) || IsIconic(hWnd)) return;
    const LayoutRect now = Placement(hWnd);
    const LayoutRect was = last.w ? last : LayoutRect{MN_left, MN_top, MN_right, MN_bottom};
    last = now;
    if (!hListBox || !IsWindow(hListBox) || was == now) return;
    // The defaults of a screen the window fills, moved to where it stands.
    auto defaults = [](const LayoutRect &r) {
        DefaultRects d = DefaultLayout(r.w, r.h);
        d.rd.x += r.x;
        d.rd.y += r.y;
        return d;
    };
    const DefaultRects before = defaults(was), after = defaults(now);
    FitReaderText(false);
    // The list stands at its default, or at its default less the caption
    // while the reader covers it.
    const Vars lb{&LB_left, &LB_top, &LB_right, &LB_bottom};
    const LayoutRect list = Placement(hListBox);
    if (list == before.lb ||
        (list.x == before.lb.x && list.w == before.lb.w && list.y == before.lb.y - kListCaption)) {
        if (lb.Get() == before.lb) lb.Put(after.lb);
        MoveWindow(hListBox, after.lb.x, after.lb.y, after.lb.w, after.lb.h, TRUE);
    }
    const Vars rd{&RD_left, &RD_top, &RD_right, &RD_bottom};
    const Vars re{&RE_left, &RE_top, &RE_right, &RE_bottom};
    const bool readerAt =
        IsRead && IsWindow(hRd) && Placement(hRd) == before.rd && Placement(hRdEdit) == before.re;
    if (rd.Get() == before.rd && re.Get() == before.re) {
        rd.Put(after.rd);
        re.Put(after.re);
    }
    if (readerAt) {
        MoveWindow(hRd, after.rd.x, after.rd.y, after.rd.w, after.rd.h, TRUE);
        MoveWindow(hRdEdit, after.re.x, after.re.y, after.re.w, after.re.h, TRUE);
    }
    FitListToReader(IsRead != 0);
    FitReaderText(true);
}

void FitReaderText(bool forView) {
    if (!IsRead || !IsWindow(hRdEdit)) return;
    RECT c, r;
    GetClientRect(hRd, &c);
    GetWindowRect(hRdEdit, &r);
    POINT p{r.left, r.top};
    ScreenToClient(hRd, &p);
    POINT origin{0, 0};
    ClientToScreen(hRd, &origin);
    const int w = r.right - r.left, h = r.bottom - r.top;
    // A text that runs under the window's bottom frame (as the default
    // layout has it) ends, in the raw view, where its horizontal scroll bar
    // shows above the frame: within the client area, at the last bottom
    // that on a screen of character cells puts the text's frame on the
    // window's frame row and the scroll bar on the row above it. Such a
    // bottom is less than a row above the client area's, wherever the
    // window has been moved since.
    const int under = c.bottom + 3;
    const int onRow = ((origin.y + c.bottom) % kCharRows + kCharRows) % kCharRows;
    const int above = c.bottom - (onRow > 11 ? onRow - 11 : (onRow >= 9 ? 0 : onRow + 5));
    const bool raw = forView && RawView;
    if (raw && p.y + h == under && above - p.y >= 3 * 16)
        MoveWindow(hRdEdit, p.x, p.y, w, above - p.y, TRUE);
    else if (!raw && p.y + h <= c.bottom && p.y + h > c.bottom - kCharRows)
        MoveWindow(hRdEdit, p.x, p.y, w, under - p.y, TRUE);
}
