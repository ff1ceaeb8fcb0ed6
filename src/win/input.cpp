// Input: the front end's events turned into messages. Hit-testing finds
// the window and the part of it under the mouse; caption dragging and frame
// sizing move windows; the keyboard goes to the menu, to a window being
// moved by keys (KeyboardTrack), to window switching (F6) and the Tab order,
// or to the focus; a new screen size moves windows onto it.
//
// Sections: hit-testing; keys; the mouse and dragging; events; the Tab
// order; the screen's size; the modifier keys.

#include <algorithm>
#include <utility>

#include "core.h"
#include "frontend.h"

namespace win {

namespace {

bool g_shift = false, g_ctrl = false, g_alt = false;

enum Area { kClient, kCaptionArea, kFrame, kMenuBarArea, kMinBox, kMaxBox, kSysBox, kIconic };
enum Edge { kLeft = 1, kRight = 2, kTop = 4, kBottom = 8 };

struct Track {
    HWND h = 0;
    bool size = false;
    RECT startRc{};
} g_track;

struct Drag {
    HWND h = 0;
    bool size = false;
    int edges = 0;
    POINT start{};
    RECT startRc{};
} g_drag;

// -------------------------------------------------------------- hit-testing

}  // namespace

CaptionBoxes PixelCaptionBoxes(const RECT &cap, bool sysmenu, bool minbox, bool maxbox) {
    CaptionBoxes b;
    const int h = cap.bottom - cap.top;
    int right = cap.right;
    if (maxbox) {
        b.max = RECT{right - h, cap.top, right, cap.bottom};
        right -= h;
    }
    if (minbox) b.min = RECT{right - h, cap.top, right, cap.bottom};
    if (sysmenu) b.sys = RECT{cap.left, cap.top, cap.left + h, cap.bottom};
    return b;
}

namespace {

HWND HitWindow(HWND h, int x, int y, Area &area, int &edges) {
    Wnd *w = W(h);
    if (w->minimized) {
        area = kIconic;
        return h;
    }
    RECT r = ScreenRect(h);
    int f = FrameWidth(w->style);
    if ((w->style & WS_THICKFRAME) && !w->maximized) {
        edges = 0;
        int grip = std::max(f, 4);
        if (x < r.left + f) edges |= kLeft;
        if (x >= r.right - f) edges |= kRight;
        if (y < r.top + f) edges |= kTop;
        if (y >= r.bottom - f) edges |= kBottom;
        if (edges) {
            // Near a corner the frame sizes both ways.
            if (edges & (kLeft | kRight)) {
                if (y < r.top + grip * 4) edges |= kTop;
                if (y >= r.bottom - grip * 4) edges |= kBottom;
            }
            if (edges & (kTop | kBottom)) {
                if (x < r.left + grip * 4) edges |= kLeft;
                if (x >= r.right - grip * 4) edges |= kRight;
            }
            area = kFrame;
            return h;
        }
    }
    RECT cap = CaptionRect(h);
    if (PointInRect(cap, x, y)) {
        const bool top = !w->parent;
        const bool minbox = top && (w->style & WS_MINIMIZEBOX);
        const bool maxbox = top && (w->style & WS_MAXIMIZEBOX);
        const bool sysmenu = (w->style & WS_SYSMENU) != 0;
        FrontEnd *fe = GetFrontEnd();
        CaptionBoxes boxes = fe ? fe->CaptionBoxesAt(cap, sysmenu, minbox, maxbox)
                                : PixelCaptionBoxes(cap, sysmenu, minbox, maxbox);
        if (PointInRect(boxes.max, x, y)) {
            area = kMaxBox;
            return h;
        }
        if (PointInRect(boxes.min, x, y)) {
            area = kMinBox;
            return h;
        }
        if (PointInRect(boxes.sys, x, y)) {
            area = kSysBox;
            return h;
        }
        area = kCaptionArea;
        return h;
    }
    if (PointInRect(MenuBarRect(h), x, y)) {
        area = kMenuBarArea;
        return h;
    }
    if (PointInRect(ClientScreen(h), x, y)) {
        for (HWND c : w->children) {
            Wnd *cw = W(c);
            if (cw && cw->visible && PointInRect(ScreenRect(c), x, y))
                return HitWindow(c, x, y, area, edges);
        }
    }
    area = kClient;
    return h;
}

HWND HitTest(int x, int y, Area &area, int &edges) {
    for (HWND t : TopLevel()) {
        Wnd *w = W(t);
        if (w && w->visible && PointInRect(ScreenRect(t), x, y))
            return HitWindow(t, x, y, area, edges);
    }
    return 0;
}

LPARAM ClientPoint(HWND h, int x, int y) {
    RECT c = ClientScreen(h);
    return MAKELPARAM(x - c.left, y - c.top);
}

HWND MainWindow() {
    for (auto it = TopLevel().rbegin(); it != TopLevel().rend(); ++it) {
        Wnd *w = W(*it);
        if (w && !w->owner && !w->isDialog && !w->isMessageBox) return *it;
    }
    return 0;
}

// The enabled window that a disabled one waits for: the modal box or dialog
// it owns, found from the top.
HWND ModalFor(HWND top) {
    for (HWND t : TopLevel()) {
        Wnd *w = W(t);
        if (w && w->visible && w->owner == top && IsWindowEnabled(t)) return ModalFor(t);
    }
    return top;
}

// --------------------------------------------------------------------- keys

// Ctrl+F6 and F6 (Shift for the other way round) go from the active
// window to the next one that can take input, in the order in which the
// windows were made, so that repeated presses visit every one. The z-order
// cannot serve: owned windows always stand above their owner.
void CycleWindows(bool back) {
    std::vector<HWND> cand;
    for (HWND t : TopLevel()) {
        Wnd *w = W(t);
        if (w && w->visible && IsWindowEnabled(t)) cand.push_back(t);
    }
    if (cand.size() < 2) return;
    std::sort(cand.begin(), cand.end(),
              [](HWND a, HWND b) { return W(a)->created < W(b)->created; });
    auto it = std::find(cand.begin(), cand.end(), ActiveWindow());
    size_t i = it == cand.end() ? 0 : static_cast<size_t>(it - cand.begin());
    i = back ? (i + cand.size() - 1) % cand.size() : (i + 1) % cand.size();
    ActivateWindow(cand[i]);
}

bool TrackKey(const InputEvent &ev) {
    Wnd *w = W(g_track.h);
    if (!w) {
        g_track.h = 0;
        return false;
    }
    RECT r = w->rc;
    const int step = kCharWidth;
    switch (ev.vk) {
        case VK_LEFT:
            (g_track.size ? r.right : r.left) -= step;
            if (!g_track.size) r.right -= step;
            break;
        case VK_RIGHT:
            (g_track.size ? r.right : r.left) += step;
            if (!g_track.size) r.right += step;
            break;
        case VK_UP:
            (g_track.size ? r.bottom : r.top) -= step;
            if (!g_track.size) r.bottom -= step;
            break;
        case VK_DOWN:
            (g_track.size ? r.bottom : r.top) += step;
            if (!g_track.size) r.bottom += step;
            break;
        case VK_ESCAPE:
            r = g_track.startRc;
            g_track.h = 0;
            break;
        case VK_RETURN:
            g_track.h = 0;
            return true;
        default:
            return true;
    }
    if (r.right - r.left < 64) r.right = r.left + 64;
    if (r.bottom - r.top < 2 * kCaption) r.bottom = r.top + 2 * kCaption;
    MoveWindow(w->h, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    return true;
}

// Tab and Shift+Tab in a window that is not a dialog move the focus among
// its fields and then its buttons, each in the order they stand on the
// screen, so that every window can be worked with the keyboard alone. A
// control that asks for Tab (DLGC_WANTTAB) keeps it.
bool WindowTab(HWND focus, bool back) {
    HWND top = TopLevelOf(focus);
    Wnd *tw = W(top);
    if (!tw || tw->isDialog) return false;
    HWND child = focus;
    while (W(child) && W(child)->parent && W(child)->parent != top) child = W(child)->parent;
    if (!W(child)) return false;
    if (focus != top && (SendMessage(focus, WM_GETDLGCODE, VK_TAB, 0) & DLGC_WANTTAB)) return false;
    std::vector<HWND> stops = ScreenTabStops(top, false);
    if (stops.empty() || (stops.size() < 2 && focus != top)) return false;
    auto it = std::find(stops.begin(), stops.end(), child);
    size_t i;
    if (it == stops.end()) {
        // The window itself has the focus: Tab goes to its first field.
        if (focus != top) return false;
        i = back ? stops.size() - 1 : 0;
    } else {
        i = static_cast<size_t>(it - stops.begin());
        i = back ? (i + stops.size() - 1) % stops.size() : (i + 1) % stops.size();
    }
    SetFocus(stops[i]);
    return true;
}

void KeyEvent(const InputEvent &ev) {
    if (MenuActive()) {
        MenuKey(ev);
        return;
    }
    if (g_track.h && TrackKey(ev)) return;
    if (ev.vk == VK_F6 && !ev.alt) {
        CycleWindows(ev.shift);
        return;
    }
    HWND target = GetFocus() ? GetFocus() : ActiveWindow();
    if (!target || !WindowReallyEnabled(target)) return;
    HWND top = TopLevelOf(target);
    Wnd *tw = W(top);
    bool hasMenu = tw && tw->menu && IsWindowEnabled(top);
    if (ev.vk == VK_F10 && !ev.shift && !ev.ctrl) {
        if (hasMenu) MenuStart(top, 0, false);
        return;
    }
    if (ev.alt && !ev.ctrl) {
        if (ev.vk == VK_MENU) {
            if (hasMenu) MenuStart(top, 0, false);
            return;
        }
        if (ev.vk == VK_SPACE) {
            SysMenuStart(top);
            return;
        }
        bool letter = (ev.vk >= 'A' && ev.vk <= 'Z') || (ev.vk >= '0' && ev.vk <= '9');
        if (letter && hasMenu && MenuMnemonic(top, static_cast<char>(ev.vk))) return;
        PostMessage(target, WM_SYSKEYDOWN, static_cast<WPARAM>(ev.vk), 1 << 29);
        return;
    }
    if (ev.vk == VK_TAB && !ev.ctrl && WindowTab(target, ev.shift)) return;
    PostMessage(target, WM_KEYDOWN, static_cast<WPARAM>(ev.vk), 1);
}

void CharEvent(const InputEvent &ev) {
    if (MenuActive()) {
        if (ev.bytes.size() == 1) {
            InputEvent k = ev;
            k.type = EventType::Key;
            k.vk = toupper(static_cast<unsigned char>(ev.bytes[0]));
            MenuKey(k);
        }
        return;
    }
    HWND target = GetFocus();
    if (!target || !WindowReallyEnabled(target)) return;
    for (unsigned char b : ev.bytes) PostMessage(target, WM_CHAR, b, 1);
}

// ------------------------------------------------------ the mouse and dragging

bool Focusable(HWND h) {
    Wnd *w = W(h);
    if (!w || !w->cls || !w->cls->system) return false;
    return !(DialogCode(h) & DLGC_STATIC);
}

void StartDrag(HWND h, bool size, int edges, int x, int y) {
    g_drag.h = h;
    g_drag.size = size;
    g_drag.edges = edges;
    g_drag.start = POINT{x, y};
    g_drag.startRc = W(h)->rc;
}

void DragTo(int x, int y) {
    Wnd *w = W(g_drag.h);
    if (!w) {
        g_drag.h = 0;
        return;
    }
    int dx = x - g_drag.start.x, dy = y - g_drag.start.y;
    RECT r = g_drag.startRc;
    if (!g_drag.size) {
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
    } else {
        const int minW = 64, minH = 2 * kCaption;
        if (g_drag.edges & kLeft) r.left = std::min(r.left + dx, r.right - minW);
        if (g_drag.edges & kRight) r.right = std::max(r.right + dx, r.left + minW);
        if (g_drag.edges & kTop) r.top = std::min(r.top + dy, r.bottom - minH);
        if (g_drag.edges & kBottom) r.bottom = std::max(r.bottom + dy, r.top + minH);
    }
    MoveWindow(g_drag.h, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

void MouseEvent(const InputEvent &ev) {
    if (MenuActive() && MenuMouse(ev)) return;
    if (g_drag.h) {
        if (ev.type == EventType::MouseMove || ev.type == EventType::MouseUp) DragTo(ev.x, ev.y);
        if (ev.type == EventType::MouseUp) g_drag.h = 0;
        return;
    }
    HWND cap = GetCapture();
    if (cap && W(cap) && !ev.target) {
        UINT msg = ev.type == EventType::MouseUp     ? WM_LBUTTONUP
                   : ev.type == EventType::MouseDown ? WM_LBUTTONDOWN
                                                     : WM_MOUSEMOVE;
        if (ev.type == EventType::Wheel) return;
        SendMessage(cap, msg, 0, ClientPoint(cap, ev.x, ev.y));
        return;
    }
    Area area = kClient;
    int edges = 0;
    HWND target = ev.target;
    if (!target) target = HitTest(ev.x, ev.y, area, edges);
    if (!target || !W(target)) return;
    HWND top = TopLevelOf(target);

    if (ev.type == EventType::Wheel) {
        HWND to = target;
        if (!WindowReallyEnabled(to)) return;
        SendMessage(to, WM_MOUSEWHEEL, static_cast<WPARAM>(MAKELONG(0, ev.wheel * 120)),
                    MAKELPARAM(ev.x, ev.y));
        return;
    }
    if (ev.type == EventType::MouseMove) {
        if (WindowReallyEnabled(target) && area == kClient)
            SendMessage(target, WM_MOUSEMOVE, 0, ClientPoint(target, ev.x, ev.y));
        return;
    }
    if (ev.type == EventType::MouseUp) {
        if (WindowReallyEnabled(target) && area == kClient)
            SendMessage(target, WM_LBUTTONUP, 0, ClientPoint(target, ev.x, ev.y));
        return;
    }
    // A press.
    if (!IsWindowEnabled(top)) {
        ActivateWindow(ModalFor(top));
        return;
    }
    if (!WindowReallyEnabled(target)) return;
    ActivateWindow(top);
    Wnd *w = W(target);
    switch (area) {
        case kIconic:
            if (ev.clicks >= 2)
                SendMessage(target, WM_SYSCOMMAND, SC_RESTORE, 0);
            else
                StartDrag(target, false, 0, ev.x, ev.y);
            return;
        case kCaptionArea:
            if (ev.clicks >= 2 && (w->style & WS_MAXIMIZEBOX) && !w->parent) {
                SendMessage(target, WM_SYSCOMMAND, w->maximized ? SC_RESTORE : SC_MAXIMIZE, 0);
                return;
            }
            if (w->parent && Focusable(target)) SetFocus(target);
            if (!w->maximized) StartDrag(target, false, 0, ev.x, ev.y);
            return;
        case kFrame:
            StartDrag(target, true, edges, ev.x, ev.y);
            return;
        case kMinBox:
            SendMessage(target, WM_SYSCOMMAND, SC_MINIMIZE, 0);
            return;
        case kMaxBox:
            SendMessage(target, WM_SYSCOMMAND, w->maximized ? SC_RESTORE : SC_MAXIMIZE, 0);
            return;
        case kSysBox:
            if (ev.clicks >= 2)
                SendMessage(target, WM_SYSCOMMAND, SC_CLOSE, 0);
            else
                SysMenuStart(target);
            return;
        case kMenuBarArea:
            MenuMouse(ev);
            return;
        case kClient:
            break;
    }
    if (Focusable(target) && GetFocus() != target) SetFocus(target);
    if (!W(target)) return;
    UINT msg = ev.clicks >= 2 ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
    SendMessage(target, msg, 0, ClientPoint(target, ev.x, ev.y));
}

}  // namespace

// ----------------------------------------------------------------- events

void HandleEvent(const InputEvent &ev) {
    g_shift = ev.shift;
    g_ctrl = ev.ctrl;
    g_alt = ev.alt;
    switch (ev.type) {
        case EventType::Key:
            KeyEvent(ev);
            break;
        case EventType::Char:
            CharEvent(ev);
            break;
        case EventType::MouseDown:
        case EventType::MouseUp:
        case EventType::MouseMove:
        case EventType::Wheel:
            MouseEvent(ev);
            break;
        case EventType::Resize:
            ScreenResized(ev.width, ev.height);
            break;
        case EventType::Close: {
            HWND main = MainWindow();
            if (main && IsWindowEnabled(main))
                SendMessage(main, WM_SYSCOMMAND, SC_CLOSE, 0);
            else if (main)
                SendMessage(ModalFor(main), WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
        }
    }
}

// ------------------------------------------------------------ the Tab order

std::vector<HWND> ScreenTabStops(HWND top, bool fieldsOnly) {
    std::vector<HWND> stops;
    Wnd *tw = W(top);
    if (!tw) return stops;
    for (HWND c : tw->children) {
        Wnd *cw = W(c);
        if (!cw || !cw->visible || (cw->style & WS_DISABLED)) continue;
        if ((cw->style & WS_TABSTOP) || (!fieldsOnly && (DialogCode(c) & DLGC_BUTTON)))
            stops.push_back(c);
    }
    // Top to bottom; controls whose tops lie within half a text line of the
    // first of a row stand in that row, read from left to right.
    std::stable_sort(stops.begin(), stops.end(),
                     [](HWND a, HWND b) { return W(a)->rc.top < W(b)->rc.top; });
    std::vector<std::pair<int, HWND>> rows;
    int rowTop = 0, row = -1;
    for (HWND c : stops) {
        if (row < 0 || W(c)->rc.top >= rowTop + kCharHeight / 2) {
            ++row;
            rowTop = W(c)->rc.top;
        }
        rows.emplace_back(row, c);
    }
    std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) {
        if (a.first != b.first) return a.first < b.first;
        return W(a.second)->rc.left < W(b.second)->rc.left;
    });
    for (size_t i = 0; i < rows.size(); ++i) stops[i] = rows[i].second;
    // The fields come before the buttons, so that Tab goes through what is
    // typed into before it reaches a button that a blank would press.
    std::stable_partition(stops.begin(), stops.end(),
                          [](HWND c) { return !(DialogCode(c) & DLGC_BUTTON); });
    return stops;
}

void KeyboardTrack(HWND h, bool size) {
    if (!W(h)) return;
    g_track.h = h;
    g_track.size = size;
    g_track.startRc = W(h)->rc;
}

// ------------------------------------------------------------ the screen's size

// A child that no longer fits its window's client area is moved in and, as
// far as it must, made smaller, so that it stays whole inside the window.
void FitChildren(HWND h) {
    RECT c;
    GetClientRect(h, &c);
    const int minW = 3 * kCharWidth, minH = kCharHeight;
    for (HWND child : W(h)->children) {
        Wnd *cw = W(child);
        if (!cw || !cw->visible) continue;
        RECT r = cw->rc;
        int w = r.right - r.left, hgt = r.bottom - r.top;
        if (r.right <= c.right && r.bottom <= c.bottom) continue;
        if (r.right > c.right) {
            w = std::max(std::min(w, c.right - std::max(0, r.left)), std::min(w, minW));
            r.left = std::max(0, std::min(r.left, c.right - w));
        }
        if (r.bottom > c.bottom) {
            hgt = std::max(std::min(hgt, c.bottom - std::max(0, r.top)), std::min(hgt, minH));
            r.top = std::max(0, std::min(r.top, c.bottom - hgt));
        }
        MoveWindow(child, r.left, r.top, w, hgt, TRUE);
    }
}

// Every top-level window that no longer stands wholly on the screen is
// moved onto it and, where it is larger, made as small as the screen (not
// below its least size); a maximised one fills the new screen, and the
// icons of minimised ones move to its bottom. Windows that still fit stay.
void ScreenResized(int width, int height) {
    InvalidateScreen();
    const int minW = 64, minH = 2 * win::kCaption;
    for (HWND t : std::vector<HWND>(TopLevel()))
        if (W(t) && !W(t)->destroying)
            SendMessage(t, WM_DISPLAYCHANGE, 0,
                        static_cast<LPARAM>((static_cast<DWORD>(height & 0xFFFF) << 16) |
                                            static_cast<DWORD>(width & 0xFFFF)));
    std::vector<HWND> tops = TopLevel();
    int icons = 0;
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        Wnd *w = W(*it);
        if (!w || w->destroying) continue;
        if (w->minimized) {
            int x = 8 + icons++ * 80;
            w->rc = RECT{x, height - 56, x + 72, height - 8};
            continue;
        }
        if (w->maximized) {
            int f = FrameWidth(w->style);
            MoveWindow(*it, -f, -f, width + 2 * f, height + 2 * f, TRUE);
            FitChildren(*it);
            continue;
        }
        RECT r = w->rc;
        int ww = r.right - r.left, wh = r.bottom - r.top;
        if (r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height) continue;
        ww = std::max(std::min(ww, width), std::min(ww, minW));
        wh = std::max(std::min(wh, height), std::min(wh, minH));
        int x = std::max(0, std::min<int>(r.left, width - ww));
        int y = std::max(0, std::min<int>(r.top, height - wh));
        MoveWindow(*it, x, y, ww, wh, TRUE);
        FitChildren(*it);
    }
}

void ResetInputForTests() {
    g_drag = Drag{};
    g_track = Track{};
    g_shift = g_ctrl = g_alt = false;
}

}  // namespace win

// ------------------------------------------------------- the modifier keys

using namespace win;

int16_t GetKeyState(int vk) {
    bool down =
        (vk == VK_SHIFT && g_shift) || (vk == VK_CONTROL && g_ctrl) || (vk == VK_MENU && g_alt);
    return down ? static_cast<int16_t>(0x8000) : 0;
}
