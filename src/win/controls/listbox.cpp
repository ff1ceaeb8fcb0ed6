// LISTBOX: a column of 16-pixel text lines with one selected line.
//
// Sections: state; the LB_ messages; keys and mouse; painting.
#include <algorithm>
#include <cstring>
#include <memory>

#include "common.h"
#include "listmodel.h"

namespace win {

namespace {

// ------------------------------------------------------------------ state

struct ListBoxData : ControlData {
    ListModel lines;
    // Index into lines, or -1 for no selection. Insertions and deletions adjust it so that it
    // stays on the same line.
    int sel = -1;
    // Index of the first line drawn. Painting writes it back too, after clamping it to the rows it
    // really showed.
    int top = 0;
    int shown = 0;  // lines the surface showed at the last paint; 0 before it
    bool in_combo = false;
    ThumbDrag drag;
    // Null when no line is bold. Painting calls it for each line it draws, with the line's text
    // and length.
    ListEmphasis emphasis = nullptr;  // which lines are drawn bold
};

ListBoxData *Data(HWND hwnd) {
    return GetControlData<ListBoxData>(hwnd);
}

ScrollLayout Layout(HWND hwnd) {
    return LayoutScrollBars(ClientArea(hwnd), GetWindowStyle(hwnd));
}

// Whole lines that fit, as many as the screen showed at the last paint
// when that was fewer; at least one.
int Rows(HWND hwnd) {
    RECT t = Layout(hwnd).text;
    // A text area 100 pixels high holds 100 / 16 = 6 whole lines; if the last paint showed 5, the
    // answer is 5. The floor of one keeps paging and scrolling arithmetic from working with zero
    // rows.
    int rows = std::max(1, static_cast<int>(t.bottom - t.top) / kCharHeight);
    if (ListBoxData *d = GetControlData<ListBoxData>(hwnd); d && d->shown > 0)
        rows = std::min(rows, d->shown);
    return rows;
}

void ClampTop(ListBoxData *d, int rows) {
    d->top = static_cast<int>(ClampScroll(d->top, rows, d->lines.Count()));
}

void ShowLine(ListBoxData *d, int index, int rows) {
    if (index < 0) return;
    if (index < d->top) d->top = index;
    if (index >= d->top + rows) d->top = index - rows + 1;
    ClampTop(d, rows);
}

ScrollRange Range(ListBoxData *d, int rows) {
    return ScrollRange{d->top, rows, d->lines.Count()};
}

bool Notifies(HWND hwnd) {
    return (GetWindowStyle(hwnd) & LBS_NOTIFY) != 0;
}

// A selection the user made: shown, painted, and (with LBS_NOTIFY) told to
// the parent, as the last act.
void UserSelect(HWND hwnd, ListBoxData *d, int index, bool notify_unchanged) {
    // Compared before sel is overwritten below, since the answer decides whether the parent is
    // told.
    bool changed = index != d->sel;
    d->sel = index;
    ShowLine(d, index, Rows(hwnd));
    Invalidate(hwnd);
    // Nothing reads d after this call, so a parent that alters the list while handling the
    // notification does not upset work still in progress. Keep it last, in the callers as well.
    if ((changed || notify_unchanged) && Notifies(hwnd)) NotifyParent(hwnd, LBN_SELCHANGE);
}

// ---------------------------------------------------------- LB_ messages

const char *TextArg(LPARAM lParam) {
    // A null pointer counts as the empty string, so the model is never handed a null text.
    const char *s = reinterpret_cast<const char *>(lParam);
    return s ? s : "";
}

// A line inserted at index moves a selection at or after it down.
void Inserted(ListBoxData *d, int index) {
    // With sel at 3, an insertion at 3 makes it 4 and one at 4 leaves it. No selection stays so,
    // because -1 is below every index that can be inserted at.
    if (d->sel >= index) ++d->sel;
}

LRESULT ListMessage(HWND hwnd, ListBoxData *d, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Taken before the message changes anything. Cases that add or delete must not use it
    // afterwards as the current count.
    int count = d->lines.Count();
    // 0xFFFF, the 16-bit -1, is line 65535 of a list that has it (or may
    // insert it).
    long index = wParam == 0xFFFF && count >= 0xFFFF ? 0xFFFF : IndexArg(wParam);
    bool valid = index >= 0 && index < count;
    switch (msg) {
        case LB_ADDSTRING: {
            int at;
            if (GetWindowStyle(hwnd) & LBS_SORT) {
                at = d->lines.AddSorted(TextArg(lParam));
            } else {
                // The count from before the insertion is the index the new line gets.
                at = count;
                d->lines.Insert(at, TextArg(lParam));
            }
            Inserted(d, at);
            Invalidate(hwnd);
            return at;
        }
        case LB_INSERTSTRING: {
            // -1 asks for the end of the list. An index equal to count is also accepted here,
            // which is why this case does its own range check and does not use valid.
            if (index == -1) index = count;
            if (index < 0 || index > count) return LB_ERR;
            d->lines.Insert(static_cast<int>(index), TextArg(lParam));
            Inserted(d, static_cast<int>(index));
            Invalidate(hwnd);
            return index;
        }
        case LB_INSERTKEY: {
            if (index == -1) index = count;
            if (index < 0 || index > count) return LB_ERR;
            // The key travels in lParam itself, not behind a pointer. As with LB_INSERTSTRING, the
            // caller picks the place and LBS_SORT is not consulted.
            d->lines.InsertKey(static_cast<int>(index), static_cast<ListKey>(lParam));
            Inserted(d, static_cast<int>(index));
            Invalidate(hwnd);
            return index;
        }
        case LB_SETKEYSOURCE:
            d->lines.SetSource(reinterpret_cast<ListKeySource>(lParam));
            return LB_OKAY;
        case LB_REVERSE:
            d->lines.Reverse();
            d->sel = -1;
            d->top = 0;
            Invalidate(hwnd);
            return LB_OKAY;
        case LB_MAPKEYS:
            // MapKeys calls the function for every keyed line without testing it, so null has to
            // be turned away here.
            if (lParam == 0) return LB_ERR;
            d->lines.MapKeys(reinterpret_cast<ListKeyMap>(lParam));
            Invalidate(hwnd);
            return LB_OKAY;
        case LB_SETEMPHASIS:
            d->emphasis = reinterpret_cast<ListEmphasis>(lParam);
            Invalidate(hwnd);
            return LB_OKAY;
        case LB_DELETESTRING:
            if (!valid) return LB_ERR;
            d->lines.Erase(static_cast<int>(index));
            if (d->sel == index)
                d->sel = -1;
            else if (d->sel > index)
                --d->sel;
            // A shorter list may no longer reach down to the old top.
            ClampTop(d, Rows(hwnd));
            Invalidate(hwnd);
            return d->lines.Count();
        case LB_RESETCONTENT:
            d->lines.Clear();
            d->sel = -1;
            d->top = 0;
            Invalidate(hwnd);
            return LB_OKAY;
        case LB_SETCURSEL:
            // The program's own selection: never notified.
            if (index == -1) {
                d->sel = -1;
                Invalidate(hwnd);
                // Clearing the selection answers LB_ERR even though it worked, as Windows list
                // boxes do.
                return LB_ERR;
            }
            if (!valid) return LB_ERR;
            d->sel = static_cast<int>(index);
            ShowLine(d, d->sel, Rows(hwnd));
            Invalidate(hwnd);
            return index;
        case LB_GETCURSEL:
            return d->sel;
        case LB_GETTEXT: {
            if (!valid) return LB_ERR;
            std::string_view line = d->lines.At(static_cast<int>(index));
            char *out = reinterpret_cast<char *>(lParam);
            // The caller's buffer must hold the text and a terminating zero, one byte more than
            // LB_GETTEXTLEN reports. With a null buffer only the length is returned.
            if (out) {
                std::memcpy(out, line.data(), line.size());
                out[line.size()] = '\0';
            }
            return static_cast<LRESULT>(line.size());
        }
        case LB_GETKEY: {
            uint64_t key = 0;
            // Also fails for a line that was put in as text, since it has no key.
            if (!valid || !lParam || !d->lines.KeyAt(static_cast<int>(index), &key)) return LB_ERR;
            *reinterpret_cast<ListKey *>(lParam) = key;
            return LB_OKAY;
        }
        case LB_GETTEXTLEN:
            if (!valid) return LB_ERR;
            return static_cast<LRESULT>(d->lines.At(static_cast<int>(index)).size());
        case LB_GETCOUNT:
            return count;
        case LB_GETTOPINDEX:
            return d->top;
        case LB_GETLINESSHOWN:
            return Rows(hwnd);
        case LB_SETTOPINDEX:
            if (!valid && !(count == 0 && index == 0)) return LB_ERR;
            d->top = static_cast<int>(index);
            ClampTop(d, Rows(hwnd));
            Invalidate(hwnd);
            return LB_OKAY;
        case LB_FINDSTRING: {
            int found = d->lines.FindPrefix(static_cast<int>(index), TextArg(lParam));
            return found < 0 ? LB_ERR : found;
        }
    }
    return 0;
}

// ---------------------------------------------------------- keys and mouse

void OnKey(HWND hwnd, ListBoxData *d, int vk) {
    int count = d->lines.Count();
    // Leaving here keeps count - 1 from being negative, which the clamp below relies on.
    if (count == 0) return;
    int rows = Rows(hwnd);
    int cur = d->sel;
    int next;
    switch (vk) {
        case VK_UP:
            next = cur - 1;
            break;
        case VK_DOWN:
            next = cur + 1;
            break;
        case VK_HOME:
            next = 0;
            break;
        case VK_END:
            next = count - 1;
            break;
        case VK_PRIOR:
            next = cur - (rows - 1);
            break;
        case VK_NEXT:
            next = cur + (rows - 1);
            break;
        default:
            return;
    }
    if (cur < 0 && vk != VK_END) next = 0;  // from no selection: the top line
    next = std::clamp(next, 0, count - 1);
    UserSelect(hwnd, d, next, false);
}

void OnButtonDown(HWND hwnd, ListBoxData *d, int x, int y, bool dblclk) {
    // Inside a combo box the list leaves the focus where it is.
    if (!d->in_combo) SetFocus(hwnd);
    ScrollLayout l = Layout(hwnd);
    int rows = Rows(hwnd);
    if (l.vertical) {
        ScrollRange range = Range(d, rows);
        int grab = 0;
        ScrollPart part = HitScrollBar(l.vbar, true, range, x, y, &grab);
        if (part == ScrollPart::Thumb) {
            // grab is kept for the whole drag so that each mouse move can place the thumb relative
            // to the point where it was taken. Capture brings those moves here even when the
            // pointer leaves the window.
            d->drag = ThumbDrag{true, true, grab};
            SetCapture(hwnd);
            return;
        }
        // A click on the bar that hits none of its parts is still used up here and does not fall
        // through to the lines.
        if (part != ScrollPart::None || PointInRect(l.vbar, x, y)) {
            d->top = static_cast<int>(ScrollPosAfter(part, range));
            Invalidate(hwnd);
            return;
        }
    }
    if (!PointInRect(l.text, x, y)) return;
    int index = d->top + (y - l.text.top) / kCharHeight;
    // The blank space under the last line selects nothing.
    if (index >= d->lines.Count()) return;
    if (!dblclk) {
        UserSelect(hwnd, d, index, true);
        return;
    }
    // A double click counts as one only on the line already selected. If its second press lands on
    // another line, that line is selected as by a single click.
    if (index != d->sel) {
        UserSelect(hwnd, d, index, true);
        return;
    }
    if (Notifies(hwnd)) NotifyParent(hwnd, LBN_DBLCLK);
}

LRESULT ListBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CREATE) {
        auto d = std::make_unique<ListBoxData>();
        d->in_combo = ParentIsComboBox(hwnd);
        SetControlData(hwnd, std::move(d));
        return 0;
    }
    ListBoxData *d = Data(hwnd);
    // Messages that arrive before WM_CREATE has attached the data get default handling.
    if (!d) return DefWindowProc(hwnd, msg, wParam, lParam);
    // Only messages named here reach ListMessage. A new one outside the LB_ADDSTRING to
    // LB_SETTOPINDEX range needs adding to this test as well as a case there.
    if ((msg >= LB_ADDSTRING && msg <= LB_SETTOPINDEX) || msg == LB_INSERTKEY ||
        msg == LB_SETKEYSOURCE || msg == LB_GETLINESSHOWN || msg == LB_REVERSE ||
        msg == LB_MAPKEYS || msg == LB_SETEMPHASIS || msg == LB_GETKEY)
        return ListMessage(hwnd, d, msg, wParam, lParam);
    switch (msg) {
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_KEYDOWN:
            OnKey(hwnd, d, static_cast<int>(wParam));
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            OnButtonDown(hwnd, d, MouseX(lParam), MouseY(lParam), msg == WM_LBUTTONDBLCLK);
            return 0;
        case WM_MOUSEMOVE:
            if (d->drag.active) {
                ScrollLayout l = Layout(hwnd);
                d->top = static_cast<int>(ScrollPosForThumb(l.vbar, true, Range(d, Rows(hwnd)),
                                                            MouseX(lParam), MouseY(lParam),
                                                            d->drag.grab));
                Invalidate(hwnd);
            }
            return 0;
        case WM_LBUTTONUP:
            if (d->drag.active) {
                d->drag.active = false;
                ReleaseCapture();
            }
            return 0;
        case WM_MOUSEWHEEL:
            // The sum may run past either end of the list; the clamp on the next line brings it
            // back.
            d->top += static_cast<int>(WheelLines(wParam));
            ClampTop(d, Rows(hwnd));
            Invalidate(hwnd);
            return 0;
        case WM_SIZE:
            // The count from the last paint belongs to the old size. With 0, Rows goes by pixel
            // height alone until the next paint.
            d->shown = 0;
            ClampTop(d, Rows(hwnd));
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

void PaintListBox(HWND hwnd, Painter &p, const RECT &client) {
    ListBoxData *d = Data(hwnd);
    if (!d) return;
    p.PushClip(client);
    ScrollLayout l = LayoutScrollBars(client, GetWindowStyle(hwnd));
    p.Fill(l.text, Color::Window);
    int height = l.text.bottom - l.text.top;
    int rows = std::max(1, height / kCharHeight);
    // A surface that shows fewer lines than fit in pixels (a terminal, whose
    // frames take whole rows) keeps the selection and the last line in view.
    int shown = p.LinesShown(l.text.top, l.text);
    if (shown > 0 && shown < rows) {
        if (d->sel >= d->top + shown && d->sel < d->top + rows) d->top = d->sel - shown + 1;
        rows = shown;
    }
    if (shown > 0) d->shown = shown;
    d->top = static_cast<int>(ClampScroll(d->top, rows, d->lines.Count()));
    int top = d->top;
    // A partly visible line at the bottom is drawn too.
    int end = std::min(d->lines.Count(), top + (height + kCharHeight - 1) / kCharHeight);
    // The end is rounded up from the pixel height: 100 pixels hold 6 whole lines, but (100 + 15) /
    // 16 = 7 are drawn, the last cut off at the bottom of the text area.
    for (int i = top; i < end; ++i) {
        int y = l.text.top + (i - top) * kCharHeight;
        RECT line{l.text.left, y, l.text.right, std::min<int>(y + kCharHeight, l.text.bottom)};
        // The view lasts only until the list changes, so the emphasis function must not alter this
        // list.
        std::string_view text = d->lines.At(i);
        const bool bold = d->emphasis && d->emphasis(text.data(), text.size());
        if (i == d->sel) {
            p.HighlightBar(line);
            DrawTextLine(p, line.left, y, text, Color::HighlightText, Color::Highlight, line, bold);
        } else {
            DrawTextLine(p, line.left, y, text, Color::WindowText, Color::Window, line, bold);
        }
    }
    if (l.vertical) p.ScrollBar(l.vbar, true, top, rows, d->lines.Count());
    p.PopClip();
}

}  // namespace

void RegisterListBox() {
    // Without CS_DBLCLKS Windows would send a second WM_LBUTTONDOWN in place of WM_LBUTTONDBLCLK,
    // and LBN_DBLCLK would never be sent.
    RegisterSystemClass("LISTBOX", ListBoxProc, PaintListBox, CS_DBLCLKS);
}

}  // namespace win
