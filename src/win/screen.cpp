// Painting the screen: every visible window from the bottom of the z-order
// up, each with its frame, caption, menu bar and client area, children over
// their parent, the open menu over everything; and the record of what
// changed since the front end last showed the screen.

#include <algorithm>

#include "core.h"
#include "frontend.h"

namespace win {

namespace {

// Paints the desktop and its windows back to front and keeps track of the area that needs showing
// again. PaintScreen walks the top-level list and PaintWindow recurses into children, each level
// narrowing the clip to its parent's visible client area. The dirty state is separate: the
// Invalidate functions widen it, DirtyRect reports it and ClearDirty resets it. g_all is set only
// together with g_dirty, and both start true, so the first report is the whole screen.
bool g_dirty = true;
RECT g_dirtyRect{0, 0, 0, 0};
bool g_all = true;

bool Empty(const RECT &r) {
    return r.right <= r.left || r.bottom <= r.top;
}

// Rectangles that do not meet give an inverted result, not a zero one, so callers test it with
// Empty.
RECT Intersect(const RECT &a, const RECT &b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

Color Brush(HBRUSH b) {
    switch (b) {
        case LTGRAY_BRUSH + 1:
            return Color::ButtonFace;
        case GRAY_BRUSH + 1:
            return Color::ButtonShadow;
        case BLACK_BRUSH + 1:
            return Color::Frame;
        default:
            return Color::Window;
    }
}

bool IsActiveFrame(HWND h) {
    HWND top = TopLevelOf(h);
    if (top != ActiveWindow()) return false;
    if (top == h) return true;
    // A child with its own caption shows it active while it holds the focus.
    return IsAncestor(h, GetFocus());
}

// Nothing is pushed before the early returns for hidden or fully clipped windows; after that, each
// path must pop what it pushed, or later windows would be clipped wrongly.
void PaintWindow(Painter &p, HWND h, const RECT &clip) {
    Wnd *w = W(h);
    if (!w || !w->visible) return;
    RECT r = ScreenRect(h);
    RECT vis = Intersect(r, clip);
    if (Empty(vis)) return;
    p.PushClip(vis);
    bool active = IsActiveFrame(h);
    if (w->minimized) {
        p.Fill(r, Color::Desktop);
        p.DrawIcon(r.left + (r.right - r.left - 32) / 2, r.top, Icon::Application);
        RECT label{r.left, r.top + 32, r.right, r.bottom};
        p.Fill(label, active ? Color::ActiveCaption : Color::Window);
        // Cuts the label to whole characters: a width of 75 with characters 8 wide would keep 9.
        // The next line centres what is left.
        std::string t = w->text.substr(0, static_cast<size_t>((r.right - r.left) / kCharWidth));
        int tx = r.left + (r.right - r.left - static_cast<int>(t.size()) * kCharWidth) / 2;
        p.Text(tx, label.top, t, active ? Color::CaptionText : Color::WindowText,
               active ? Color::ActiveCaption : Color::Window, label);
        p.PopClip();
        return;
    }
    int f = FrameWidth(w->style);
    if ((w->style & WS_THICKFRAME) || f == kDlgFrame)
        p.ThickFrame(r, f, active);
    else if (f == kBorder)
        p.FlatFrame(r, Color::Frame);
    if (HasCaption(w->style)) {
        // A child window gets no minimize or maximize box, even when its style asks for them.
        bool top = !w->parent;
        p.CaptionBar(CaptionRect(h), w->text, active, (w->style & WS_SYSMENU) != 0,
                     top && (w->style & WS_MINIMIZEBOX), top && (w->style & WS_MAXIMIZEBOX));
    }
    if (HasMenuBar(*w)) PaintMenuBar(p, h);
    RECT c = ClientScreen(h);
    RECT cvis = Intersect(c, vis);
    if (!Empty(cvis)) {
        p.PushClip(cvis);
        if (w->paint)
            w->paint(h, p, c);
        else
            p.Fill(c, Brush(w->background));
        // The lists run from the topmost window down, so painting in reverse lets the upper ones
        // cover the lower.
        for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
            PaintWindow(p, *it, cvis);
        p.PopClip();
    }
    p.PopClip();
}

}  // namespace

void PaintScreen(Painter &p, const RECT &clip) {
    p.PushClip(clip);
    p.Fill(clip, Color::Desktop);
    auto &top = TopLevel();
    for (auto it = top.rbegin(); it != top.rend(); ++it) PaintWindow(p, *it, clip);
    PaintMenuPopup(p);
    p.PopClip();
}

// Keeps one bounding box, not a list: (0,0,10,10) and (90,90,100,100) become (0,0,100,100). Once
// the whole screen is marked, a smaller area adds nothing.
void InvalidateRectScreen(const RECT &r) {
    if (Empty(r)) return;
    if (!g_dirty) {
        g_dirtyRect = r;
    } else if (!g_all) {
        g_dirtyRect =
            RECT{std::min(g_dirtyRect.left, r.left), std::min(g_dirtyRect.top, r.top),
                 std::max(g_dirtyRect.right, r.right), std::max(g_dirtyRect.bottom, r.bottom)};
    }
    g_dirty = true;
}

bool ScreenDirty() {
    return g_dirty;
}

RECT DirtyRect() {
    RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (!g_dirty) return RECT{0, 0, 0, 0};
    if (g_all) return screen;
    // An area wholly off the screen gives an empty or inverted rectangle here, although
    // ScreenDirty is true.
    return Intersect(g_dirtyRect, screen);
}

void ClearDirty() {
    g_dirty = false;
    g_all = false;
    g_dirtyRect = RECT{0, 0, 0, 0};
}

void InvalidateScreen() {
    g_dirty = true;
    g_all = true;
}

}  // namespace win
