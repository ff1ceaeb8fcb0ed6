#include "textmodel.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cstring>
#include <iterator>

#include "paint.h"

namespace win {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The starts of the lines that begin in [lo, hi) of text, after a CR LF,
// appended to out; with include_hi also one that begins at hi.
void ScanBreaks(const std::string &text, size_t lo, size_t hi, bool include_hi,
                std::vector<TextModel::Offset> &out) {
    const char *base = text.data();
    size_t pos = lo;
    while (pos < hi) {
        // A short line's end is looked for byte by byte: a call to memchr
        // for each of millions of short lines costs more than their bytes.
        constexpr size_t kNear = 16;
        size_t lf = pos, near = std::min(hi, pos + kNear);
        while (lf < near && base[lf] != '\n') ++lf;
        if (lf == near) {
            if (near == hi) break;
            const void *hit = std::memchr(base + near, '\n', hi - near);
            if (!hit) break;
            lf = static_cast<size_t>(static_cast<const char *>(hit) - base);
        }
        if (lf > lo && base[lf - 1] == '\r' && (lf + 1 < hi || (include_hi && lf + 1 == hi)))
            out.push_back(static_cast<TextModel::Offset>(lf + 1));
        pos = lf + 1;
    }
}

}  // namespace

size_t CharLength(std::string_view s, size_t i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = c >= 0xF0 && c < 0xF5   ? 4
               : c >= 0xE0 && c < 0xF0 ? 3
               : c >= 0xC2 && c < 0xE0 ? 2
                                       : 1;
    if (n == 1 || i + n > s.size()) return 1;
    for (size_t k = 1; k < n; ++k)
        if (!IsContinuation(s[i + k])) return 1;
    return n;
}

size_t Advance(std::string_view s, size_t i, size_t column) {
    if (s[i] == '\t') return column + 8 - column % 8;
    size_t n = CharLength(s, i);
    return column + static_cast<size_t>(CharCells(DecodeChar(s.data() + i, n)));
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

void TextModel::SetText(std::string_view text) {
    text_.assign(text.substr(0, kMostBytes));
    Reindex();
}

void TextModel::TakeText(std::string &&text) {
    text_ = std::move(text);
    text.clear();
    if (text_.size() > kMostBytes) text_.resize(kMostBytes);
    Reindex();
}

void TextModel::Reindex() {
    ForgetColumnsFrom(0);
    // The index is sized once for the text's lines: growing it by doubling
    // would hold up to twice its size, and copy it, for a text of millions
    // of lines.
    std::vector<Offset>().swap(starts_);
    starts_.reserve(static_cast<size_t>(std::count(text_.begin(), text_.end(), '\n')) + 1);
    starts_.push_back(0);
    ScanBreaks(text_, 0, text_.size(), true, starts_);
    pending_from_ = starts_.size();
    pending_delta_ = 0;
    wrap_dirty_ = true;
    anchor_ = caret_ = 0;
    goal_column_ = kNoGoal;
}

void TextModel::SetWrapColumns(size_t columns) {
    if (columns == wrap_columns_) return;
    wrap_columns_ = columns;
    wrap_dirty_ = true;
}

size_t TextModel::HardEnd(size_t i) const {
    return i + 1 < HardCount() ? HardStart(i + 1) - 2 : text_.size();
}

size_t TextModel::HardLineOf(size_t offset) const {
    size_t lo = 0, hi = HardCount();  // HardStart(lo) <= offset < HardStart(hi)
    while (hi - lo > 1) {
        size_t mid = lo + (hi - lo) / 2;
        if (HardStart(mid) <= offset)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

void TextModel::Settle(size_t k) {
    if (k > pending_from_) {
        for (size_t i = pending_from_; i < k; ++i) starts_[i] += pending_delta_;
    } else {
        for (size_t i = k; i < pending_from_; ++i) starts_[i] -= pending_delta_;
    }
    pending_from_ = k;
}

void TextModel::EnsureWrap() const {
    if (!wrap_dirty_ || wrap_columns_ == 0) return;
    wrapped_.clear();
    for (size_t i = 0; i < HardCount(); ++i) {
        size_t start = HardStart(i);
        std::string_view line(text_.data() + start, HardEnd(i) - start);
        for (auto [offset, length] : WrapPieces(line, wrap_columns_))
            wrapped_.push_back({start + offset, length});
    }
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

    size_t first = HardLineOf(from);
    size_t last = HardLineOf(to);
    bool has_next = last + 1 < HardCount();
    size_t lo = HardStart(first);
    size_t hi = has_next ? HardStart(last + 1) : text_.size();
    Settle(last + 1);

    ForgetColumnsFrom(from);
    text_.replace(from, to - from, text);
    size_t delta = text.size() - (to - from);  // modulo 2^N
    std::vector<Offset> fresh;
    ScanBreaks(text_, lo, hi + delta, !has_next, fresh);

    starts_.erase(starts_.begin() + static_cast<ptrdiff_t>(first) + 1,
                  starts_.begin() + static_cast<ptrdiff_t>(last) + 1);
    starts_.insert(starts_.begin() + static_cast<ptrdiff_t>(first) + 1, fresh.begin(), fresh.end());
    pending_from_ = first + 1 + fresh.size();
    pending_delta_ += static_cast<Offset>(delta);  // and the shift modulo 2^32
    if (pending_from_ >= starts_.size()) pending_delta_ = 0;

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
