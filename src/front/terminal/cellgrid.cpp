// Sections: snapping; the grid and its clip; claims and single cells;
// fills and edges; frames and caption bars; text and caret; scroll bars
// and icons; snapshots.
#include "cellgrid.h"

#include <algorithm>
#include <cassert>

#include "framebuffer/font.h"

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

void AppendUtf8(std::string &out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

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

int CellWidthOf(char32_t cp) {
    static constexpr struct {
        char32_t first, last;
    } kZero[] = {{0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x0610, 0x061A},
                 {0x064B, 0x065F}, {0x0E31, 0x0E31}, {0x0E34, 0x0E3A}, {0x200B, 0x200F},
                 {0x20D0, 0x20FF}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}},
      kWideRanges[] = {{0x1100, 0x115F},   {0x2E80, 0x303E},  {0x3041, 0x33FF}, {0x3400, 0x4DBF},
                       {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},  {0xAC00, 0xD7A3}, {0xF900, 0xFAFF},
                       {0xFE30, 0xFE4F},   {0xFF00, 0xFF60},  {0xFFE0, 0xFFE6}, {0x1F300, 0x1F64F},
                       {0x1F900, 0x1F9FF}, {0x20000, 0x3FFFD}};
    for (const auto &z : kZero)
        if (cp >= z.first && cp <= z.last) return 0;
    for (const auto &w : kWideRanges)
        if (cp >= w.first && cp <= w.last) return 2;
    return 1;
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
        SetFlag(s, kMarked);
    } else {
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
    for (int row = s.top; row < s.bottom; ++row) {
        int left = s.left, right = s.right - 1;
        if (ours(left - 1, row, U'[', U'«')) --left;
        put(left, row, ours(left, row, U'[', U'«') ? U'«' : U'[');
        if (ours(right + 1, row, U']', U'»')) ++right;
        put(right, row, ours(right, row, U']', U'»') ? U'»' : U']');
    }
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
        char32_t cp = NextChar(title, i);
        int w = CellWidthOf(cp);
        if (w == 0) continue;
        if (width + w > right - left - 2) break;
        chars.push_back(cp);
        width += w;
    }
    int col = left + std::max(0, (right - left - width) / 2);
    for (char32_t cp : chars) {
        int w = CellWidthOf(cp);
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
    for (int col = cut.left; col < cut.right; ++col) {
        Cell &c = CellAt(col, row);
        if (c.flags & kEdge && Writable(col, row, Claim::None)) {
            c.ch = U' ';
            c.flags = 0;
        }
    }
    for (size_t i = 0; i < bytes.size() && col < cut.right;) {
        char32_t cp = NextChar(bytes, i);
        int w = CellWidthOf(cp);
        if (w == 0) continue;
        if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) cp = U'?';
        if (col >= cut.left) {
            if (w == 2 && col + 1 >= cut.right) {
                Put(col, row, U' ', fg, bg, Claim::None, keepBg);
            } else if (w == 2) {
                if (Writable(col + 1, row, Claim::None) &&
                    Put(col, row, cp, fg, bg, Claim::None, keepBg, kWide))
                    Put(col + 1, row, U' ', fg, bg, Claim::None, keepBg, kTail);
            } else {
                Put(col, row, cp, fg, bg, Claim::None, keepBg);
            }
        }
        col += w;
    }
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
    auto at = [&](int i, char32_t ch) {
        if (vertical)
            Put(s.right - 1, s.top + i, ch, Color::WindowText, Color::ScrollTrack, Claim::None);
        else
            Put(s.left + i, s.bottom - 1, ch, Color::WindowText, Color::ScrollTrack, Claim::None);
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
        if (!(c.flags & kTail)) AppendUtf8(out, c.ch);
    }
    return out;
}

std::string CellGrid::ToString() const {
    std::string out;
    for (int row = 0; row < rows_; ++row) out += RowText(row) + "\n";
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
