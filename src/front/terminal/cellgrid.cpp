// Sections: snapping; the grid and its clip; claims and single cells;
// fills and edges; frames and caption bars; text and caret; scroll bars
// and icons; snapshots.
#include "cellgrid.h"

#include <algorithm>
#include <cassert>

namespace front {

using win::Color;

namespace {

int FloorDiv(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

CellRect Intersect(const CellRect &a, const CellRect &b) {
    CellRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

// Box characters in the order top-left, top, top-right, side, bottom-left,
// bottom-right.
constexpr char32_t kSingle[] = {U'┌', U'─', U'┐', U'│', U'└', U'┘'};
constexpr char32_t kDouble[] = {U'╔', U'═', U'╗', U'║', U'╚', U'╝'};

}  // namespace

// ------------------------------------------------------------------ snapping

CellRect SnapRect(const RECT &r) {
    CellRect c{FloorDiv(r.left + 3, kCellWidth), FloorDiv(r.top + 7, kCellHeight),
               FloorDiv(r.right + 3, kCellWidth), FloorDiv(r.bottom + 7, kCellHeight)};
    if (c.right < c.left) c.right = c.left;
    if (c.bottom < c.top) c.bottom = c.top;
    return c;
}

RECT CoverRect(const RECT &r) {
    return RECT{FloorDiv(r.left, kCellWidth) * kCellWidth,
                FloorDiv(r.top, kCellHeight) * kCellHeight,
                FloorDiv(r.right + kCellWidth - 1, kCellWidth) * kCellWidth,
                FloorDiv(r.bottom + kCellHeight - 1, kCellHeight) * kCellHeight};
}

// ---------------------------------------------------- the grid and its clip

CellGrid::CellGrid(int cols, int rows) {
    Resize(cols, rows);
}

void CellGrid::Resize(int cols, int rows) {
    assert(cols >= 0 && rows >= 0 && "a cell grid cannot have a negative size");
    cols_ = cols;
    rows_ = rows;
    cells_.assign(static_cast<size_t>(cols) * rows, Cell{});
    clip_ = {0, 0, cols, rows};
    clipStack_.clear();
    scopes_.clear();
    caret_ = false;
}

const CellGrid::Cell &CellGrid::At(int col, int row) const {
    assert(col >= 0 && row >= 0 && col < cols_ && row < rows_ && "cell off the grid");
    return cells_[static_cast<size_t>(row) * cols_ + col];
}

void CellGrid::PushClip(const RECT &r) {
    clipStack_.push_back(clip_);
    clip_ = Intersect(clip_, SnapRect(r));
    scopes_.push_back(nextScope_++);
}

void CellGrid::PopClip() {
    assert(!clipStack_.empty() && "PopClip without PushClip");
    clip_ = clipStack_.back();
    clipStack_.pop_back();
    scopes_.pop_back();
}

bool CellGrid::InClip(int col, int row) const {
    return col >= clip_.left && col < clip_.right && row >= clip_.top && row < clip_.bottom;
}

// ------------------------------------------------ claims and single cells

uint32_t CellGrid::CurrentScope() const {
    return scopes_.empty() ? 0 : scopes_.back();
}

bool CellGrid::Claimed(const Cell &c) const {
    return c.guard != 0 && std::find(scopes_.begin(), scopes_.end(), c.guard) != scopes_.end();
}

// A frame's cells stay while the scope it was drawn in is open. Only other
// frame parts of that same scope (a caption on the top line, a second
// line of a default button) may change them.
bool CellGrid::Writable(int col, int row, Claim claim) {
    if (!InClip(col, row)) return false;
    Cell &c = CellAt(col, row);
    if (!Claimed(c)) {
        c.guard = 0;
        return true;
    }
    return claim == Claim::Frame && c.guard == CurrentScope();
}

void CellGrid::SplitWide(int col, int row) {
    Cell &c = CellAt(col, row);
    if (c.flags & kWide && col + 1 < cols_) {
        Cell &t = CellAt(col + 1, row);
        t.ch = U' ';
        t.flags &= static_cast<uint8_t>(~kTail);
    }
    if (c.flags & kTail && col > 0) {
        Cell &h = CellAt(col - 1, row);
        h.ch = U' ';
        h.flags &= static_cast<uint8_t>(~kWide);
    }
    c.flags &= static_cast<uint8_t>(~(kWide | kTail));
}

bool CellGrid::Put(int col, int row, char32_t ch, Color fg, Color bg, Claim claim, bool keepBg,
                   uint8_t flags) {
    if (!Writable(col, row, claim)) return false;
    SplitWide(col, row);
    Cell &c = CellAt(col, row);
    c.ch = ch;
    c.fg = fg;
    if (!keepBg) c.bg = bg;
    c.flags = flags;
    if (caret_ && col == caretCol_ && row == caretRow_) caret_ = false;
    return true;
}

// --------------------------------------------------------- fills and edges

// A fill thinner than half a cell is a line between areas, which cells
// cannot show; it is left out.
void CellGrid::Fill(const RECT &r, Color c) {
    if (r.right - r.left < kCellWidth / 2 || r.bottom - r.top < kCellHeight / 2) return;
    CellRect s = Intersect(SnapRect(r), clip_);
    for (int row = s.top; row < s.bottom; ++row)
        for (int col = s.left; col < s.right; ++col)
            Put(col, row, U' ', Color::WindowText, c, Claim::None);
}

void CellGrid::HighlightBar(const RECT &r) {
    CellRect s = Intersect(SnapRect(r), clip_);
    for (int row = s.top; row < s.bottom; ++row)
        for (int col = s.left; col < s.right; ++col)
            Put(col, row, U' ', Color::HighlightText, Color::Highlight, Claim::None);
}

void CellGrid::SetFlag(const CellRect &r, uint8_t flag) {
    CellRect s = Intersect(r, clip_);
    for (int row = s.top; row < s.bottom; ++row)
        for (int col = s.left; col < s.right; ++col)
            if (Writable(col, row, Claim::None)) CellAt(col, row).flags |= flag;
}

// A raised edge needs nothing in cells (frames and brackets show the
// parts); a small sunken one is a button held down and shows inverted.
void CellGrid::Bevel(const RECT &r, bool raised) {
    CellRect s = SnapRect(r);
    if (raised || s.Empty() || s.bottom - s.top >= 3) return;
    SetFlag(s, kPressed);
}

// ---------------------------------------------- frames and caption bars

void CellGrid::Ring(const CellRect &r, const char32_t *box, bool claimEdges, bool keepBg) {
    uint32_t scope = CurrentScope();
    auto put = [&](int col, int row, char32_t ch, bool claim) {
        if (!Put(col, row, ch, Color::Frame, Color::ButtonFace, Claim::Frame, keepBg,
                 claim ? 0 : kEdge))
            return;
        if (claim) CellAt(col, row).guard = scope;
    };
    for (int col = r.left + 1; col < r.right - 1; ++col) {
        put(col, r.top, box[1], claimEdges);
        put(col, r.bottom - 1, box[1], claimEdges);
    }
    for (int row = r.top + 1; row < r.bottom - 1; ++row) {
        put(r.left, row, box[3], true);
        put(r.right - 1, row, box[3], true);
    }
    put(r.left, r.top, box[0], true);
    put(r.right - 1, r.top, box[2], true);
    put(r.left, r.bottom - 1, box[4], true);
    put(r.right - 1, r.bottom - 1, box[5], true);
}

// A frame of three rows or more is a ring of box characters whose sides
// the frame claims; its top and bottom lines give way to what the window
// draws there. A smaller frame in the frame colour is a pair of brackets
// at its ends; in another colour it is a focus mark round a caption,
// shown inverted.
void CellGrid::FlatFrame(const RECT &r, Color c) {
    CellRect s = SnapRect(r);
    if (s.Empty()) return;
    if (s.bottom - s.top >= 3 && s.right - s.left >= 3) {
        Ring(s, kSingle, false, true);
    } else if (c != Color::Frame) {
        if (s.bottom - s.top > 1) {
            s.top = std::clamp(FloorDiv((r.top + r.bottom) / 2, kCellHeight), s.top, s.bottom - 1);
            s.bottom = s.top + 1;
        }
        SetFlag(s, kMarked);
    } else {
        // Two rows are a one-line field centred in them: its brackets keep
        // to the row of its middle.
        if (s.bottom - s.top == 2) {
            s.top = std::clamp(FloorDiv((r.top + r.bottom) / 2, kCellHeight), s.top, s.bottom - 1);
            s.bottom = s.top + 1;
        }
        Brackets(s);
    }
}

// A second pair of brackets on or just inside a pair of the same scope
// doubles it into guillemets, the sign of a default button.
void CellGrid::Brackets(const CellRect &s) {
    uint32_t scope = CurrentScope();
    auto ours = [&](int col, int row, char32_t a, char32_t b) {
        if (col < 0 || col >= cols_ || !InClip(col, row)) return false;
        const Cell &c = CellAt(col, row);
        return c.guard == scope && scope != 0 && (c.ch == a || c.ch == b);
    };
    auto put = [&](int col, int row, char32_t ch) {
        if (Put(col, row, ch, Color::ButtonText, Color::ButtonFace, Claim::Frame, true))
            CellAt(col, row).guard = scope;
    };
    // A frame around (a dialog's edge under the end of its button) keeps its
    // cells: the bracket stands just inside it.
    auto framed = [&](int col, int row) {
        if (col < 0 || col >= cols_ || row < 0 || row >= rows_) return false;
        const Cell &c = CellAt(col, row);
        return Claimed(c) && c.guard != scope;
    };
    for (int row = s.top; row < s.bottom; ++row) {
        int left = s.left, right = s.right - 1;
        if (right - left >= 3 && framed(right, row)) --right;
        if (right - left >= 3 && framed(left, row)) ++left;
        if (ours(left - 1, row, U'[', U'«')) --left;
        put(left, row, ours(left, row, U'[', U'«') ? U'«' : U'[');
        if (ours(right + 1, row, U']', U'»')) ++right;
        put(right, row, ours(right, row, U']', U'»') ? U'»' : U']');
    }
}

// A button keeps to the one row its caption goes on, the row of its middle:
// its face there, between brackets (guillemets for the default button),
// inverted while it is held down. The rows above and below stay as the
// window drew them.
void CellGrid::ButtonFace(const RECT &r, bool isDefault, bool pressed) {
    CellRect s = SnapRect(r);
    if (s.Empty()) return;
    if (s.bottom - s.top > 1) {
        s.top = std::clamp(FloorDiv((r.top + r.bottom) / 2, kCellHeight), s.top, s.bottom - 1);
        s.bottom = s.top + 1;
    }
    CellRect row = Intersect(s, clip_);
    for (int col = row.left; col < row.right; ++col)
        Put(col, row.top, U' ', Color::ButtonText, Color::ButtonFace, Claim::None);
    Brackets(s);
    if (isDefault) Brackets(CellRect{s.left + 1, s.top, s.right - 1, s.bottom});
    if (pressed) SetFlag(s, kPressed);
}

void CellGrid::ThickFrame(const RECT &r, int, bool active) {
    CellRect s = SnapRect(r);
    if (s.Empty()) return;
    if (s.bottom - s.top >= 3 && s.right - s.left >= 3)
        Ring(s, active ? kDouble : kSingle, true, false);
    else
        Brackets(s);
}

// The title row: a system-menu sign at the left, the minimise and maximise
// signs at the right, the title centred between. The corners and sides of
// the window's frame stay.
win::CaptionBoxes CellGrid::CaptionBoxesAt(const RECT &r, bool sysmenu, bool minbox,
                                           bool maxbox) const {
    win::CaptionBoxes b;
    CellRect s = SnapRect(r);
    const int row = s.top;
    if (row < 0 || row >= rows_) return b;
    auto ring = [&](int col) {
        if (col < 0 || col >= cols_) return false;
        const Cell &c = cells_[static_cast<size_t>(row) * cols_ + col];
        for (const char32_t *box : {kSingle, kDouble})
            for (int k : {0, 2, 3})
                if (c.ch == box[k]) return true;
        return false;
    };
    // As CaptionBar places them: the frame's cells at either end are left
    // to the frame.
    if (s.left < s.right && ring(s.left)) ++s.left;
    if (s.left < s.right && ring(s.right - 1)) --s.right;
    auto cell = [&](int col) {
        return RECT{col * kCellWidth, row * kCellHeight, (col + 1) * kCellWidth,
                    (row + 1) * kCellHeight};
    };
    int left = s.left, right = s.right;
    if (sysmenu && right - left >= 1) b.sys = cell(left++);
    if (maxbox && right - left >= 1) b.max = cell(--right);
    if (minbox && right - left >= 1) b.min = cell(--right);
    return b;
}

void CellGrid::CaptionBar(const RECT &r, std::string_view title, bool active, bool sysmenu,
                          bool minbox, bool maxbox) {
    CellRect s = SnapRect(r);
    if (s.bottom <= s.top) s.bottom = s.top + 1;
    s.bottom = s.top + 1;
    int row = s.top;
    if (row < 0 || row >= rows_) return;
    auto side = [&](int col) {
        if (col < 0 || col >= cols_) return false;
        const Cell &c = CellAt(col, row);
        bool ring = false;
        for (const char32_t *box : {kSingle, kDouble})
            for (int k : {0, 2, 3}) ring = ring || c.ch == box[k];
        return ring && c.guard != 0 && c.guard == CurrentScope();
    };
    if (s.left < s.right && side(s.left)) ++s.left;
    if (s.left < s.right && side(s.right - 1)) --s.right;
    if (s.Empty()) return;
    Color bg = active ? Color::ActiveCaption : Color::InactiveCaption;
    Color fg = active ? Color::CaptionText : Color::InactiveCaptionText;
    for (int col = s.left; col < s.right; ++col) Put(col, row, U' ', fg, bg, Claim::Frame);
    int left = s.left, right = s.right;
    if (sysmenu && right - left >= 1) Put(left++, row, U'≡', fg, bg, Claim::Frame);
    if (maxbox && right - left >= 1) Put(--right, row, U'▲', fg, bg, Claim::Frame);
    if (minbox && right - left >= 1) Put(--right, row, U'▼', fg, bg, Claim::Frame);
    std::vector<char32_t> chars;
    int width = 0;
    for (size_t i = 0; i < title.size();) {
        char32_t cp = win::NextChar(title, i);
        int w = win::CharCells(cp);
        if (w == 0) continue;
        if (width + w > right - left - 2) break;
        chars.push_back(cp);
        width += w;
    }
    int col = left + std::max(0, (right - left - width) / 2);
    for (char32_t cp : chars) {
        int w = win::CharCells(cp);
        if (Put(col, row, cp, fg, bg, Claim::Frame, false, w == 2 ? kWide : 0) && w == 2)
            Put(col + 1, row, U' ', fg, bg, Claim::Frame, false, kTail);
        col += w;
    }
}

// ------------------------------------------------------------ text and caret

// Text starts in the cell nearest to x, on the row that holds most of the
// glyphs. It replaces the top or bottom line of a thin frame in its row
// within its clip, so that a list line or menu item does not run into
// the rest of that line.
void CellGrid::Text(int x, int y, std::string_view bytes, Color fg, Color bg, const RECT &clip) {
    CellRect cut = Intersect(SnapRect(clip), clip_);
    int row = FloorDiv(y + kCellHeight / 2, kCellHeight);
    int col = FloorDiv(x + kCellWidth / 2, kCellWidth);
    Shift shift = Indent(col, row, cut);
    row += shift.rows;
    col += shift.cols;
    if (row < cut.top || row >= cut.bottom) return;
    bool keepBg = fg == bg;
    for (int edge = cut.left; edge < cut.right; ++edge) {
        Cell &c = CellAt(edge, row);
        if (c.flags & kEdge && Writable(edge, row, Claim::None)) {
            c.ch = U' ';
            c.flags = 0;
        }
    }
    for (size_t i = 0; i < bytes.size() && col < cut.right;) {
        const uint8_t mark = static_cast<uint8_t>((i == markByte_ ? kMnemonic : 0) | textFlags_);
        char32_t cp = win::NextChar(bytes, i);
        int w = win::CharCells(cp);
        if (w == 0) continue;
        if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) cp = U'?';
        if (col >= cut.left) {
            if (w == 2 && col + 1 >= cut.right) {
                Put(col, row, U' ', fg, bg, Claim::None, keepBg);
            } else if (w == 2) {
                if (Writable(col + 1, row, Claim::None) &&
                    Put(col, row, cp, fg, bg, Claim::None, keepBg, kWide | mark))
                    Put(col + 1, row, U' ', fg, bg, Claim::None, keepBg, kTail);
            } else {
                Put(col, row, cp, fg, bg, Claim::None, keepBg, mark);
            }
        }
        col += w;
    }
}

// A label may run on past its control into the room the layer found free
// to its right, as far as the screen's part being painted.
void CellGrid::Label(int x, int y, std::string_view bytes, Color fg, Color bg, const RECT &clip,
                     const RECT &room) {
    CellRect saved = clip_;
    CellRect outer = clipStack_.size() >= 2 ? clipStack_[1] : clip_;
    CellRect wide = Intersect(SnapRect(room), outer);
    CellRect own = Intersect(SnapRect(clip), clip_);
    clip_ = CellRect{std::min(own.left, wide.left), own.top, std::max(own.right, wide.right),
                     own.bottom};
    clip_ = Intersect(clip_, outer);
    RECT cut{clip_.left * kCellWidth, clip_.top * kCellHeight, clip_.right * kCellWidth,
             clip_.bottom * kCellHeight};
    Text(x, y, bytes, fg, bg, cut);
    clip_ = saved;
}

void CellGrid::BoldText(int x, int y, std::string_view bytes, Color fg, Color bg,
                        const RECT &clip) {
    textFlags_ = kBright;
    Text(x, y, bytes, fg, bg, clip);
    textFlags_ = 0;
}

void CellGrid::MnemonicLabel(int x, int y, std::string_view bytes, size_t mark, Color fg, Color bg,
                             const RECT &clip, const RECT &room) {
    markByte_ = mark;
    Label(x, y, bytes, fg, bg, clip, room);
    markByte_ = std::string_view::npos;
}

// Text that would start on a frame around it begins one cell further in:
// one row down from its top line, one column right of its side. The rest
// of the text and the caret drawn in the same scope move with it, so that
// lines stay together and the caret stays on its character.
CellGrid::Shift CellGrid::Indent(int col, int row, const CellRect &cut) {
    uint32_t scope = CurrentScope();
    if (scope == 0) return {};
    if (scope == indentScope_) return indent_;
    auto frameAt = [&](int c, int r) {
        if (c < 0 || c >= cols_ || r < 0 || r >= rows_) return false;
        const Cell &cell = CellAt(c, r);
        return Claimed(cell) && cell.guard != scope;
    };
    Shift s;
    s.rows = frameAt(col, row) && frameAt(col + 1, row) && row + 1 < cut.bottom ? 1 : 0;
    s.cols = frameAt(col, row + s.rows) && col + 1 < cut.right ? 1 : 0;
    if (s.rows || s.cols) {
        indentScope_ = scope;
        indent_ = s;
    }
    return s;
}

// The rows from the one text at y lands on (moved off a frame as Text
// moves it) down to the first that the area's clip or a frame ends.
int CellGrid::LinesShown(int y, const RECT &area) {
    CellRect cut = Intersect(SnapRect(area), clip_);
    if (cut.Empty()) return 0;
    int row = FloorDiv(y + kCellHeight / 2, kCellHeight);
    int col = std::max(cut.left, FloorDiv(area.left + kCellWidth / 2, kCellWidth));
    Shift shift = Indent(col, row, cut);
    row += shift.rows;
    col = std::min(col + shift.cols, cut.right - 1);
    int lines = 0;
    for (int r = std::max(row, cut.top); r < cut.bottom; ++r, ++lines) {
        const Cell &c = CellAt(col, r);
        if (Claimed(c) && c.guard != CurrentScope()) break;
    }
    return lines;
}

void CellGrid::Caret(int x, int y, int height) {
    int col = FloorDiv(x + kCellWidth / 2, kCellWidth);
    int row = FloorDiv(y + height / 2, kCellHeight);
    if (CurrentScope() != 0 && CurrentScope() == indentScope_) {
        col += indent_.cols;
        row += indent_.rows;
    }
    if (!InClip(col, row)) return;
    caret_ = true;
    caretCol_ = col;
    caretRow_ = row;
}

bool CellGrid::CaretCell(int &col, int &row) const {
    col = caretCol_;
    row = caretRow_;
    return caret_;
}

// ------------------------------------------------- scroll bars and icons

// One column (or row) at the far side of the bar's cells: arrows at the
// ends, a shaded track and a solid thumb, left out when everything fits.
void CellGrid::ScrollBar(const RECT &r, bool vertical, long pos, long page, long total) {
    CellRect s = SnapRect(r);
    if (s.Empty()) return;
    for (int row = s.top; row < s.bottom; ++row)
        for (int col = s.left; col < s.right; ++col)
            Put(col, row, U' ', Color::WindowText, Color::Window, Claim::None);
    int length = vertical ? s.bottom - s.top : s.right - s.left;
    // The far column (or row) of the bar, or the nearest one inside it that
    // the control's own frame does not take.
    auto framed = [&](int col, int row) {
        if (col < 0 || row < 0 || col >= cols_ || row >= rows_) return false;
        const Cell &c = CellAt(col, row);
        return Claimed(c) && c.guard != CurrentScope();
    };
    int line = vertical ? s.right - 1 : s.bottom - 1;
    int first = vertical ? s.left : s.top;
    while (line > first &&
           (vertical ? framed(line, s.top + length / 2) : framed(s.left + length / 2, line)))
        --line;
    // Nor do its ends run onto that frame.
    if (vertical) {
        while (s.bottom > s.top && framed(line, s.bottom - 1)) --s.bottom;
        while (s.top < s.bottom && framed(line, s.top)) ++s.top;
    } else {
        while (s.right > s.left && framed(s.right - 1, line)) --s.right;
        while (s.left < s.right && framed(s.left, line)) ++s.left;
    }
    length = vertical ? s.bottom - s.top : s.right - s.left;
    auto at = [&](int i, char32_t ch) {
        if (vertical)
            Put(line, s.top + i, ch, Color::WindowText, Color::ScrollTrack, Claim::None);
        else
            Put(s.left + i, line, ch, Color::WindowText, Color::ScrollTrack, Claim::None);
    };
    for (int i = 0; i < length; ++i) at(i, U'░');
    if (length >= 2) {
        at(0, vertical ? U'▲' : U'◄');
        at(length - 1, vertical ? U'▼' : U'►');
    }
    int track = length - 2;
    if (total <= page || track < 1) return;
    long range = total - page;
    long p = std::clamp(pos, 0L, range);
    at(1 + static_cast<int>(static_cast<long long>(p) * (track - 1) / range), U'█');
}

void CellGrid::DrawIcon(int x, int y, win::Icon icon) {
    const char32_t *sign = U"(?)";
    switch (icon) {
        case win::Icon::Application:
            sign = U"[≡]";
            break;
        case win::Icon::Question:
            sign = U"(?)";
            break;
        case win::Icon::Exclamation:
            sign = U"(!)";
            break;
        case win::Icon::Information:
            sign = U"(i)";
            break;
        case win::Icon::Stop:
            sign = U"(X)";
            break;
    }
    int col = FloorDiv(x + kCellWidth / 2, kCellWidth);
    int row = FloorDiv(y + kCellHeight / 2, kCellHeight);
    for (int i = 0; sign[i]; ++i)
        Put(col + i, row, sign[i], Color::WindowText, Color::Window, Claim::None, true);
}

// ---------------------------------------------------------------- snapshots

std::string CellGrid::RowText(int row) const {
    std::string out;
    for (int col = 0; col < cols_; ++col) {
        const Cell &c = At(col, row);
        if (!(c.flags & kTail)) win::AppendUtf8(out, c.ch);
    }
    return out;
}

std::string CellGrid::ToString() const {
    std::string out;
    for (int row = 0; row < rows_; ++row) out += RowText(row) + "\n";
    return out;
}

std::string CellGrid::MarkedString() const {
    std::string out;
    for (int row = 0; row < rows_; ++row) {
        bool bright = false;
        for (int col = 0; col < cols_; ++col) {
            const Cell &c = At(col, row);
            if (c.flags & kTail) continue;
            const bool b = (c.flags & kBright) != 0;
            if (b != bright) out += b ? '{' : '}';
            bright = b;
            if (c.flags & kMnemonic) out += '[';
            win::AppendUtf8(out, c.ch);
            if (c.flags & kMnemonic) out += ']';
        }
        if (bright) out += '}';
        out += '\n';
    }
    return out;
}

std::string CellGrid::BackgroundString() const {
    std::string out;
    for (int row = 0; row < rows_; ++row) {
        for (int col = 0; col < cols_; ++col) out += ColorLetter(At(col, row).bg);
        out += '\n';
    }
    return out;
}

char ColorLetter(Color c) {
    switch (c) {
        case Color::Desktop:
            return 'D';
        case Color::Window:
            return 'W';
        case Color::WindowText:
            return 'w';
        case Color::ButtonFace:
            return 'F';
        case Color::ButtonShadow:
            return 's';
        case Color::ButtonLight:
            return 'l';
        case Color::ButtonText:
            return 'b';
        case Color::GrayText:
            return 'g';
        case Color::ActiveCaption:
            return 'A';
        case Color::InactiveCaption:
            return 'I';
        case Color::CaptionText:
            return 'c';
        case Color::InactiveCaptionText:
            return 'i';
        case Color::Highlight:
            return 'H';
        case Color::HighlightText:
            return 'h';
        case Color::Frame:
            return 'f';
        case Color::ScrollTrack:
            return 't';
    }
    return '?';
}

}  // namespace front
