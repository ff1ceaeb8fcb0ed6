// Menus: menu bars made from the resources, their keyboard and mouse
// handling (Alt with a mnemonic, F10, arrows, Enter, Escape, clicks), and
// their painting. A chosen item reaches its window as WM_COMMAND with the
// item's id, posted, as the platform does once the menu has closed.
//
// Sections: the menu's state and geometry; menus from resources; the
// keyboard; the mouse; painting; the API (check marks).

#include <algorithm>
#include <cctype>

#include "core.h"
#include "frontend.h"

namespace win {

namespace {

// MenuFromResource appends and FreeMenus clears the whole list, so a handle keeps its entry until
// then. Appending may move the entries, so a pointer into one must not be kept across
// MenuFromResource.
std::vector<res::Menu> g_menus;  // index + 1 = handle

struct MenuState {
    HWND owner = 0;
    int bar = -1;
    bool open = false;
    // The pop-ups are dropped down: moving along the bar opens each one it
    // reaches, also past an entry that is a command of its own.
    bool dropped = false;
    int item = -1;
    bool sys = false;  // the owner's system menu, under its caption's left box
} g_state;

// The system menu; its items' ids are WM_SYSCOMMAND codes.
const res::MenuItem &SystemMenu() {
    // Built on the first call and kept for the rest of the run, so the pointer that CurrentBar
    // takes to it stays good.
    static const res::MenuItem menu = [] {
        res::MenuItem m;
        m.popup = true;
        const struct {
            const char *text;
            int id;
        } items[] = {{"&Restore", SC_RESTORE},   {"&Move", SC_MOVE},         {"&Size", SC_SIZE},
                     {"Mi&nimize", SC_MINIMIZE}, {"Ma&ximize", SC_MAXIMIZE}, {"&Close", SC_CLOSE}};
        for (const auto &i : items) {
            res::MenuItem it;
            it.text = i.text;
            it.id = i.id;
            m.items.push_back(it);
        }
        return m;
    }();
    return menu;
}

// The pointer leads into g_menus. It is null for an owner without a menu, and callers test for
// that before they index.
const std::vector<res::MenuItem> *Bar(HWND owner) {
    Wnd *w = W(owner);
    if (!w) return nullptr;
    const res::Menu *m = MenuData(w->menu);
    return m ? &m->items : nullptr;
}

// ------------------------------------------- the menu's state and geometry

// Menu texts are set in the screen's labels' font, measured as its front
// end measures them, so that painting and hit-testing agree.
int TextWidth(std::string_view text) {
    std::string shown = WithoutMnemonics(text);
    FrontEnd *fe = GetFrontEnd();
    return fe ? fe->LabelWidth(shown) : CellsWidth(shown);
}

// An item's text is its label and, after a tab, the key that chooses it
// without the menu ("&Delete\tDel"), shown at the popup's right edge.
std::string_view ItemLabel(const std::string &text) {
    return std::string_view(text).substr(0, text.find('\t'));
}

std::string_view ItemKey(const std::string &text) {
    size_t tab = text.find('\t');
    return tab == std::string::npos ? std::string_view() : std::string_view(text).substr(tab + 1);
}

// The width of a popup's items: the longest label, and where any item
// shows a key, two cells and the longest key.
int PopupTextWidth(const std::vector<res::MenuItem> &items) {
    int label = 0, key = 0;
    for (const auto &it : items) {
        label = std::max(label, TextWidth(ItemLabel(it.text)));
        key = std::max(key, TextWidth(ItemKey(it.text)));
    }
    return key > 0 ? label + 2 * kCharWidth + key : label;
}

// The bar's entries as a bar of the given width lays them out: left to
// right, each its text with a character's room on either side (half of one
// where the bar is too narrow for them all in one row that way); an entry
// that would pass the bar's right edge begins a new row below, as a menu
// bar wraps, so that every entry shows whole. The rectangles are relative
// to the bar's top left corner; the layout is kept until the width or the
// front end changes.
struct BarLayout {
    FrontEnd *fe = nullptr;
    int width = -1;
    int pad = kCharWidth;
    int rows = 1;
    std::vector<RECT> items;
};
std::vector<BarLayout> g_layouts;  // index + 1 = menu handle

const BarLayout &LayOutBar(HMENU menu, int width) {
    static const BarLayout none;
    const res::Menu *m = MenuData(menu);
    if (!m) return none;
    if (g_layouts.size() < g_menus.size()) g_layouts.resize(g_menus.size());
    BarLayout &l = g_layouts[menu - 1];
    FrontEnd *fe = GetFrontEnd();
    if (l.fe == fe && l.width == width && l.items.size() == m->items.size()) return l;
    l = BarLayout{fe, width, kCharWidth, 1, {}};
    std::vector<int> text;
    int total = 0;
    for (const auto &b : m->items) {
        text.push_back(TextWidth(b.text));
        total += text.back() + 2 * kCharWidth;
    }
    if (total > width) l.pad = kCharWidth / 2;
    int x = 0, row = 0;
    for (int t : text) {
        const int w = t + 2 * l.pad;
        if (x > 0 && x + w > width) {
            x = 0;
            ++row;
        }
        l.items.push_back(RECT{x, row * kMenuBar, x + w, (row + 1) * kMenuBar});
        x += w;
    }
    l.rows = row + 1;
    return l;
}

const BarLayout &BarOf(HWND owner) {
    static const BarLayout none;
    Wnd *w = W(owner);
    if (!w) return none;
    RECT bar = MenuBarRect(owner);
    return LayOutBar(w->menu, bar.right - bar.left);
}

int BarPadding(HWND owner) {
    return BarOf(owner).pad;
}

RECT BarItemRect(HWND owner, int i) {
    const BarLayout &l = BarOf(owner);
    if (i < 0 || i >= static_cast<int>(l.items.size())) return RECT{0, 0, 0, 0};
    RECT bar = MenuBarRect(owner);
    RECT r = l.items[static_cast<size_t>(i)];
    return RECT{bar.left + r.left, bar.top + r.top, bar.left + r.right, bar.top + r.bottom};
}

int FloorDiv(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// A pop-up's frame, check marks and items keep to the system font's cells,
// so that on a screen of character cells the frame takes rows and columns
// of its own: the frame's row (or column) is the first cell whose centre
// lies in the pop-up, the items begin in the next row, the check marks in
// the next column and the texts in the one after.
int FirstItemTop(const RECT &popup) {
    return (FloorDiv(popup.top - kCharHeight / 2 + kCharHeight - 1, kCharHeight) + 1) * kCharHeight;
}
int CheckLeft(const RECT &popup) {
    return (FloorDiv(popup.left - kCharWidth / 2 + kCharWidth - 1, kCharWidth) + 1) * kCharWidth;
}

// The pop-up below (or, for a window's menu, below the caption at) left,
// top, for items of the given widest text.
RECT PopupAt(int left, int top, int widest, int count) {
    RECT r{left, top, left, top};
    r.right = CheckLeft(r) + 2 * kCharWidth + widest + kCharWidth;
    r.bottom = FirstItemTop(r) + count * kCharHeight + kCharHeight * 3 / 4;
    return r;
}

RECT PopupRect() {
    if (g_state.sys) {
        RECT cap = CaptionRect(g_state.owner);
        return PopupAt(cap.left, cap.bottom, PopupTextWidth(SystemMenu().items),
                       static_cast<int>(SystemMenu().items.size()));
    }
    const auto *items = Bar(g_state.owner);
    if (!items || g_state.bar < 0 || g_state.bar >= static_cast<int>(items->size()))
        return RECT{0, 0, 0, 0};
    const res::MenuItem &b = (*items)[static_cast<size_t>(g_state.bar)];
    int w = PopupTextWidth(b.items);
    RECT bi = BarItemRect(g_state.owner, g_state.bar);
    return PopupAt(bi.left, bi.bottom, w, static_cast<int>(b.items.size()));
}

char Mnemonic(const std::string &item) {
    std::string_view text = ItemLabel(item);
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '&') {
            if (text[i + 1] == '&') {
                ++i;
                continue;
            }
            return static_cast<char>(toupper(static_cast<unsigned char>(text[i + 1])));
        }
    }
    return 0;
}

// Works from g_state as it stands, so it has to run before a change that moves or closes the
// pop-up, while the old area is still known.
void Invalidate() {
    if (W(g_state.owner)) InvalidateRectScreen(MenuBarRect(g_state.owner));
    InvalidateRectScreen(PopupRect());
}

void End() {
    Invalidate();
    g_state = MenuState{};
}

// The owner and the kind of menu are copied first because End resets g_state. An id of 0 closes
// the menu and posts nothing.
void Choose(int id) {
    HWND owner = g_state.owner;
    bool sys = g_state.sys;
    End();
    if (id) PostMessage(owner, sys ? WM_SYSCOMMAND : WM_COMMAND, static_cast<WPARAM>(id), 0);
}

const res::MenuItem *CurrentBar() {
    if (g_state.sys) return &SystemMenu();
    const auto *items = Bar(g_state.owner);
    if (!items || g_state.bar < 0 || g_state.bar >= static_cast<int>(items->size())) return nullptr;
    return &(*items)[static_cast<size_t>(g_state.bar)];
}

void SelectBar(int i, bool open) {
    Invalidate();
    g_state.bar = i;
    const res::MenuItem *b = CurrentBar();
    g_state.dropped = open;
    g_state.open = open && b && b->popup;
    g_state.item = g_state.open ? 0 : -1;
    Invalidate();
}

}  // namespace

size_t MnemonicAt(std::string_view text) {
    size_t shown = 0;
    for (size_t i = 0; i < text.size(); ++i, ++shown) {
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
            if (text[i] != '&') return shown;
        }
    }
    return std::string_view::npos;
}

std::string WithoutMnemonics(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

// ---------------------------------------------------- menus from resources

HMENU MenuFromResource(const res::Menu &m) {
    g_menus.push_back(m);
    return static_cast<HMENU>(g_menus.size());
}

const res::Menu *MenuData(HMENU h) {
    if (h == 0 || h > g_menus.size()) return nullptr;
    return &g_menus[h - 1];
}

int MenuBarRows(HMENU menu, int width) {
    return LayOutBar(menu, width).rows;
}

namespace {

// Looks at the bar items and one level below them, passing over items that open a pop-up. Where an
// id occurs twice, the first in menu order is found.
res::MenuItem *ItemById(HMENU h, UINT id) {
    if (h == 0 || h > g_menus.size()) return nullptr;
    for (auto &b : g_menus[h - 1].items) {
        if (!b.popup && b.id == static_cast<int>(id)) return &b;
        for (auto &it : b.items)
            if (!it.popup && it.id == static_cast<int>(id)) return &it;
    }
    return nullptr;
}

}  // namespace

void FreeMenus() {
    g_menus.clear();
    g_layouts.clear();
    g_state = MenuState{};
}

// A set owner is not enough: when W gives null for it the menu counts as inactive, even though
// g_state has not been reset.
bool MenuActive() {
    return g_state.owner != 0 && W(g_state.owner) != nullptr;
}

// ------------------------------------------------------------ the keyboard

void SysMenuStart(HWND owner) {
    End();
    Wnd *w = W(owner);
    if (!w || !(w->style & WS_SYSMENU) || !HasCaption(w->style)) return;
    g_state.owner = owner;
    g_state.sys = true;
    g_state.open = true;
    g_state.item = 0;
    Invalidate();
}

void MenuStart(HWND owner, int barIndex, bool openPopup) {
    End();
    const auto *items = Bar(owner);
    if (!items || items->empty()) return;
    // The owner has to be set before SelectBar, which looks up the bar item through it.
    g_state.owner = owner;
    SelectBar(barIndex, openPopup);
}

// Returns whether the letter belonged to the bar; KeyEvent sends the key on to the window when it
// did not. Matches are counted beforehand because a plain item may be chosen at once only if no
// other item has its letter.
bool MenuMnemonic(HWND owner, char letter) {
    const auto *items = Bar(owner);
    if (!items) return false;
    letter = static_cast<char>(toupper(static_cast<unsigned char>(letter)));
    int matches = 0;
    for (const auto &b : *items)
        if (Mnemonic(b.text) == letter) ++matches;
    for (size_t i = 0; i < items->size(); ++i) {
        const res::MenuItem &b = (*items)[i];
        if (Mnemonic(b.text) != letter) continue;
        if (b.popup || matches > 1) {
            // An item whose letter others share is only selected: Enter chooses it.
            MenuStart(owner, static_cast<int>(i), true);
        } else {
            End();
            // Posted directly and not through Choose, since Choose sends to g_state.owner and End
            // has just cleared that.
            PostMessage(owner, WM_COMMAND, static_cast<WPARAM>(b.id), 0);
        }
        return true;
    }
    return false;
}

bool MenuKey(const InputEvent &ev) {
    const auto *items = Bar(g_state.owner);
    if (g_state.sys && (ev.vk == VK_LEFT || ev.vk == VK_RIGHT)) {
        if (items && !items->empty()) {
            HWND owner = g_state.owner;
            MenuStart(owner, ev.vk == VK_RIGHT ? 0 : static_cast<int>(items->size()) - 1, true);
        }
        return true;
    }
    if (!items && !g_state.sys) {
        End();
        return false;
    }
    int n = items ? static_cast<int>(items->size()) : 1;
    const res::MenuItem *b = CurrentBar();
    int count = (b && b->popup) ? static_cast<int>(b->items.size()) : 0;
    switch (ev.vk) {
        case VK_ESCAPE:
            if (g_state.dropped && !g_state.sys) {
                Invalidate();
                g_state.open = false;
                g_state.dropped = false;
                g_state.item = -1;
            } else {
                End();
            }
            return true;
        case VK_MENU:
        case VK_F10:
            End();
            return true;
        case VK_LEFT:
            SelectBar((g_state.bar + n - 1) % n, g_state.dropped);
            return true;
        case VK_RIGHT:
            SelectBar((g_state.bar + 1) % n, g_state.dropped);
            return true;
        case VK_DOWN:
            if (!g_state.open) {
                SelectBar(g_state.bar, true);
            } else if (count) {
                Invalidate();
                g_state.item = (g_state.item + 1) % count;
            }
            return true;
        case VK_UP:
            if (g_state.open && count) {
                Invalidate();
                g_state.item = (g_state.item + count - 1) % count;
            }
            return true;
        case VK_RETURN:
            if (g_state.open && g_state.item >= 0 && g_state.item < count)
                Choose(b->items[static_cast<size_t>(g_state.item)].id);
            else if (b && b->popup)
                SelectBar(g_state.bar, true);
            else if (b)
                Choose(b->id);
            return true;
    }
    char letter = static_cast<char>(toupper(ev.vk));
    if (ev.vk < 0x20 || ev.vk > 0x7E) return true;
    if (ev.alt && !g_state.sys) {
        // Alt with a letter goes to the bar, also while a pop-up is open;
        // where several bar items share the letter, each press takes the next.
        std::vector<int> matches;
        for (int i = 0; i < n; ++i)
            if (Mnemonic((*items)[static_cast<size_t>(i)].text) == letter) matches.push_back(i);
        if (matches.empty()) return true;
        if (matches.size() == 1) {
            MenuMnemonic(g_state.owner, letter);
            return true;
        }
        int next = matches.front();
        for (int m : matches)
            if (m > g_state.bar) {
                next = m;
                break;
            }
        SelectBar(next, true);
        return true;
    }
    if (g_state.open && b) {
        for (const auto &it : b->items) {
            if (Mnemonic(it.text) == letter) {
                Choose(it.id);
                return true;
            }
        }
        return true;
    }
    HWND owner = g_state.owner;
    MenuMnemonic(owner, letter);
    return true;
}

// --------------------------------------------------------------- the mouse

bool MenuMouse(const InputEvent &ev) {
    if (ev.type != EventType::MouseDown && ev.type != EventType::MouseUp &&
        ev.type != EventType::MouseMove)
        return MenuActive();
    // Which window's bar is under the pointer?
    HWND barOwner = 0;
    int barItem = -1;
    for (HWND t : TopLevel()) {
        Wnd *w = W(t);
        if (!w || !w->visible) continue;
        if (PointInRect(ScreenRect(t), ev.x, ev.y)) {
            if (PointInRect(MenuBarRect(t), ev.x, ev.y) && IsWindowEnabled(t)) {
                barOwner = t;
                const auto *items = Bar(t);
                for (int i = 0; items && i < static_cast<int>(items->size()); ++i)
                    if (PointInRect(BarItemRect(t, i), ev.x, ev.y)) barItem = i;
            }
            break;
        }
    }
    if (MenuActive() && g_state.open && PointInRect(PopupRect(), ev.x, ev.y)) {
        RECT pr = PopupRect();
        int i = FloorDiv(ev.y - FirstItemTop(pr), kCharHeight);
        const res::MenuItem *b = CurrentBar();
        if (!b || i < 0 || i >= static_cast<int>(b->items.size())) return true;
        if (ev.type == EventType::MouseMove) {
            if (g_state.item != i) {
                Invalidate();
                g_state.item = i;
            }
        } else if (ev.type == EventType::MouseUp || ev.type == EventType::MouseDown) {
            Choose(b->items[static_cast<size_t>(i)].id);
        }
        return true;
    }
    if (ev.type == EventType::MouseMove) {
        if (MenuActive() && barOwner == g_state.owner && barItem >= 0 && barItem != g_state.bar)
            SelectBar(barItem, g_state.dropped);
        return MenuActive();
    }
    if (ev.type == EventType::MouseUp) return MenuActive();
    // A press.
    if (barOwner && barItem >= 0) {
        ActivateWindow(barOwner);
        const auto *items = Bar(barOwner);
        const res::MenuItem &b = (*items)[static_cast<size_t>(barItem)];
        if (!b.popup) {
            g_state.owner = barOwner;
            Choose(b.id);
        } else if (MenuActive() && g_state.owner == barOwner && g_state.bar == barItem &&
                   g_state.open) {
            End();
        } else {
            MenuStart(barOwner, barItem, true);
        }
        return true;
    }
    if (MenuActive()) {
        End();
        return true;
    }
    return false;
}

bool FindMenuItem(HMENU menu, const std::string &name, int &id) {
    const res::Menu *m = MenuData(menu);
    if (!m) return false;
    for (const auto &b : m->items) {
        if (!b.popup && WithoutMnemonics(b.text) == name) {
            id = b.id;
            return true;
        }
        for (const auto &it : b.items)
            if (WithoutMnemonics(ItemLabel(it.text)) == name) {
                id = it.id;
                return true;
            }
    }
    return false;
}

// ---------------------------------------------------------------- painting

void PaintMenuBar(Painter &p, HWND h) {
    RECT bar = MenuBarRect(h);
    const auto *items = Bar(h);
    p.Fill(bar, Color::Window);
    p.Fill(RECT{bar.left, bar.bottom - 1, bar.right, bar.bottom}, Color::Frame);
    bool enabled = IsWindowEnabled(h);
    for (int i = 0; items && i < static_cast<int>(items->size()); ++i) {
        RECT r = BarItemRect(h, i);
        r.bottom -= 1;
        bool hot = MenuActive() && g_state.owner == h && g_state.bar == i;
        if (hot) p.HighlightBar(r);
        Color fg = hot ? Color::HighlightText : (enabled ? Color::WindowText : Color::GrayText);
        // The text leaves its background alone, so that the line under the bar stays whole.
        const std::string &text = (*items)[static_cast<size_t>(i)].text;
        p.MnemonicLabel(r.left + BarPadding(h), r.top, WithoutMnemonics(text), MnemonicAt(text), fg,
                        fg, r, r);
    }
}

void PaintMenuPopup(Painter &p) {
    if (!MenuActive() || !g_state.open) return;
    const res::MenuItem *b = CurrentBar();
    if (!b) return;
    RECT r = PopupRect();
    p.Fill(r, Color::Window);
    p.FlatFrame(r, Color::Frame);
    for (int i = 0; i < static_cast<int>(b->items.size()); ++i) {
        const int top = FirstItemTop(r) + i * kCharHeight;
        RECT ir{r.left + 1, top, r.right - 1, top + kCharHeight};
        bool hot = g_state.item == i;
        if (hot) p.HighlightBar(ir);
        const res::MenuItem &it = b->items[static_cast<size_t>(i)];
        Color fg = hot ? Color::HighlightText : Color::WindowText;
        Color bg = hot ? Color::Highlight : Color::Window;
        // A checked item's mark stands in the margin before its text.
        if (it.checked) p.Label(CheckLeft(r), ir.top, "\u221A", fg, bg, r, r);
        const std::string_view label = ItemLabel(it.text);
        p.MnemonicLabel(CheckLeft(r) + kCharWidth, ir.top, WithoutMnemonics(label),
                        MnemonicAt(label), fg, bg, r, r);
        std::string_view key = ItemKey(it.text);
        if (!key.empty())
            p.Label(ir.right - kCharWidth - TextWidth(key), ir.top, key, fg, bg, r, r);
    }
}

}  // namespace win

// ----------------------------------------------------------------- the API

DWORD CheckMenuItem(HMENU hmenu, UINT id, UINT check) {
    win::res::MenuItem *it = win::ItemById(hmenu, id);
    if (!it) return static_cast<DWORD>(-1);
    DWORD was = it->checked ? MF_CHECKED : MF_UNCHECKED;
    it->checked = (check & MF_CHECKED) != 0;
    return was;
}

// The unnamed flags are ignored: items are looked up by id, and nothing but the check mark is
// reported.
UINT GetMenuState(HMENU hmenu, UINT id, UINT) {
    const win::res::MenuItem *it = win::ItemById(hmenu, id);
    if (!it) return static_cast<UINT>(-1);
    return it->checked ? MF_CHECKED : MF_UNCHECKED;
}
