// The text model of edit controls and labels (textmodel.h): the text,
// its wrapped lines, the caret and the selection.
//
// Sections: characters and columns; lines and wrapping; positions;
// editing.
#include "textmodel.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cctype>
#include <cstring>
#include <iterator>

#include "eightbytes.h"
#include "paint.h"

namespace win {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The line ends among the 8 bytes at p: the high bit of each LF that a CR
// comes right before. cr_before says whether the byte before p is a CR
// that counts, and is set to whether the last of the 8 is one.
uint64_t LineEnds(const char *p, bool &cr_before) {
    uint64_t w = EightBytes(p);
    uint64_t cr = BytesEqual(w, '\r');
    uint64_t ends = BytesEqual(w, '\n') & ((cr << 8) | (cr_before ? 0x80u : 0u));
    cr_before = (cr >> 63) != 0;
    return ends;
}

// Calls found(start) in order for the starts of the lines that begin in
// (lo, hi) of text, after a CR LF (lo a line's start), and with include_hi
// also for one that begins at hi; the scan stops when found returns false.
template <typename Found>
void ScanBreaks(const std::string &text, size_t lo, size_t hi, bool include_hi, Found found) {
    const char *base = text.data();
    // An LF at hi - 1 starts a line at hi, which only include_hi takes.
    size_t last = include_hi ? hi : hi - 1;
    bool cr = false;
    size_t pos = lo;
    for (; pos + 8 <= hi; pos += 8) {
        for (uint64_t ends = LineEnds(base + pos, cr); ends != 0; ends &= ends - 1) {
            size_t start = pos + static_cast<size_t>(std::countr_zero(ends)) / 8 + 1;
            if (start > last || !found(start)) return;
        }
    }
    for (; pos < hi; ++pos) {
        if (base[pos] == '\n' && cr && (pos + 1 <= last) && !found(pos + 1)) return;
        cr = base[pos] == '\r';
    }
}

}  // namespace

// -------------------------------------------------- characters and columns

size_t Advance(std::string_view s, size_t i, size_t column) {
    if (s[i] == '\t') return column + 8 - column % 8;
    return column + static_cast<size_t>(CharCells(CharAt(s, i).cp));
}

size_t Columns(std::string_view s) {
    size_t column = 0;
    for (size_t i = 0; i < s.size(); i += CharLength(s, i)) column = Advance(s, i, column);
    return column;
}

std::vector<std::pair<size_t, size_t>> WrapPieces(std::string_view line, size_t columns) {
    assert(columns >= 1 && "wrapping needs at least one column");
    std::vector<std::pair<size_t, size_t>> pieces;
    size_t pos = 0;
    while (pos < line.size()) {
        size_t column = 0;
        size_t i = pos;
        while (i < line.size()) {
            size_t next = Advance(line, i, column);
            if (next > columns && i > pos) break;
            column = next;
            i += CharLength(line, i);
        }
        if (i == line.size()) {
            pieces.emplace_back(pos, i - pos);
            break;
        }
        size_t cut = i;
        if (IsBlank(line[i])) {
            while (cut < line.size() && IsBlank(line[cut])) ++cut;
        } else {
            size_t j = i;
            while (j > pos && !IsBlank(line[j - 1])) --j;
            if (j > pos) cut = j;
        }
        pieces.emplace_back(pos, cut - pos);
        pos = cut;
    }
    if (pieces.empty()) pieces.emplace_back(0, 0);
    return pieces;
}

// ------------------------------------------------------ lines and wrapping

void TextModel::SetText(std::string_view text) {
    text_.assign(text.substr(0, kMostBytes));
    Reindex();
}

void TextModel::TakeText(std::string &&text) {
    // Swapped, not move-assigned: a short string moved in would be copied
    // into the old buffer, which would then stay allocated.
    std::string(std::move(text)).swap(text_);
    text.clear();
    if (text_.size() > kMostBytes) text_.resize(kMostBytes);
    Reindex();
}

size_t TextModel::BuildBlocks(size_t lo, size_t hi, bool at_end, size_t line,
                              std::vector<Block> &out) const {
    out.push_back({static_cast<Offset>(lo), static_cast<uint32_t>(line)});
    size_t lines = 1, block_start = lo, in_block = 1;
    auto add = [&](size_t start) {
        if (in_block >= block_lines_ || start - block_start >= block_bytes_) {
            out.push_back({static_cast<Offset>(start), static_cast<uint32_t>(line + lines)});
            block_start = start;
            in_block = 0;
        }
        ++in_block;
        ++lines;
        return true;
    };
    // Eight bytes at a time; those whose lines all stay in the block are
    // only counted.
    const char *base = text_.data();
    bool cr = false;
    size_t pos = lo;
    for (; pos + 8 < hi; pos += 8) {
        uint64_t ends = LineEnds(base + pos, cr);
        if (ends == 0) continue;
        size_t count = HighBits(ends);
        if (in_block + count <= block_lines_ && pos + 8 - block_start < block_bytes_) {
            in_block += count;
            lines += count;
            continue;
        }
        for (; ends != 0; ends &= ends - 1)
            add(pos + static_cast<size_t>(std::countr_zero(ends)) / 8 + 1);
    }
    // The last bytes, where a line may start at hi.
    if (pos > lo && base[pos - 1] == '\r' && pos < hi && base[pos] == '\n' &&
        (pos + 1 < hi || at_end)) {
        add(pos + 1);
        ++pos;
    }
    ScanBreaks(text_, pos, hi, at_end, add);
    return lines;
}

void TextModel::Reindex() {
    ForgetColumnsFrom(0);
    std::vector<Block>().swap(blocks_);
    line_count_ = BuildBlocks(0, text_.size(), true, 0, blocks_);
    pending_from_ = blocks_.size();
    pending_delta_ = 0;
    pending_lines_ = 0;
    found_line_ = kNone;
    wrap_dirty_ = true;
    anchor_ = caret_ = 0;
    goal_column_ = kNoGoal;
}

void TextModel::SetWrapColumns(size_t columns) {
    if (columns == wrap_columns_) return;
    wrap_columns_ = columns;
    wrap_dirty_ = true;
}

size_t TextModel::BlockOfLine(size_t line) const {
    size_t lo = 0, hi = blocks_.size();  // BlockLine(lo) <= line < BlockLine(hi)
    while (hi - lo > 1) {
        size_t mid = lo + (hi - lo) / 2;
        if (BlockLine(mid) <= line)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

size_t TextModel::BlockOfOffset(size_t offset) const {
    size_t lo = 0, hi = blocks_.size();  // BlockStart(lo) <= offset < BlockStart(hi)
    while (hi - lo > 1) {
        size_t mid = lo + (hi - lo) / 2;
        if (BlockStart(mid) <= offset)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

size_t TextModel::HardStart(size_t i) const {
    size_t b = BlockOfLine(i);
    size_t line = BlockLine(b), at = BlockStart(b);
    if (found_line_ != kNone && found_line_ > line && found_line_ <= i) {
        line = found_line_;
        at = found_start_;
    }
    if (line < i) {
        size_t left = i - line;
        ScanBreaks(text_, at, BlockEnd(b), b + 1 == blocks_.size(), [&](size_t start) {
            at = start;
            return --left > 0;
        });
        assert(left == 0 && "a block holds its lines");
    }
    found_line_ = i;
    found_start_ = at;
    return at;
}

size_t TextModel::HardEnd(size_t i) const {
    if (i + 1 >= HardCount()) return text_.size();
    size_t next = HardStart(i);
    ScanBreaks(text_, next, text_.size(), true, [&](size_t start) {
        next = start;
        return false;
    });
    return next - 2;
}

size_t TextModel::HardLineOf(size_t offset) const {
    size_t b = BlockOfOffset(offset);
    size_t line = BlockLine(b), last = BlockEndLine(b) - 1, at = BlockStart(b);
    if (found_line_ != kNone && found_line_ > line && found_line_ <= last &&
        found_start_ <= offset) {
        line = found_line_;
        at = found_start_;
    }
    if (line < last) {
        // The lines that begin in (at, offset].
        bool at_end = offset >= text_.size();
        ScanBreaks(text_, at, at_end ? text_.size() : offset + 1, at_end, [&](size_t start) {
            at = start;
            return ++line < last;
        });
    }
    found_line_ = line;
    found_start_ = at;
    return line;
}

void TextModel::Settle(size_t k) {
    if (k > pending_from_) {
        for (size_t i = pending_from_; i < k; ++i) {
            blocks_[i].start += pending_delta_;
            blocks_[i].line += pending_lines_;
        }
    } else {
        for (size_t i = k; i < pending_from_; ++i) {
            blocks_[i].start -= pending_delta_;
            blocks_[i].line -= pending_lines_;
        }
    }
    pending_from_ = k;
}

void TextModel::EnsureWrap() const {
    if (!wrap_dirty_ || wrap_columns_ == 0) return;
    wrapped_.clear();
    // The text's own lines in turn: [start, end) each.
    size_t start = 0;
    auto wrap = [&](size_t end) {
        std::string_view line(text_.data() + start, end - start);
        for (auto [offset, length] : WrapPieces(line, wrap_columns_))
            wrapped_.push_back({start + offset, length});
    };
    ScanBreaks(text_, 0, text_.size(), true, [&](size_t next) {
        wrap(next - 2);
        start = next;
        return true;
    });
    wrap(text_.size());
    wrap_dirty_ = false;
}

size_t TextModel::LineCount() const {
    if (wrap_columns_ == 0) return HardCount();
    EnsureWrap();
    return wrapped_.size();
}

size_t TextModel::LineStart(size_t line) const {
    assert(line < LineCount() && "line out of range");
    if (wrap_columns_ == 0) return HardStart(line);
    return wrapped_[line].start;
}

size_t TextModel::LineLength(size_t line) const {
    assert(line < LineCount() && "line out of range");
    if (wrap_columns_ == 0) return HardEnd(line) - HardStart(line);
    return wrapped_[line].length;
}

std::string_view TextModel::LineText(size_t line) const {
    return std::string_view(text_).substr(LineStart(line), LineLength(line));
}

// --------------------------------------------------------------- positions

size_t TextModel::LineOf(size_t offset) const {
    if (wrap_columns_ == 0) return HardLineOf(offset);
    EnsureWrap();
    size_t lo = 0, hi = wrapped_.size();
    while (hi - lo > 1) {
        size_t mid = lo + (hi - lo) / 2;
        if (wrapped_[mid].start <= offset)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

size_t TextModel::ColumnOf(size_t offset) const {
    size_t line = LineOf(offset);
    size_t start = LineStart(line);
    size_t end = std::min(offset, start + LineLength(line));
    size_t column = 0;
    size_t i = start;
    ColumnMark *mark = nullptr;
    for (ColumnMark &m : column_marks_) {
        if (m.start != start) continue;
        mark = &m;
        if (m.offset <= end) {
            i = m.offset;
            column = m.column;
        }
        break;
    }
    // The mark moves on only past characters that later bytes cannot
    // change: ASCII and complete sequences. Typing arrives a byte at a
    // time, and a lead byte on its own may still be completed.
    size_t markAt = i, markColumn = column;
    for (; i < end;) {
        size_t n = CharLength(text_, i);
        bool settled = n > 1 || static_cast<unsigned char>(text_[i]) < 0x80;
        column = Advance(text_, i, column);
        i += n;
        if (settled) {
            markAt = i;
            markColumn = column;
        }
    }
    if (!mark) {
        mark = &column_marks_[next_mark_];
        next_mark_ = (next_mark_ + 1) % std::size(column_marks_);
    }
    *mark = ColumnMark{start, markAt, markColumn};
    return column;
}

void TextModel::ForgetColumnsFrom(size_t offset) {
    for (ColumnMark &m : column_marks_)
        if (offset < m.offset || offset < m.start) m.start = static_cast<size_t>(-1);
}

size_t TextModel::OffsetAt(size_t line, size_t column) const {
    size_t pos = LineStart(line);
    size_t end = pos + LineLength(line);
    size_t at = 0;
    while (pos < end) {
        size_t next = Advance(text_, pos, at);
        // Nearer to the cell's far side than to its near one: past it.
        if (next > column && column - at < next - column) break;
        size_t length = CharLength(text_, pos);
        if (next > column) {
            pos += length;
            break;
        }
        at = next;
        pos += length;
    }
    return pos;
}

size_t TextModel::NotInBreak(size_t offset) const {
    offset = std::min(offset, text_.size());
    if (offset > 0 && offset < text_.size() && text_[offset - 1] == '\r' && text_[offset] == '\n')
        --offset;
    return offset;
}

void TextModel::Select(size_t anchor, size_t caret) {
    anchor_ = NotInBreak(anchor);
    caret_ = NotInBreak(caret);
    goal_column_ = kNoGoal;
}

size_t TextModel::Prev(size_t offset) const {
    if (offset == 0) return 0;
    if (offset >= 2 && text_[offset - 2] == '\r' && text_[offset - 1] == '\n') return offset - 2;
    // The start of a UTF-8 sequence that ends here, if one does.
    for (size_t k = offset - 1; k + 4 > offset; --k) {
        if (!IsContinuation(text_[k])) return CharLength(text_, k) == offset - k ? k : offset - 1;
        if (k == 0) break;
    }
    return offset - 1;
}

size_t TextModel::Next(size_t offset) const {
    if (offset >= text_.size()) return text_.size();
    if (text_[offset] == '\r' && offset + 1 < text_.size() && text_[offset + 1] == '\n')
        return offset + 2;
    return offset + CharLength(text_, offset);
}

// ----------------------------------------------------------------- editing

void TextModel::Replace(size_t from, size_t to, std::string_view text) {
    assert(from <= to && "reversed range");
    to = std::min(to, text_.size());
    bool insertion = from >= to;
    from = NotInBreak(std::min(from, to));
    if (insertion)
        to = from;
    else if (to > 0 && to < text_.size() && text_[to - 1] == '\r' && text_[to] == '\n')
        ++to;
    text = text.substr(0, kMostBytes - (text_.size() - (to - from)));

    // The blocks of the lines the range touches are built again from the
    // first one's start to the end of those lines; the lines of the last
    // block after them stay as they are, as a block of their own unless
    // they fit in the one built before them.
    size_t first = HardLineOf(from);
    size_t last = HardLineOf(to);
    size_t bf = BlockOfLine(first), bl = BlockOfLine(last);
    bool has_next = last + 1 < HardCount();
    size_t lo = BlockStart(bf);
    size_t hi = has_next ? HardStart(last + 1) : text_.size();
    size_t first_line = BlockLine(bf);
    size_t old_lines = last + 1 - first_line;
    size_t tail_lines = BlockEndLine(bl) - (last + 1);
    size_t tail_end = BlockEnd(bl);
    Settle(bl + 1);

    ForgetColumnsFrom(from);
    text_.replace(from, to - from, text);
    size_t delta = text.size() - (to - from);  // modulo 2^N
    std::vector<Block> fresh;
    size_t lines = BuildBlocks(lo, hi + delta, !has_next, first_line, fresh);
    if (tail_lines > 0) {
        const Block &end = fresh.back();
        size_t end_lines = first_line + lines - end.line;
        if (end_lines + tail_lines > block_lines_ || tail_end + delta - end.start >= block_bytes_)
            fresh.push_back(
                {static_cast<Offset>(hi + delta), static_cast<uint32_t>(first_line + lines)});
    }

    // The fresh blocks take the place of [bf, bl].
    size_t old_count = bl + 1 - bf;
    size_t common = std::min(old_count, fresh.size());
    auto at = blocks_.begin() + static_cast<ptrdiff_t>(bf);
    std::copy(fresh.begin(), fresh.begin() + static_cast<ptrdiff_t>(common), at);
    if (fresh.size() > old_count)
        blocks_.insert(at + static_cast<ptrdiff_t>(old_count),
                       fresh.begin() + static_cast<ptrdiff_t>(old_count), fresh.end());
    else
        blocks_.erase(at + static_cast<ptrdiff_t>(common), at + static_cast<ptrdiff_t>(old_count));
    pending_from_ = bf + fresh.size();
    pending_delta_ += static_cast<Offset>(delta);  // and the shift modulo 2^32
    pending_lines_ += static_cast<uint32_t>(lines - old_lines);
    line_count_ += lines - old_lines;
    if (pending_from_ >= blocks_.size()) pending_delta_ = pending_lines_ = 0;
    found_line_ = kNone;

    wrap_dirty_ = true;
    // The edit may have joined a lone CR and a lone LF into a line end.
    anchor_ = caret_ = NotInBreak(from + text.size());
    goal_column_ = kNoGoal;
}

bool TextModel::DeleteBack() {
    if (HasSelection()) {
        ReplaceSelection({});
        return true;
    }
    if (caret_ == 0) return false;
    Replace(Prev(caret_), caret_, {});
    return true;
}

bool TextModel::DeleteForward() {
    if (HasSelection()) {
        ReplaceSelection({});
        return true;
    }
    if (caret_ >= text_.size()) return false;
    Replace(caret_, Next(caret_), {});
    return true;
}

void TextModel::MoveCaret(Move move, bool extend, size_t page) {
    size_t caret = caret_;
    size_t goal = kNoGoal;
    auto vertical = [&](long lines) {
        size_t line = LineOf(caret_);
        goal = goal_column_ != kNoGoal ? goal_column_ : ColumnOf(caret_);
        long target = static_cast<long>(line) + lines;
        target = std::max(0L, std::min(target, static_cast<long>(LineCount()) - 1));
        caret = OffsetAt(static_cast<size_t>(target), goal);
    };
    switch (move) {
        case Move::Left:
            caret = (HasSelection() && !extend) ? SelStart() : Prev(caret_);
            break;
        case Move::Right:
            caret = (HasSelection() && !extend) ? SelEnd() : Next(caret_);
            break;
        case Move::WordLeft:
            while (caret > 0 && std::isspace(static_cast<unsigned char>(text_[caret - 1]))) --caret;
            while (caret > 0 && !std::isspace(static_cast<unsigned char>(text_[caret - 1])))
                --caret;
            break;
        case Move::WordRight:
            while (caret < text_.size() && !std::isspace(static_cast<unsigned char>(text_[caret])))
                ++caret;
            while (caret < text_.size() && std::isspace(static_cast<unsigned char>(text_[caret])))
                ++caret;
            break;
        case Move::Up:
            vertical(-1);
            break;
        case Move::Down:
            vertical(1);
            break;
        case Move::PageUp:
            vertical(-static_cast<long>(std::max<size_t>(page, 1)));
            break;
        case Move::PageDown:
            vertical(static_cast<long>(std::max<size_t>(page, 1)));
            break;
        case Move::Home:
            caret = LineStart(LineOf(caret_));
            break;
        case Move::End: {
            size_t line = LineOf(caret_);
            caret = LineStart(line) + LineLength(line);
            break;
        }
        case Move::TextHome:
            caret = 0;
            break;
        case Move::TextEnd:
            caret = text_.size();
            break;
    }
    caret_ = NotInBreak(caret);
    if (!extend) anchor_ = caret_;
    goal_column_ = goal;
}

}  // namespace win
