// Windows: the class registry, window records, z-order, visibility,
// focus and activation, geometry, DefWindowProc and the system metrics.
//
// Sections: the records; geometry; classes; windows (the API, with
// DefWindowProc and the system metrics); activation and the layer's
// helpers.

#include "core.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <map>

#include "frontend.h"

namespace win {

namespace {

// Runs the life of each window from class lookup through creation, focus and activation to
// destruction, with one table of records indexed by handle. CreateWindow finds a class, takes a
// handle, links the record into its parent's children or the top-level list and sends WM_CREATE; a
// class procedure passes what it does not handle to DefWindowProc. Child rectangles are relative
// to the parent's client area, so screen positions come from climbing the parents. The focus,
// active and capture handles are shared state that FreeWindow clears when their window goes. A
// message handler can destroy windows, so several functions look a handle up again after
// SendMessage.
std::vector<std::unique_ptr<Wnd>> g_windows(1);  // index = handle; slot 0 is never used
// FreeWindow appends and NewHandle takes from the front, so a handle just freed is reused only
// after those freed before it.
std::deque<HWND> g_freeHandles;
// The front is the top of the z-order. Children lists are in the same order, but a new top-level
// window goes to the front and a new child to the back.
std::vector<HWND> g_top;
// Held by pointer so that a record keeps its address as the list grows: Wnd::cls points at it, and
// its WNDCLASS points into its own strings.
std::vector<std::unique_ptr<ClassRec>> g_classes;
HWND g_focus = 0;
HWND g_active = 0;
HWND g_capture = 0;
bool g_controlsRegistered = false;
// ResetForTests leaves this list alone and clears g_controlsRegistered, so the next CreateWindow
// or RegisterClass runs the registrars again.
std::vector<SystemClassRegistrar> g_classTable;

std::string Upper(std::string s) {
    // The cast matters for bytes from 0x80 up: toupper is undefined for a negative char.
    for (char &c : s) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return s;
}

// Class names match without regard to case, so "Static" finds "STATIC". The record returned stays
// owned by g_classes.
ClassRec *FindClass(const char *name) {
    if (!name) return nullptr;
    std::string n = Upper(name);
    for (auto &c : g_classes)
        if (Upper(c->name) == n) return c.get();
    return nullptr;
}

void EnsureSystemClasses() {
    if (g_controlsRegistered) return;
    // Set before the registrars run, so that a nested call returns at once instead of starting the
    // list again.
    g_controlsRegistered = true;
    for (SystemClassRegistrar r : g_classTable) r();
    RegisterDialogClasses();
}

}  // namespace

// Call this before the first CreateWindow or RegisterClass: once EnsureSystemClasses has run, a
// registrar added later is not called until ResetForTests clears the flag. Adding the same one
// twice has no effect.
void AddSystemClasses(SystemClassRegistrar registrar) {
    if (std::find(g_classTable.begin(), g_classTable.end(), registrar) == g_classTable.end())
        g_classTable.push_back(registrar);
}

namespace {

// ------------------------------------------------------------- the records

HWND NewHandle() {
    if (!g_freeHandles.empty()) {
        HWND h = g_freeHandles.front();
        g_freeHandles.pop_front();
        return h;
    }
    // The table stops at 0x10000 slots, so the highest handle is 0xFFFF. 0 is the failure result
    // and is never a valid handle.
    if (g_windows.size() > 0xFFFF) return 0;
    // The new slot is empty, so W gives null for the handle until CreateWindow stores the record.
    g_windows.emplace_back();
    return static_cast<HWND>(g_windows.size() - 1);
}

// The parent must still have its record here; DestroyTree keeps to this by freeing the children
// before their parent.
std::vector<HWND> &SiblingsOf(Wnd &w) {
    if (w.parent) return W(w.parent)->children;
    return g_top;
}

void Remove(std::vector<HWND> &v, HWND h) {
    v.erase(std::remove(v.begin(), v.end(), h), v.end());
}

// Top-level windows owned (directly or not) by h.
bool OwnedBy(HWND h, HWND owner) {
    // Follows owners, not parents, and compares only owners, so a window does not count as owned
    // by itself.
    for (Wnd *w = W(h); w && w->owner; w = W(w->owner))
        if (w->owner == owner) return true;
    return false;
}

// Brings h to the top of the top-level z-order, keeping the windows it owns
// above it, as owned windows always stand above their owner.
void BringToTop(HWND h) {
    // Example: from top to bottom A, D1, B, M, D2, where M owns D1 and D2. Taking M out leaves A,
    // D1, B, D2; D1 and D2 are collected and removed, leaving A, B; M goes in at 0 and the two
    // before it, which gives D1, D2, M, A, B.
    Remove(g_top, h);
    size_t at = 0;
    while (at < g_top.size() && OwnedBy(g_top[at], h)) ++at;
    // Windows owned by h that stand lower go above it too.
    std::vector<HWND> owned;
    for (size_t i = at; i < g_top.size(); ++i)
        if (OwnedBy(g_top[i], h)) owned.push_back(g_top[i]);
    for (HWND o : owned) Remove(g_top, o);
    at = 0;
    while (at < g_top.size() && OwnedBy(g_top[at], h)) ++at;
    g_top.insert(g_top.begin() + static_cast<long>(at), h);
    // The same index is used again, which pushes h down below the windows it owns; they keep their
    // order among themselves.
    g_top.insert(g_top.begin() + static_cast<long>(at), owned.begin(), owned.end());
}

void FreeWindow(HWND h) {
    Wnd *w = W(h);
    if (!w) return;
    // Unlinking reads the record's parent, so it has to come before the reset.
    Remove(SiblingsOf(*w), h);
    if (g_focus == h) g_focus = 0;
    if (g_capture == h) g_capture = 0;
    if (g_active == h) g_active = 0;
    g_windows[h].reset();
    g_freeHandles.push_back(h);
}

void DestroyTree(HWND h) {
    Wnd *w = W(h);
    if (!w || w->destroying) return;
    // Stops a second pass when a WM_DESTROY handler destroys the same window again. From here on
    // IsWindow says FALSE, though the record and W(h) are still there.
    w->destroying = true;
    // Done while the record still has its rectangle, so that the area it covered is repainted.
    InvalidateRectScreen(ScreenRect(h));
    w->visible = false;
    // Owned windows go first.
    std::vector<HWND> owned;
    // Collected first because destroying a window changes g_top. Only direct ownership is tested;
    // windows owned further down go in the recursive calls.
    for (HWND t : g_top)
        if (W(t) && W(t)->owner == h) owned.push_back(t);
    for (HWND o : owned) DestroyTree(o);
    // Sent before the children are destroyed, so the handler can still read its controls.
    SendMessage(h, WM_DESTROY, 0, 0);
    w = W(h);
    if (!w) return;
    // A copy, since FreeWindow takes each child out of w->children during the loop.
    std::vector<HWND> kids = w->children;
    for (HWND c : kids) DestroyTree(c);
    FreeWindow(h);
}

}  // namespace

// A window counts as its own ancestor, which lets callers test for "h or anything inside it" in
// one call. Owners are not followed.
bool IsAncestor(HWND anc, HWND h) {
    for (Wnd *w = W(h); w; w = W(w->parent))
        if (w->h == anc) return true;
    return false;
}

// Null for 0, for a handle past the table and for a freed slot. The pointer survives growth of the
// table but not FreeWindow, so don't keep it across a message that may destroy the window.
Wnd *W(HWND h) {
    if (h == 0 || h >= g_windows.size()) return nullptr;
    return g_windows[h].get();
}

std::vector<HWND> &TopLevel() {
    return g_top;
}

// ---------------------------------------------------------------- geometry

HWND TopLevelOf(HWND h) {
    Wnd *w = W(h);
    while (w && w->parent) w = W(w->parent);
    return w ? w->h : 0;
}

bool HasCaption(DWORD style) {
    // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME; testing for any bit would give a
    // caption to a window with only a border.
    return (style & WS_CAPTION) == WS_CAPTION;
}

int FrameWidth(DWORD style) {
    if (style & WS_THICKFRAME) return kThickFrame;
    // In a child's style the low bits are the control's own (ES_AUTOHSCROLL
    // shares DS_MODALFRAME's bit).
    if (!(style & WS_CHILD) && (style & DS_MODALFRAME)) return kDlgFrame;
    // True only for WS_DLGFRAME without WS_BORDER; with both bits the style has a caption and
    // falls through to the plain border.
    if ((style & WS_CAPTION) == WS_DLGFRAME) return kDlgFrame;
    if (style & WS_BORDER) return kBorder;
    return 0;
}

bool HasMenuBar(const Wnd &w) {
    // A child has no menu bar: the menu argument of CreateWindow is its control id.
    return !w.parent && w.menu != 0 && !w.minimized;
}

RECT ScreenRect(HWND h) {
    Wnd *w = W(h);
    if (!w) return RECT{0, 0, 0, 0};
    RECT r = w->rc;
    // ScreenRect and ClientScreen call each other up the parents. A child at 10,20 whose parent's
    // client area starts at 104,130 on the screen comes out at 114,150.
    if (w->parent) {
        RECT pc = ClientScreen(w->parent);
        r.left += pc.left;
        r.right += pc.left;
        r.top += pc.top;
        r.bottom += pc.top;
    }
    return r;
}

RECT ClientScreen(HWND h) {
    Wnd *w = W(h);
    if (!w) return RECT{0, 0, 0, 0};
    RECT r = ScreenRect(h);
    // An icon has no client area: the result is empty, at the lower left corner.
    if (w->minimized) return RECT{r.left, r.bottom, r.left, r.bottom};
    int f = FrameWidth(w->style);
    r.left += f;
    r.right -= f;
    r.top += f;
    r.bottom -= f;
    if (HasCaption(w->style)) r.top += kCaption;
    // The frame is already off both sides, so the rows are counted for the inner width.
    // MenuBarRect works out the same width; the two must agree, or the menu bar and the client
    // area would overlap or leave a gap.
    if (HasMenuBar(*w)) r.top += MenuBarRows(w->menu, std::max(r.right - r.left, 0)) * kMenuBar;
    // A window smaller than its own frame and caption gets an empty client area, not a negative
    // one.
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

RECT CaptionRect(HWND h) {
    Wnd *w = W(h);
    if (!w || !HasCaption(w->style)) return RECT{0, 0, 0, 0};
    RECT r = ScreenRect(h);
    int f = FrameWidth(w->style);
    return RECT{r.left + f, r.top + f, r.right - f, r.top + f + kCaption};
}

RECT MenuBarRect(HWND h) {
    Wnd *w = W(h);
    if (!w || !HasMenuBar(*w)) return RECT{0, 0, 0, 0};
    RECT r = ScreenRect(h);
    int f = FrameWidth(w->style);
    int top = r.top + f + (HasCaption(w->style) ? kCaption : 0);
    int width = std::max(r.right - r.left - 2 * f, 0);
    return RECT{r.left + f, top, r.right - f, top + MenuBarRows(w->menu, width) * kMenuBar};
}

// ------------------------------------------------------------ classes

void RegisterSystemClass(const char *name, WNDPROC proc, PaintProc paint, UINT style) {
    // The first registration of a name stands; a repeated one is ignored.
    if (FindClass(name)) return;
    auto c = std::make_unique<ClassRec>();
    c->name = name;
    c->wc.lpfnWndProc = proc;
    c->wc.style = style;
    c->paint = paint;
    c->system = true;
    g_classes.push_back(std::move(c));
}

}  // namespace win

using namespace win;

BOOL RegisterClass(const WNDCLASS *wc) {
    // Comes first so that the system names are already taken and a program's class of the same
    // name is refused.
    EnsureSystemClasses();
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) return FALSE;
    if (FindClass(wc->lpszClassName)) return FALSE;
    auto c = std::make_unique<ClassRec>();
    c->name = wc->lpszClassName;
    c->wc = *wc;
    if (wc->lpszMenuName) c->menuName = wc->lpszMenuName;
    // The copied WNDCLASS still points at the caller's strings. It is turned to the record's own
    // copies, so the caller's buffers need not outlive the call.
    c->wc.lpszClassName = c->name.c_str();
    c->wc.lpszMenuName = c->menuName.empty() ? nullptr : c->menuName.c_str();
    g_classes.push_back(std::move(c));
    return TRUE;
}

BOOL UnregisterClass(LPCSTR name, HINSTANCE) {
    ClassRec *c = FindClass(name);
    if (!c || c->system) return FALSE;
    // Windows keep a bare pointer to their class, so a class with a living window must stay.
    for (auto &w : g_windows)
        if (w && w->cls == c) return FALSE;  // still in use
    g_classes.erase(
        std::remove_if(g_classes.begin(), g_classes.end(),
                       [c](const std::unique_ptr<ClassRec> &p) { return p.get() == c; }),
        g_classes.end());
    return TRUE;
}

// ------------------------------------------------------------ windows

HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menu, HINSTANCE inst, LPVOID params) {
    EnsureSystemClasses();
    ClassRec *c = FindClass(className);
    if (!c) return 0;
    bool child = (style & WS_CHILD) != 0;
    if (child && !W(parent)) return 0;
    // Taken only after the class and parent checks, so those failures use up no handle.
    HWND h = NewHandle();
    if (!h) return 0;
    auto w = std::make_unique<Wnd>();
    static unsigned long made = 0;
    w->h = h;
    // Numbers windows in order of creation, which handles cannot show because they are reused.
    w->created = ++made;
    w->cls = c;
    w->className = c->name;
    w->proc = c->wc.lpfnWndProc;
    w->paint = c->paint;
    // Whether a window is shown is kept in w->visible. The bit is left out of the stored style,
    // and ShowWindow at the end acts on the caller's flag once WM_CREATE has succeeded.
    w->style = style & ~WS_VISIBLE;
    if (windowName) w->text = windowName;
    w->rc = RECT{x, y, x + std::max(0, width), y + std::max(0, height)};
    w->background = c->wc.hbrBackground;
    if (child) {
        w->parent = parent;
        w->id = menu;
    } else {
        // An owner is always a top-level window: given a control as parent, the window containing
        // it becomes the owner. With parent 0 there is none.
        w->owner = TopLevelOf(parent);
        // A menu passed by the caller wins over the one named by the class.
        if (menu) {
            w->menu = menu;
        } else if (!c->menuName.empty()) {
            if (const res::Menu *m = res::FindMenu(c->menuName)) w->menu = MenuFromResource(*m);
        }
    }
    // The record must be in the table and linked before WM_CREATE, because the handler calls
    // functions that look h up.
    g_windows[h] = std::move(w);
    if (child)
        W(parent)->children.push_back(
            h);  // new children go to the bottom: tab order is creation order
    else
        g_top.insert(g_top.begin(), h);

    CREATESTRUCT cs{};
    cs.lpCreateParams = params;
    cs.hInstance = inst;
    cs.hMenu = menu;
    cs.hwndParent = parent;
    cs.x = x;
    cs.y = y;
    cs.cx = width;
    cs.cy = height;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = windowName;
    cs.lpszClass = className;
    // A result of -1 refuses the window. It is then destroyed in the usual way, so its procedure
    // gets WM_DESTROY as well.
    if (SendMessage(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(h);
        return 0;
    }
    // The handler may have destroyed the window and still returned something other than -1.
    if (!W(h)) return 0;
    if (style & WS_VISIBLE) ShowWindow(h, SW_SHOW);
    return h;
}

BOOL DestroyWindow(HWND h) {
    Wnd *w = W(h);
    if (!w) return FALSE;
    // These facts are read before DestroyTree, which frees the record they come from.
    HWND top = TopLevelOf(h);
    bool wasActive = (g_active == h);
    HWND owner = w->owner;
    bool focusInside = g_focus && IsAncestor(h, g_focus);
    DestroyTree(h);
    if (focusInside) g_focus = 0;
    if (top == h && wasActive) {
        g_active = 0;
        HWND next = 0;
        // The activation goes to the owner if it is visible, otherwise to the highest visible
        // top-level window.
        if (W(owner) && W(owner)->visible) next = owner;
        for (HWND t : g_top)
            if (!next && W(t)->visible && !W(t)->destroying) next = t;
        // A window that a modal dialog disabled passes the activation on to
        // that dialog (a compose window closed while a dialog of the main
        // window is open), so that the keys reach something that takes them.
        if (next && !IsWindowEnabled(next)) {
            for (HWND t : g_top) {
                Wnd *tw = W(t);
                if (tw->visible && !tw->destroying && tw->isDialog && tw->owner == next &&
                    IsWindowEnabled(t)) {
                    next = t;
                    break;
                }
            }
        }
        if (next) ActivateWindow(next);
    }
    return TRUE;
}

BOOL ShowWindow(HWND h, int cmd) {
    Wnd *w = W(h);
    if (!w) return FALSE;
    // The result is whether the window was visible before, not whether the call worked.
    bool was = w->visible;
    switch (cmd) {
        case SW_HIDE:
            w->visible = false;
            InvalidateRectScreen(ScreenRect(h));
            // A hidden window must not keep the keys: the focus moves to the parent, or to nothing
            // for a top-level window.
            if (g_focus && IsAncestor(h, g_focus)) SetFocus(w->parent ? w->parent : 0);
            break;
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
            // Goes straight to DefWindowProc, so the window's own procedure does not see this
            // WM_SYSCOMMAND.
            DefWindowProc(h, WM_SYSCOMMAND, SC_MINIMIZE, 0);
            break;
        case SW_SHOWMAXIMIZED:
            DefWindowProc(h, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
            break;
        default:
            w->visible = true;
            InvalidateRectScreen(ScreenRect(h));
            // Only a top-level window that was hidden is activated; showing a visible one again
            // does not raise it.
            if (!w->parent && !was) ActivateWindow(h);
            break;
    }
    return was ? TRUE : FALSE;
}

void UpdateWindow(HWND) {}

BOOL MoveWindow(HWND h, int x, int y, int width, int height, BOOL) {
    Wnd *w = W(h);
    if (!w) return FALSE;
    // Invalidated both before and after the change, so that the area left behind is repainted too.
    InvalidateRectScreen(ScreenRect(h));
    RECT old = w->rc;
    w->rc = RECT{x, y, x + std::max(0, width), y + std::max(0, height)};
    InvalidateRectScreen(ScreenRect(h));
    if (old.left != w->rc.left || old.top != w->rc.top)
        SendMessage(h, WM_MOVE, 0, MAKELPARAM(x, y));
    if (old.right - old.left != width || old.bottom - old.top != height) {
        // WM_SIZE carries the size of the client area, not the outer size passed in.
        RECT c = ClientScreen(h);
        SendMessage(h, WM_SIZE, 0, MAKELPARAM(c.right - c.left, c.bottom - c.top));
    }
    return TRUE;
}

void GetWindowRect(HWND h, LPRECT r) {
    if (r) *r = ScreenRect(h);
}

void GetClientRect(HWND h, LPRECT r) {
    if (!r) return;
    RECT c = ClientScreen(h);
    *r = RECT{0, 0, c.right - c.left, c.bottom - c.top};
}

int MenuBarHeight(HMENU menu, int width) {
    return MenuBarRows(menu, std::max(width, 0)) * kMenuBar;
}

void AdjustWindowRect(LPRECT r, DWORD style, BOOL menu) {
    if (!r) return;
    int f = FrameWidth(style);
    r->left -= f;
    r->right += f;
    r->top -= f;
    r->bottom += f;
    if (HasCaption(style)) r->top -= kCaption;
    // Room for one row only; MenuBarHeight gives the height of a menu that wraps to more rows at a
    // given width.
    if (menu) r->top -= kMenuBar;
}

void SetWindowText(HWND h, LPCSTR s) {
    // Sent as a message, not written to the record, so that a class procedure can act on the
    // change.
    SendMessage(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(s));
}

int GetWindowText(HWND h, LPSTR s, int max) {
    return static_cast<int>(
        SendMessage(h, WM_GETTEXT, static_cast<WPARAM>(max), reinterpret_cast<LPARAM>(s)));
}

int GetWindowTextLength(HWND h) {
    return static_cast<int>(SendMessage(h, WM_GETTEXTLENGTH, 0, 0));
}

BOOL EnableWindow(HWND h, BOOL enable) {
    Wnd *w = W(h);
    if (!w) return FALSE;
    bool wasDisabled = (w->style & WS_DISABLED) != 0;
    if (enable)
        w->style &= ~WS_DISABLED;
    else
        w->style |= WS_DISABLED;
    // Nothing to do when the state stays the same. The ! reduces any nonzero enable to true: 5 for
    // an enabled window gives false == false and returns here without WM_ENABLE.
    if (wasDisabled == !enable) return wasDisabled;
    InvalidateRectScreen(ScreenRect(h));
    SendMessage(h, WM_ENABLE, enable ? TRUE : FALSE, 0);
    if (!enable && g_focus && IsAncestor(h, g_focus)) g_focus = 0;
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND h) {
    Wnd *w = W(h);
    // Looks at the window's own bit only; WindowReallyEnabled also takes its parents into account.
    return w && !(w->style & WS_DISABLED);
}

BOOL IsWindowVisible(HWND h) {
    // Each parent must be shown as well: a visible control in a hidden window is not visible.
    for (Wnd *w = W(h); w; w = W(w->parent))
        if (!w->visible) return FALSE;
    return W(h) ? TRUE : FALSE;
}

BOOL IsWindow(HWND h) {
    return W(h) && !W(h)->destroying;
}

BOOL IsIconic(HWND h) {
    return W(h) && W(h)->minimized;
}

HWND GetFocus() {
    return g_focus;
}

HWND SetFocus(HWND h) {
    HWND old = g_focus;
    if (h == old) return old;
    if (h && !W(h)) return 0;
    if (h) {
        HWND top = TopLevelOf(h);
        // Activation may set the focus to another window of top through a nested SetFocus; the
        // assignment below then has the last word.
        if (top != g_active) ActivateWindow(top);
    }
    // Changed before the messages go out, so a handler that calls GetFocus sees the new window.
    g_focus = h;
    if (old && W(old)) {
        Invalidate(old);
        SendMessage(old, WM_KILLFOCUS, h, 0);
    }
    // The WM_KILLFOCUS handler may have moved the focus on or destroyed h; WM_SETFOCUS goes out
    // only if h still holds it.
    if (h && W(h) && g_focus == h) {
        Invalidate(h);
        Wnd *top = W(TopLevelOf(h));
        // Remembered so that ActivateWindow can return to this control when the window becomes
        // active again.
        if (top) top->lastFocus = h;
        SendMessage(h, WM_SETFOCUS, old, 0);
    }
    return old;
}

HWND GetActiveWindow() {
    return g_active;
}
HWND SetActiveWindow(HWND h) {
    HWND old = g_active;
    ActivateWindow(TopLevelOf(h));
    return old;
}

HWND GetParent(HWND h) {
    Wnd *w = W(h);
    if (!w) return 0;
    // For a top-level window this is its owner, so a dialog gets the window it belongs to.
    return w->parent ? w->parent : w->owner;
}

int GetDlgCtrlID(HWND h) {
    Wnd *w = W(h);
    return w ? w->id : 0;
}

LONG GetWindowLong(HWND h, int index) {
    Wnd *w = W(h);
    return w && index == GWL_STYLE ? static_cast<LONG>(w->style) : 0;
}

LONG SetWindowLong(HWND h, int index, LONG value) {
    Wnd *w = W(h);
    if (!w || index != GWL_STYLE) return 0;
    LONG old = static_cast<LONG>(w->style);
    w->style = static_cast<DWORD>(value);
    Invalidate(h);
    return old;
}

int GetClassName(HWND h, LPSTR buf, int max) {
    Wnd *w = W(h);
    if (!w || !buf || max <= 0) return 0;
    // max counts the closing zero: with max 5, "STATIC" is copied as "STAT" and 4 is returned.
    int n = std::min(static_cast<int>(w->className.size()), max - 1);
    memcpy(buf, w->className.data(), static_cast<size_t>(n));
    buf[n] = 0;
    return n;
}

void InvalidateRect(HWND h, const RECT *, BOOL) {
    // The rectangle is ignored and the whole window is repainted.
    Invalidate(h);
}

HWND SetCapture(HWND h) {
    HWND old = g_capture;
    g_capture = h;
    return old;
}
void ReleaseCapture() {
    g_capture = 0;
}
HWND GetCapture() {
    return g_capture;
}

void ScreenToClient(HWND h, POINT *p) {
    // For an unknown handle the rectangle is at 0,0, so the point keeps its screen coordinates.
    RECT c = ClientScreen(h);
    p->x -= c.left;
    p->y -= c.top;
}

void ClientToScreen(HWND h, POINT *p) {
    RECT c = ClientScreen(h);
    p->x += c.left;
    p->y += c.top;
}

HWND GetWindow(HWND h, UINT cmd) {
    Wnd *w = W(h);
    if (!w) return 0;
    if (cmd == GW_CHILD) return w->children.empty() ? 0 : w->children.front();
    if (cmd == GW_OWNER) return w->owner;
    std::vector<HWND> &sib = w->parent ? W(w->parent)->children : g_top;
    auto it = std::find(sib.begin(), sib.end(), h);
    switch (cmd) {
        case GW_HWNDFIRST:
            return sib.front();
        case GW_HWNDLAST:
            return sib.back();
        // The front is the top, so "next" means one lower in the z-order.
        case GW_HWNDNEXT:
            return (it == sib.end() || it + 1 == sib.end()) ? 0 : *(it + 1);
        case GW_HWNDPREV:
            return (it == sib.begin() || it == sib.end()) ? 0 : *(it - 1);
    }
    return 0;
}

HWND GetTopWindow(HWND h) {
    if (!h) return g_top.empty() ? 0 : g_top.front();
    return GetWindow(h, GW_CHILD);
}

namespace {

// The system menu's commands (WM_SYSCOMMAND) as DefWindowProc carries them
// out: close, minimise to an icon at the screen's foot, maximise to the
// screen (or the parent's client area), move or size by keys, restore.
void SystemCommand(HWND h, Wnd &w, WPARAM wp) {
    // The low four bits are not part of the command: 0xF012 is handled as 0xF010, SC_MOVE.
    switch (wp & 0xFFF0) {
        case SC_CLOSE:
            if (w.style & WS_SYSMENU) SendMessage(h, WM_CLOSE, 0, 0);
            return;
        case SC_MINIMIZE:
            if (!w.minimized && (w.style & WS_MINIMIZEBOX)) {
                InvalidateRectScreen(ScreenRect(h));
                // When the window is maximized, rc is the full-screen rectangle, so the older
                // normal one is kept for SC_RESTORE.
                if (!w.maximized) w.normal = w.rc;
                w.minimized = true;
                w.maximized = false;
                int sh = GetSystemMetrics(SM_CYSCREEN);
                int n = 0;
                for (HWND t : g_top)
                    if (t != h && W(t)->minimized) ++n;
                // Each icon takes 80 columns. With two other minimized windows on a 480-high
                // screen x is 168 and the icon covers 168 to 240 across and 424 to 472 down. rc is
                // set directly, so no WM_MOVE or WM_SIZE is sent.
                int x = 8 + n * 80;
                w.rc = RECT{x, sh - 56, x + 72, sh - 8};
                InvalidateRectScreen(ScreenRect(h));
            }
            return;
        case SC_MAXIMIZE:
            if (!(w.style & WS_MAXIMIZEBOX)) return;
            InvalidateRectScreen(ScreenRect(h));
            // Skipped while minimized as well, because rc is then the icon's place.
            if (!w.minimized && !w.maximized) w.normal = w.rc;
            w.minimized = false;
            w.maximized = true;
            {
                int f = FrameWidth(w.style);
                // The frame is pushed just past the edges. With a frame of 4 on a 640 by 480
                // screen, r runs from -4,-4 to 644,484 and the part inside the frame fills the
                // screen.
                RECT r{-f, -f, GetSystemMetrics(SM_CXSCREEN) + f,
                       GetSystemMetrics(SM_CYSCREEN) + f};
                if (w.parent) {
                    RECT pc = ClientScreen(w.parent);
                    // A child's rectangle is relative to the parent's client area, so its origin
                    // is again -f and not pc's corner.
                    r = RECT{-f, -f, pc.right - pc.left + f, pc.bottom - pc.top + f};
                }
                MoveWindow(h, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
            }
            return;
        case SC_MOVE:
            if (!w.maximized) KeyboardTrack(h, false);
            return;
        case SC_SIZE:
            if (!w.maximized && !w.minimized && (w.style & WS_THICKFRAME)) KeyboardTrack(h, true);
            return;
        case SC_RESTORE:
            // w.normal is meaningful only if one of these states stored it.
            if (w.minimized || w.maximized) {
                InvalidateRectScreen(ScreenRect(h));
                w.minimized = false;
                w.maximized = false;
                MoveWindow(h, w.normal.left, w.normal.top, w.normal.right - w.normal.left,
                           w.normal.bottom - w.normal.top, TRUE);
            }
            return;
    }
}

}  // namespace

LRESULT DefWindowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    Wnd *w = W(h);
    if (!w) return 0;
    switch (msg) {
        case WM_SETTEXT: {
            const char *s = reinterpret_cast<const char *>(lp);
            // Null text counts as empty, since a std::string must not be assigned a null pointer.
            w->text = s ? s : "";
            Invalidate(h);
            return TRUE;
        }
        case WM_GETTEXT: {
            char *buf = reinterpret_cast<char *>(lp);
            if (!buf || wp == 0) return 0;
            // wp is the buffer size with the closing zero. The test for 0 above is needed because
            // the unsigned subtraction would wrap round.
            size_t n = std::min(w->text.size(), static_cast<size_t>(wp) - 1);
            memcpy(buf, w->text.data(), n);
            buf[n] = 0;
            return static_cast<LRESULT>(n);
        }
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(w->text.size());
        case WM_CLOSE:
            // Closing destroys unless a class procedure handles WM_CLOSE itself and does not pass
            // it on.
            DestroyWindow(h);
            return 0;
        case WM_SYSKEYDOWN:
            if (wp == VK_F4) {
                // Alt+F4 arrives at the window with the focus, often a control, but closes the
                // top-level window around it.
                HWND top = TopLevelOf(h);
                if (W(top) && (W(top)->style & WS_SYSMENU))
                    SendMessage(top, WM_SYSCOMMAND, SC_CLOSE, 0);
            }
            return 0;
        case WM_SYSCOMMAND:
            SystemCommand(h, *w, wp);
            return 0;
    }
    return 0;
}

int GetSystemMetrics(int index) {
    FrontEnd *fe = GetFrontEnd();
    switch (index) {
        case SM_CXSCREEN:
            // Without a front end the screen counts as 640 by 480, so layout code still gets
            // usable numbers.
            return fe ? fe->ScreenWidth() : 640;
        case SM_CYSCREEN:
            return fe ? fe->ScreenHeight() : 480;
        case SM_CXVSCROLL:
        case SM_CYHSCROLL:
            return kScrollBar;
        case SM_CYCAPTION:
            return kCaption;
        case SM_CXBORDER:
        case SM_CYBORDER:
            return kBorder;
        case SM_CYMENU:
            return kMenuBar;
        case SM_CXFRAME:
        case SM_CYFRAME:
            return kThickFrame;
    }
    return 0;
}

HICON LoadIcon(HINSTANCE, LPCSTR name) {
    // A value this small is a resource number in place of a pointer, so it must be caught before
    // name is read as a string.
    if (reinterpret_cast<uintptr_t>(name) <= 0xFFFF) return 1;  // a system icon
    return res::FindIcon(name) ? 2 : 0;
}

HCURSOR LoadCursor(HINSTANCE, LPCSTR) {
    return 1;
}

HGDIOBJ GetStockObject(int obj) {
    // Stock objects are numbered from 0, and the 1 added keeps the first from looking like a null
    // handle.
    return static_cast<HGDIOBJ>(obj + 1);
}

HMENU LoadMenu(HINSTANCE, LPCSTR name) {
    const res::Menu *m = res::FindMenu(name ? name : "");
    return m ? MenuFromResource(*m) : 0;
}

HMENU GetMenu(HWND h) {
    Wnd *w = W(h);
    return w ? w->menu : 0;
}

namespace win {

// -------------------------------------- activation and the layer's helpers

void ActivateWindow(HWND h) {
    Wnd *w = W(h);
    if (!w || w->parent) return;
    HWND old = g_active;
    // Before the test below, so that a window already active is still raised above the others.
    BringToTop(h);
    if (old == h) return;
    // Set before the messages and before SetFocus, which would otherwise find top != g_active and
    // call back into this function.
    g_active = h;
    if (W(old)) {
        InvalidateRectScreen(ScreenRect(old));
        SendMessage(old, WM_ACTIVATE, 0, 0);
    }
    InvalidateRectScreen(ScreenRect(h));
    SendMessage(h, WM_ACTIVATE, 1, 0);
    if (!g_focus || TopLevelOf(g_focus) != h) {
        // The remembered control may be gone and its handle given to another window, so it must
        // both exist and lie inside h.
        HWND f = W(w->lastFocus) && IsAncestor(h, w->lastFocus) ? w->lastFocus : h;
        // A window that held no field of its own yet gives the focus to its
        // first field, so that keys reach something that takes them.
        if (f == h && !w->isDialog) {
            std::vector<HWND> fields = ScreenTabStops(h, true);
            if (!fields.empty()) f = fields.front();
        }
        SetFocus(f);
    }
}

HWND ActiveWindow() {
    return g_active;
}

bool WindowReallyEnabled(HWND h) {
    // One disabled parent is enough to disable everything inside it.
    for (Wnd *w = W(h); w; w = W(w->parent))
        if (w->style & WS_DISABLED) return false;
    return W(h) != nullptr;
}

void SetControlData(HWND h, std::unique_ptr<ControlData> data) {
    // Takes ownership: data held before is freed, and for an unknown handle the new data is freed
    // on return.
    if (Wnd *w = W(h)) w->data = std::move(data);
}

ControlData *GetControlDataRaw(HWND h) {
    Wnd *w = W(h);
    return w ? w->data.get() : nullptr;
}

DWORD GetWindowStyle(HWND h) {
    Wnd *w = W(h);
    return w ? w->style : 0;
}

void SetWindowStyle(HWND h, DWORD style) {
    if (Wnd *w = W(h)) {
        w->style = style;
        Invalidate(h);
    }
}

const std::string &WindowTextRef(HWND h) {
    // Static so that the reference returned for an unknown handle stays valid. For a real window
    // it lasts only as long as the record.
    static const std::string empty;
    Wnd *w = W(h);
    return w ? w->text : empty;
}

RECT ClientRectOnScreen(HWND h) {
    return ClientScreen(h);
}

void Invalidate(HWND h) {
    if (W(h)) InvalidateRectScreen(ScreenRect(h));
}

bool IsInDialog(HWND h) {
    Wnd *w = W(h);
    // Starts at the parent, so a dialog is not reported as being inside itself.
    while (w && w->parent) {
        w = W(w->parent);
        if (w && w->isDialog) return true;
    }
    return false;
}

bool HasFocus(HWND h) {
    return h != 0 && g_focus == h;
}

void ResetForTests() {
    // The records are dropped directly, without WM_DESTROY; the resize then brings back the unused
    // slot 0.
    g_windows.clear();
    g_windows.resize(1);
    g_freeHandles.clear();
    g_top.clear();
    g_classes.clear();
    g_focus = g_active = g_capture = 0;
    g_controlsRegistered = false;
    FreeMenus();
    ResetMessagesForTests();
    ResetGlobalMemoryForTests();
}

}  // namespace win
