// EDIT: a one-line or multi-line text field over a TextModel.
//
// Sections: state and geometry; text coming in (filters and limits); the
// EM_ and text messages; keys and mouse; painting.
//
// A multi-line control without WS_HSCROLL and ES_AUTOHSCROLL wraps its lines
// at its width; the others scroll sideways. The text keeps CR LF line ends;
// a one-line control holds no line ends at all.
#include <algorithm>
#include <cstring>
#include <memory>

#include "common.h"
#include "textmodel.h"

namespace win {

namespace {

// -------------------------------------------------------- state and geometry

struct EditData : ControlData {
    TextModel model;
    bool read_only = false;
    bool in_combo = false;
    size_t limit = 0;        // most bytes the user may bring the text to; 0: none
    size_t top = 0;          // first line shown
    size_t left = 0;         // first column shown
    size_t shown = 0;        // lines the surface showed at the last paint; 0 before it
    bool selecting = false;  // the mouse button is down in the text
    ThumbDrag drag;
};

EditData *Data(HWND hwnd) {
    return GetControlData<EditData>(hwnd);
}

bool MultiLine(DWORD style) {
    return (style & ES_MULTILINE) != 0;
}
bool Wraps(DWORD style) {
    return MultiLine(style) && !(style & (WS_HSCROLL | ES_AUTOHSCROLL));
}

struct Geometry {
    ScrollLayout layout;
    RECT text;       // where the lines go
    size_t rows;     // whole lines that fit, at least 1
    size_t columns;  // whole columns that fit, at least 1
};

Geometry Measure(const RECT &client, DWORD style) {
    Geometry g;
    g.layout = LayoutScrollBars(client, style);
    g.text = g.layout.text;
    int height = g.text.bottom - g.text.top;
    if (!MultiLine(style)) {
        // One line, centred in a taller field.
        g.text.top += std::max(0, (height - kCharHeight) / 2);
        g.text.bottom = std::min<int>(g.text.bottom, g.text.top + kCharHeight);
        height = kCharHeight;
    }
    g.rows = static_cast<size_t>(std::max(1, height / kCharHeight));
    g.columns = static_cast<size_t>(std::max(1, (g.text.right - g.text.left) / kCharWidth));
    return g;
}

// Brings the model's wrapping up to the control's width and style.
Geometry Sync(HWND hwnd, EditData *d) {
    DWORD style = GetWindowStyle(hwnd);
    Geometry g = Measure(ClientArea(hwnd), style);
    if (d->shown > 0) g.rows = std::min(g.rows, d->shown);
    d->model.SetWrapColumns(Wraps(style) ? g.columns : 0);
    return g;
}

long MaxTop(EditData *d, const Geometry &g) {
    return std::max(0L, static_cast<long>(d->model.LineCount()) - static_cast<long>(g.rows));
}

void ClampTop(EditData *d, const Geometry &g) {
    d->top = static_cast<size_t>(std::clamp(static_cast<long>(d->top), 0L, MaxTop(d, g)));
}

// Scrolls so that the caret is in view; sideways by a quarter of the width
// at a time, so that typing at the edge does not scroll at every key.
void ShowCaret(HWND hwnd, EditData *d, const Geometry &g) {
    size_t line = d->model.LineOf(d->model.Caret());
    if (line < d->top) d->top = line;
    if (line >= d->top + g.rows) d->top = line - g.rows + 1;
    if (Wraps(GetWindowStyle(hwnd))) {
        d->left = 0;
        return;
    }
    size_t column = d->model.ColumnOf(d->model.Caret());
    size_t jump = std::max<size_t>(1, g.columns / 4);
    if (column < d->left) d->left = column > jump ? column - jump : 0;
    if (column >= d->left + g.columns) d->left = column - g.columns + jump;
}

// The widest column count the horizontal bar offers: the lines in view and
// the place scrolled to.
long ShownWidth(EditData *d, const Geometry &g) {
    long widest = static_cast<long>(d->left + g.columns);
    size_t end = std::min(d->model.LineCount(), d->top + g.rows);
    for (size_t line = d->top; line < end; ++line) {
        size_t last = d->model.LineStart(line) + d->model.LineLength(line);
        widest = std::max(widest, static_cast<long>(d->model.ColumnOf(last)) + 1);
    }
    return widest;
}

// Scrolls the view, not the caret, by a scroll code of WM_VSCROLL or
// WM_HSCROLL: a line or column, a page less one line, or to either end.
void ScrollView(HWND hwnd, EditData *d, const Geometry &g, bool vertical, int code) {
    long pos = static_cast<long>(vertical ? d->top : d->left);
    long page = static_cast<long>(vertical ? g.rows : g.columns);
    long step = std::max(1L, page - 1);
    long end = MaxTop(d, g);
    if (!vertical) {
        // As far right as the longest line in view needs.
        long widest = 0;
        size_t last = std::min(d->model.LineCount(), d->top + g.rows);
        for (size_t line = d->top; line < last; ++line) {
            size_t at = d->model.LineStart(line) + d->model.LineLength(line);
            widest = std::max(widest, static_cast<long>(d->model.ColumnOf(at)) + 1);
        }
        end = std::max(pos, std::max(0L, widest - page));
    }
    switch (code) {
        case SB_LINEUP:
            --pos;
            break;
        case SB_LINEDOWN:
            ++pos;
            break;
        case SB_PAGEUP:
            pos -= step;
            break;
        case SB_PAGEDOWN:
            pos += step;
            break;
        case SB_TOP:
            pos = 0;
            break;
        case SB_BOTTOM:
            pos = end;
            break;
        default:
            return;
    }
    pos = std::clamp(pos, 0L, end);
    if (vertical)
        d->top = static_cast<size_t>(pos);
    else if (!Wraps(GetWindowStyle(hwnd)))
        d->left = static_cast<size_t>(pos);
    Invalidate(hwnd);
}

// ------------------------------------------- text coming in: filters, limits

// Sets the control's text: a one-line control turns each CR and LF into a
// blank. (A C string brings no NUL bytes.)
void SetControlText(EditData *d, std::string_view text, DWORD style) {
    if (MultiLine(style)) {
        d->model.SetText(text);
        return;
    }
    std::string line(text);
    std::replace_if(
        line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    d->model.SetText(line);
}

// Pasted text: NULs dropped, and in a multi-line control every line end,
// whether CR LF, a lone CR or a lone LF, made CR LF.
std::string Pasted(std::string_view text, DWORD style) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\0') continue;
        if (MultiLine(style) && (c == '\r' || c == '\n')) {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += "\r\n";
            continue;
        }
        out += (c == '\r' || c == '\n') ? ' ' : c;
    }
    return out;
}

// Replaces the selection with text the user typed or pasted, cut to the
// limit; true when the text changed.
bool UserInsert(EditData *d, std::string text) {
    if (d->read_only) return false;
    if (d->limit) {
        size_t kept = d->model.Length() - (d->model.SelEnd() - d->model.SelStart());
        size_t room = d->limit > kept ? d->limit - kept : 0;
        if (text.size() > room) {
            text.resize(room);
            if (!text.empty() && text.back() == '\r') text.pop_back();
        }
        if (text.empty() && !d->model.HasSelection()) return false;
    }
    d->model.ReplaceSelection(text);
    return true;
}

std::string Selected(EditData *d) {
    return d->model.Text().substr(d->model.SelStart(), d->model.SelEnd() - d->model.SelStart());
}

// -------------------------------------------------------- EM_ and text

const char *TextArg(LPARAM lParam) {
    const char *s = reinterpret_cast<const char *>(lParam);
    return s ? s : "";
}

LRESULT EditMessage(HWND hwnd, EditData *d, UINT msg, WPARAM wParam, LPARAM lParam, bool *handled) {
    DWORD style = GetWindowStyle(hwnd);
    Geometry g = Sync(hwnd, d);
    TextModel &m = d->model;
    *handled = true;
    switch (msg) {
        case WM_SETTEXT:
        case EM_TAKETEXT:
            if (auto *text = reinterpret_cast<std::string *>(lParam); msg == WM_SETTEXT || !text)
                SetControlText(d, TextArg(msg == WM_SETTEXT ? lParam : 0), style);
            else if (!MultiLine(style))
                SetControlText(d, *text, style);
            else
                m.TakeText(std::move(text->erase(std::min(text->find('\0'), text->size()))));
            d->top = d->left = 0;
            Invalidate(hwnd);
            return TRUE;
        case WM_GETTEXT: {
            if (wParam == 0 || !lParam) return 0;
            size_t n = std::min<size_t>(m.Length(), wParam - 1);
            char *out = reinterpret_cast<char *>(lParam);
            std::memcpy(out, m.Text().data(), n);
            out[n] = '\0';
            return static_cast<LRESULT>(n);
        }
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(m.Length());
        case EM_GETSEL: {
            DWORD start = static_cast<DWORD>(m.SelStart()), end = static_cast<DWORD>(m.SelEnd());
            if (wParam) *reinterpret_cast<DWORD *>(wParam) = start;
            if (lParam) *reinterpret_cast<DWORD *>(lParam) = end;
            return MAKELONG(std::min<DWORD>(start, 0xFFFF), std::min<DWORD>(end, 0xFFFF));
        }
        case EM_SETSEL: {
            // wParam the start, lParam the end: a start of -1 takes the
            // selection away, an end of -1 (or past the text) is its end.
            long start = IndexArg(wParam);
            long end = static_cast<long>(lParam);
            if (start == -1) {
                m.Select(m.Caret(), m.Caret());
            } else {
                size_t to = (end < 0 || static_cast<size_t>(end) > m.Length())
                                ? m.Length()
                                : static_cast<size_t>(end);
                m.Select(static_cast<size_t>(start), to);
            }
            ShowCaret(hwnd, d, g);
            Invalidate(hwnd);
            return TRUE;
        }
        case EM_REPLACESEL:
            m.ReplaceSelection(Pasted(TextArg(lParam), style));
            ShowCaret(hwnd, d, g);
            Invalidate(hwnd);
            return 0;
        case EM_LIMITTEXT:
            d->limit = wParam;
            return 0;
        case EM_GETLINECOUNT:
            return MultiLine(style) ? static_cast<LRESULT>(m.LineCount()) : 1;
        case EM_LINEINDEX: {
            long line = IndexArg(wParam);
            if (line == -1) line = static_cast<long>(m.LineOf(m.Caret()));
            if (line < 0 || static_cast<size_t>(line) >= m.LineCount()) return -1;
            return static_cast<LRESULT>(m.LineStart(static_cast<size_t>(line)));
        }
        case EM_LINEFROMCHAR: {
            long at = IndexArg(wParam);
            size_t offset = at == -1 ? m.Caret() : std::min<size_t>(at, m.Length());
            return static_cast<LRESULT>(m.LineOf(offset));
        }
        case EM_LINELENGTH: {
            long at = IndexArg(wParam);
            size_t offset = at == -1 ? m.Caret() : std::min<size_t>(at, m.Length());
            return static_cast<LRESULT>(m.LineLength(m.LineOf(offset)));
        }
        case EM_GETLINE: {
            // The buffer's first 16-bit word is the most bytes to copy; no
            // zero byte is added. A one-line control has only line 0.
            size_t line = MultiLine(style) ? wParam : 0;
            char *buffer = reinterpret_cast<char *>(lParam);
            if (!buffer || line >= m.LineCount()) return 0;
            WORD most;
            std::memcpy(&most, buffer, sizeof most);
            std::string_view text = m.LineText(line);
            size_t n = std::min<size_t>(text.size(), most);
            std::memcpy(buffer, text.data(), n);
            return static_cast<LRESULT>(n);
        }
        case EM_SETREADONLY:
            d->read_only = wParam != 0;
            Invalidate(hwnd);
            return TRUE;
        case EM_GETFIRSTVISIBLELINE:
            return static_cast<LRESULT>(std::min<size_t>(d->top, MaxTop(d, g)));
        case EM_GETLINESSHOWN:
            return static_cast<LRESULT>(g.rows);
        case EM_LINESCROLL: {
            // lParam's low word: lines down (negative up); high word: columns.
            long lines = static_cast<int16_t>(LOWORD(lParam));
            long columns = static_cast<int16_t>(HIWORD(lParam));
            d->top = static_cast<size_t>(
                std::clamp(static_cast<long>(d->top) + lines, 0L, MaxTop(d, g)));
            if (!Wraps(style))
                d->left = static_cast<size_t>(std::max(0L, static_cast<long>(d->left) + columns));
            Invalidate(hwnd);
            return TRUE;
        }
        case WM_VSCROLL:
        case WM_HSCROLL:
            ScrollView(hwnd, d, g, msg == WM_VSCROLL, LOWORD(wParam));
            return 0;
    }
    *handled = false;
    return 0;
}

// ------------------------------------------------------------ keys and mouse

using Move = TextModel::Move;

// A key: moves, deletions and the clipboard. Returns true when the text
// changed.
bool OnKey(HWND hwnd, EditData *d, const Geometry &g, int vk) {
    bool shift = KeyHeld(VK_SHIFT), ctrl = KeyHeld(VK_CONTROL);
    DWORD style = GetWindowStyle(hwnd);
    TextModel &m = d->model;
    size_t page = std::max<size_t>(1, g.rows - 1);
    bool changed = false;
    auto move = [&](Move mv) { m.MoveCaret(mv, shift, page); };
    switch (vk) {
        case VK_LEFT:
            move(ctrl ? Move::WordLeft : Move::Left);
            break;
        case VK_RIGHT:
            move(ctrl ? Move::WordRight : Move::Right);
            break;
        case VK_UP:
            move(MultiLine(style) ? Move::Up : Move::Left);
            break;
        case VK_DOWN:
            move(MultiLine(style) ? Move::Down : Move::Right);
            break;
        case VK_PRIOR:
            move(Move::PageUp);
            break;
        case VK_NEXT:
            move(Move::PageDown);
            break;
        case VK_HOME:
            move(ctrl ? Move::TextHome : Move::Home);
            break;
        case VK_END:
            move(ctrl ? Move::TextEnd : Move::End);
            break;
        case VK_DELETE:
            if (d->read_only) break;
            if (shift && m.HasSelection()) Clipboard() = Selected(d);
            changed = m.DeleteForward();
            break;
        case VK_INSERT:
            if (ctrl && m.HasSelection()) Clipboard() = Selected(d);
            if (shift && !ctrl) changed = UserInsert(d, Pasted(Clipboard(), style));
            break;
        default:
            if (!ctrl) return false;
            switch (vk) {
                case 'A':
                    m.Select(0, m.Length());
                    break;
                case 'C':
                    if (m.HasSelection()) Clipboard() = Selected(d);
                    break;
                case 'X':
                    if (m.HasSelection() && !d->read_only) {
                        Clipboard() = Selected(d);
                        changed = UserInsert(d, {});
                    }
                    break;
                case 'V':
                    changed = UserInsert(d, Pasted(Clipboard(), style));
                    break;
                default:
                    return false;
            }
    }
    ShowCaret(hwnd, d, g);
    Invalidate(hwnd);
    return changed;
}

// A typed byte. Returns true when the text changed.
bool OnChar(HWND hwnd, EditData *d, const Geometry &g, unsigned char c) {
    DWORD style = GetWindowStyle(hwnd);
    bool changed = false;
    if (c == 8) {
        changed = !d->read_only && d->model.DeleteBack();
    } else if (c == '\r') {
        bool wants = MultiLine(style) && (!IsInDialog(hwnd) || (style & ES_WANTRETURN));
        if (wants) changed = UserInsert(d, "\r\n");
    } else if (c == '\t') {
        if (MultiLine(style) && !IsInDialog(hwnd)) changed = UserInsert(d, "\t");
    } else if (c >= 0x20 && c != 0x7F) {
        changed = UserInsert(d, std::string(1, static_cast<char>(c)));
    } else {
        return false;  // NUL and the other control characters are dropped
    }
    ShowCaret(hwnd, d, g);
    Invalidate(hwnd);
    return changed;
}

// The offset nearest to a point of the client area, scrolled text included.
size_t OffsetAtPoint(EditData *d, const Geometry &g, int x, int y) {
    long row = (y - g.text.top) / kCharHeight;
    if (y < g.text.top) row = -1;
    long line = static_cast<long>(d->top) + row;
    line = std::clamp(line, 0L, static_cast<long>(d->model.LineCount()) - 1);
    long column = static_cast<long>(d->left) + (x - g.text.left + kCharWidth / 2) / kCharWidth;
    if (x < g.text.left) column = static_cast<long>(d->left) - 1;
    return d->model.OffsetAt(static_cast<size_t>(line), static_cast<size_t>(std::max(0L, column)));
}

// A click on a scroll bar; false when the point is on none.
bool OnScrollBarClick(HWND hwnd, EditData *d, const Geometry &g, int x, int y) {
    const ScrollLayout &l = g.layout;
    for (bool vertical : {true, false}) {
        if (vertical ? !l.vertical : !l.horizontal) continue;
        const RECT &bar = vertical ? l.vbar : l.hbar;
        if (!PointInRect(bar, x, y)) continue;
        ScrollRange range = vertical
                                ? ScrollRange{static_cast<long>(d->top), static_cast<long>(g.rows),
                                              static_cast<long>(d->model.LineCount())}
                                : ScrollRange{static_cast<long>(d->left),
                                              static_cast<long>(g.columns), ShownWidth(d, g)};
        int grab = 0;
        ScrollPart part = HitScrollBar(bar, vertical, range, x, y, &grab);
        if (part == ScrollPart::Thumb) {
            d->drag = ThumbDrag{true, vertical, grab};
            SetCapture(hwnd);
        } else {
            long pos = ScrollPosAfter(part, range);
            (vertical ? d->top : d->left) = static_cast<size_t>(pos);
            Invalidate(hwnd);
        }
        return true;
    }
    return false;
}

void OnThumbDrag(HWND hwnd, EditData *d, const Geometry &g, int x, int y) {
    if (d->drag.vertical) {
        ScrollRange range{static_cast<long>(d->top), static_cast<long>(g.rows),
                          static_cast<long>(d->model.LineCount())};
        d->top =
            static_cast<size_t>(ScrollPosForThumb(g.layout.vbar, true, range, x, y, d->drag.grab));
    } else {
        ScrollRange range{static_cast<long>(d->left), static_cast<long>(g.columns),
                          ShownWidth(d, g)};
        d->left =
            static_cast<size_t>(ScrollPosForThumb(g.layout.hbar, false, range, x, y, d->drag.grab));
    }
    Invalidate(hwnd);
}

void SelectWordAt(EditData *d, size_t offset) {
    const std::string &t = d->model.Text();
    auto word = [&](size_t i) { return !std::isspace(static_cast<unsigned char>(t[i])); };
    size_t from = offset, to = offset;
    while (from > 0 && word(from - 1)) --from;
    while (to < t.size() && word(to)) ++to;
    d->model.Select(from, to);
}

LRESULT EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CREATE) {
        auto d = std::make_unique<EditData>();
        const auto *cs = reinterpret_cast<const CREATESTRUCT *>(lParam);
        DWORD style = GetWindowStyle(hwnd);
        d->read_only = (style & ES_READONLY) != 0;
        d->in_combo = ParentIsComboBox(hwnd);
        if (cs && cs->lpszName) SetControlText(d.get(), cs->lpszName, style);
        SetControlData(hwnd, std::move(d));
        return 0;
    }
    EditData *d = Data(hwnd);
    if (!d) return DefWindowProc(hwnd, msg, wParam, lParam);
    bool handled = false;
    LRESULT result = EditMessage(hwnd, d, msg, wParam, lParam, &handled);
    if (handled) return result;
    Geometry g = Sync(hwnd, d);
    int x = MouseX(lParam), y = MouseY(lParam);
    switch (msg) {
        case WM_GETDLGCODE: {
            LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
            DWORD style = GetWindowStyle(hwnd);
            if (MultiLine(style) && (style & ES_WANTRETURN)) code |= DLGC_WANTALLKEYS;
            return code;
        }
        case WM_KEYDOWN:
            // In a combo box, Up and Down pick from its list.
            if (d->in_combo && (wParam == VK_UP || wParam == VK_DOWN))
                return SendMessage(GetParent(hwnd), WM_KEYDOWN, wParam, lParam);
            if (OnKey(hwnd, d, g, static_cast<int>(wParam))) NotifyParent(hwnd, EN_CHANGE);
            return 0;
        case WM_CHAR:
            if (OnChar(hwnd, d, g, static_cast<unsigned char>(wParam)))
                NotifyParent(hwnd, EN_CHANGE);
            return 0;
        case WM_LBUTTONDOWN:
            SetFocus(hwnd);
            if (OnScrollBarClick(hwnd, d, g, x, y)) return 0;
            d->model.Select(KeyHeld(VK_SHIFT) ? d->model.Anchor() : OffsetAtPoint(d, g, x, y),
                            OffsetAtPoint(d, g, x, y));
            d->selecting = true;
            SetCapture(hwnd);
            Invalidate(hwnd);
            return 0;
        case WM_LBUTTONDBLCLK:
            if (!PointInRect(g.text, x, y)) return 0;
            SelectWordAt(d, OffsetAtPoint(d, g, x, y));
            Invalidate(hwnd);
            return 0;
        case WM_MOUSEMOVE:
            if (d->drag.active) {
                OnThumbDrag(hwnd, d, g, x, y);
            } else if (d->selecting) {
                d->model.Select(d->model.Anchor(), OffsetAtPoint(d, g, x, y));
                ShowCaret(hwnd, d, g);
                Invalidate(hwnd);
            }
            return 0;
        case WM_LBUTTONUP:
            if (d->drag.active || d->selecting) ReleaseCapture();
            d->drag.active = false;
            d->selecting = false;
            return 0;
        case WM_MOUSEWHEEL:
            d->top =
                static_cast<size_t>(std::max(0L, static_cast<long>(d->top) + WheelLines(wParam)));
            ClampTop(d, g);
            Invalidate(hwnd);
            return 0;
        case WM_SIZE:
            d->shown = 0;
            ClampTop(d, Sync(hwnd, d));
            Invalidate(hwnd);
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            Invalidate(hwnd);
            return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// ---------------------------------------------------------------- painting

// One line as shown from column `left`, tabs made blanks, with the columns
// (relative to `left`) that the selection covers.
struct ShownLine {
    std::string text;
    size_t sel_from = 0, sel_to = 0;
};

ShownLine Show(const TextModel &m, size_t line, size_t left, size_t columns, size_t sel_start,
               size_t sel_end) {
    ShownLine out;
    size_t start = m.LineStart(line), end = start + m.LineLength(line);
    const std::string &t = m.Text();
    size_t column = 0;
    size_t limit = left + columns + 1;
    bool sel_open = false;
    for (size_t i = start; i < end && column < limit; i += CharLength(t, i)) {
        size_t next = Advance(t, i, column);
        if (next > left) {
            if (i >= sel_start && i < sel_end) {
                if (!sel_open) out.sel_from = out.text.size();
                sel_open = true;
            } else if (sel_open && out.sel_to == 0) {
                out.sel_to = out.text.size();
            }
            if (t[i] == '\t')
                out.text.append(next - std::max(column, left), ' ');
            else
                out.text.append(t, i, CharLength(t, i));
        }
        column = next;
    }
    if (sel_open && out.sel_to == 0) out.sel_to = out.text.size();
    if (!sel_open) out.sel_from = out.sel_to = 0;
    return out;
}

// A read-only one-line field without a border that does not have the focus
// is a label (templates use them so): its text shows from its top left in
// the labels' font and may run on into the free room to its right.
bool PaintAsLabel(HWND hwnd, EditData *d, Painter &p, const RECT &client) {
    DWORD style = GetWindowStyle(hwnd);
    if (!d->read_only || MultiLine(style) || (style & (WS_BORDER | WS_THICKFRAME)) ||
        HasFocus(hwnd))
        return false;
    p.PushClip(client);
    p.Fill(client, Color::Window);
    std::string_view text = d->model.Text();
    const RECT room = p.LabelsRunOn() ? LabelRoom(hwnd) : client;
    // A label wider than its room goes on in the rows below, as far as the
    // control reaches.
    std::vector<std::string_view> pieces{text};
    if (p.LabelWidth(text) > room.right - client.left)
        pieces = WrapToWidth(p, text, client.right - client.left);
    int y = client.top;
    for (std::string_view piece : pieces) {
        if (y >= client.bottom) break;
        p.Label(client.left, y, piece, Color::WindowText, Color::Window, client, room);
        y += kCharHeight;
    }
    p.PopClip();
    return true;
}

void PaintEdit(HWND hwnd, Painter &p, const RECT &client) {
    EditData *d = Data(hwnd);
    if (!d) return;
    if (PaintAsLabel(hwnd, d, p, client)) return;
    DWORD style = GetWindowStyle(hwnd);
    Geometry g = Measure(client, style);
    d->model.SetWrapColumns(Wraps(style) ? g.columns : 0);
    const TextModel &m = d->model;
    p.PushClip(client);
    // A surface that shows fewer lines than fit in pixels (a terminal,
    // whose frames take whole rows) scrolls by the lines it shows.
    int shown = p.LinesShown(g.text.top, g.text);
    if (shown > 0 && static_cast<size_t>(shown) < g.rows) g.rows = static_cast<size_t>(shown);
    if (shown > 0) d->shown = static_cast<size_t>(shown);
    Color back = Color::Window;
    p.Fill(g.layout.text, back);
    size_t top = std::min<size_t>(d->top, static_cast<size_t>(MaxTop(d, g)));
    bool focused = HasFocus(hwnd);
    bool show_sel = m.HasSelection() && (focused || (style & ES_NOHIDESEL));
    int height = g.text.bottom - g.text.top;
    size_t drawn = static_cast<size_t>((height + kCharHeight - 1) / kCharHeight);
    size_t end = std::min(m.LineCount(), top + std::max<size_t>(drawn, 1));
    for (size_t line = top; line < end; ++line) {
        int y = g.text.top + static_cast<int>(line - top) * kCharHeight;
        ShownLine s = Show(m, line, d->left, g.columns, show_sel ? m.SelStart() : 0,
                           show_sel ? m.SelEnd() : 0);
        DrawTextLine(p, g.text.left, y, s.text, Color::WindowText, back, g.text);
        if (s.sel_to > s.sel_from)
            DrawTextLine(p,
                         g.text.left + static_cast<int>(Columns(
                                           std::string_view(s.text).substr(0, s.sel_from))) *
                                           kCharWidth,
                         y, std::string_view(s.text).substr(s.sel_from, s.sel_to - s.sel_from),
                         Color::HighlightText, Color::Highlight, g.text);
    }
    if (focused) {
        size_t line = m.LineOf(m.Caret());
        size_t column = m.ColumnOf(m.Caret());
        if (line >= top && line < top + g.rows && column >= d->left &&
            column <= d->left + g.columns)
            p.Caret(g.text.left + static_cast<int>(column - d->left) * kCharWidth,
                    g.text.top + static_cast<int>(line - top) * kCharHeight, kCharHeight);
    }
    if (g.layout.vertical)
        p.ScrollBar(g.layout.vbar, true, static_cast<long>(top), static_cast<long>(g.rows),
                    static_cast<long>(m.LineCount()));
    if (g.layout.horizontal)
        p.ScrollBar(g.layout.hbar, false, static_cast<long>(d->left), static_cast<long>(g.columns),
                    ShownWidth(d, g));
    p.PopClip();
}

}  // namespace

void RegisterEdit() {
    RegisterSystemClass("EDIT", EditProc, PaintEdit, CS_DBLCLKS);
}

}  // namespace win
