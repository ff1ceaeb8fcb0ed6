// The text of an edit control, without painting or input: the bytes with
// CR LF line ends, the lines as the control shows them (the text's own lines,
// or those lines wrapped at word boundaries to a number of columns), the
// caret and the selection, and the edits and caret moves the keys make.
//
// Only the pair CR LF ends a line; a lone CR or LF is a character of its
// line. Offsets are byte offsets into the text. A character is as text.h
// has it (a well-formed UTF-8 sequence, otherwise a single byte shown as
// Latin-1) and takes the columns CharCells gives it; tabs stop every 8
// columns.
//
// The index of the text's own lines holds one entry for each block of
// consecutive lines (at most kBlockLines of them, and fewer than kBlockBytes
// bytes before the block's last line begins): where the block begins and the
// number of its first line. A line is found by its block and a scan through
// the block's bytes, so that a text of millions of short lines holds an
// index of a few bytes for each hundred lines. The index is kept up to date
// through edits: an edit rescans only the blocks it touches, and the shift it
// gives the blocks after them is applied lazily, so that typing at one place
// costs no work in proportion to the text beyond moving its bytes. Wrapped
// lines are computed again after an edit, when next asked for.
#pragma once

#ifndef PENSTAND_WIN_CONTROLS_INTERNALS
#error "textmodel.h belongs to the controls' library"
#endif

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text.h"

namespace win {

// The column after the character at byte i that stands at column: tabs stop
// every 8 columns, a wide character takes two, a combining mark none.
size_t Advance(std::string_view s, size_t i, size_t column);
// The columns a text takes when it starts at column 0.
size_t Columns(std::string_view s);

// The pieces (offset, length) of one line wrapped to columns >= 1: a piece
// ends after the last blank that fits, blanks that follow it hang past the
// edge with it, and a word longer than a whole line is cut at the edge.
// An empty line gives one empty piece.
std::vector<std::pair<size_t, size_t>> WrapPieces(std::string_view line, size_t columns);

class TextModel {
public:
    // A byte offset as the line index keeps it: a text holds at most
    // kMostBytes bytes (SetText keeps that much of a longer one).
    using Offset = uint32_t;
    static constexpr size_t kMostBytes = UINT32_MAX;

    // A block holds at most kBlockLines lines, and fewer than kBlockBytes
    // bytes lie between its start and the start of its last line.
    static constexpr size_t kBlockLines = 128;
    static constexpr size_t kBlockBytes = 4096;

    TextModel() : TextModel(kBlockLines, kBlockBytes) {}
    // With blocks of other limits (at least 1 each): for tests, which make
    // them small to have many blocks in a short text.
    TextModel(size_t block_lines, size_t block_bytes)
        : block_lines_(std::max<size_t>(block_lines, 1)),
          block_bytes_(std::max<size_t>(block_bytes, 1)) {
        SetText({});
    }

    // Replaces the whole text; the caret goes to its start.
    void SetText(std::string_view text);
    // SetText, taking the string's bytes over instead of copying them (a
    // text of tens of megabytes is then held once); text is left empty.
    void TakeText(std::string &&text);
    const std::string &Text() const { return text_; }
    size_t Length() const { return text_.size(); }

    // 0: a line is one of the text's own lines; otherwise they are wrapped
    // to that many columns.
    void SetWrapColumns(size_t columns);
    size_t WrapColumns() const { return wrap_columns_; }

    // The lines as shown, 0 at the top; there is always at least one.
    size_t LineCount() const;
    size_t LineStart(size_t line) const;
    // Without the CR LF that ends it.
    size_t LineLength(size_t line) const;
    // The line an offset lies in; at a wrap point, the line that begins there.
    size_t LineOf(size_t offset) const;
    std::string_view LineText(size_t line) const;

    // The column of an offset in its line, and the offset in a line nearest
    // to a column (at most the line's end).
    size_t ColumnOf(size_t offset) const;
    size_t OffsetAt(size_t line, size_t column) const;

    // The caret is the moving end of the selection, the anchor the fixed one.
    size_t Caret() const { return caret_; }
    size_t Anchor() const { return anchor_; }
    size_t SelStart() const { return std::min(anchor_, caret_); }
    size_t SelEnd() const { return std::max(anchor_, caret_); }
    bool HasSelection() const { return anchor_ != caret_; }
    // Offsets past the end are taken as the end; an offset between the CR
    // and the LF of a line end is taken as the CR.
    void Select(size_t anchor, size_t caret);

    // Replaces the bytes [from, to) by text (a range cutting a line end in
    // two is widened to take it whole, and as much of text is inserted as
    // keeps the whole within kMostBytes); the caret then stands after the
    // inserted text, with nothing selected.
    void Replace(size_t from, size_t to, std::string_view text);
    void ReplaceSelection(std::string_view text) { Replace(SelStart(), SelEnd(), text); }
    // Backspace and Delete: the selection, or the character (a line end
    // counts as one) before or after the caret. False when nothing changed.
    bool DeleteBack();
    bool DeleteForward();

    enum class Move {
        Left,
        Right,
        WordLeft,
        WordRight,
        Up,
        Down,
        PageUp,
        PageDown,
        Home,  // of the line
        End,
        TextHome,
        TextEnd,
    };
    // Moves the caret; with extend the anchor stays, otherwise the selection
    // goes. page is the number of lines PageUp and PageDown move.
    void MoveCaret(Move move, bool extend, size_t page = 1);

private:
    // One block of lines: where its first line starts and that line's number.
    struct Block {
        Offset start;
        uint32_t line;
    };
    // Builds blocks for the lines that start in [lo, hi) of text_ (lo a
    // line's start, its number line), and for one at hi with at_end, and
    // appends them to out; returns the number of lines.
    size_t BuildBlocks(size_t lo, size_t hi, bool at_end, size_t line,
                       std::vector<Block> &out) const;

    size_t HardCount() const { return line_count_; }
    size_t BlockStart(size_t b) const {
        return b >= pending_from_ ? static_cast<Offset>(blocks_[b].start + pending_delta_)
                                  : blocks_[b].start;
    }
    size_t BlockLine(size_t b) const {
        return b >= pending_from_ ? static_cast<uint32_t>(blocks_[b].line + pending_lines_)
                                  : blocks_[b].line;
    }
    // Where the block after b begins (the text's end after the last one),
    // and the number of its first line (the line count after the last one).
    size_t BlockEnd(size_t b) const {
        return b + 1 < blocks_.size() ? BlockStart(b + 1) : text_.size();
    }
    size_t BlockEndLine(size_t b) const {
        return b + 1 < blocks_.size() ? BlockLine(b + 1) : line_count_;
    }
    size_t BlockOfLine(size_t line) const;
    size_t BlockOfOffset(size_t offset) const;
    size_t HardStart(size_t i) const;
    size_t HardEnd(size_t i) const;
    size_t HardLineOf(size_t offset) const;
    // Applies the pending shift so that the blocks before k are exact.
    void Settle(size_t k);
    // After text_ is replaced: the line index built anew, the caret at 0.
    void Reindex();
    void EnsureWrap() const;
    size_t Prev(size_t offset) const;
    size_t Next(size_t offset) const;
    size_t NotInBreak(size_t offset) const;

    std::string text_;
    size_t block_lines_;
    size_t block_bytes_;
    // The blocks in order, the first at 0. Entries from pending_from_ on
    // are short of their values by pending_delta_ and pending_lines_
    // (modulo 2^32).
    std::vector<Block> blocks_;
    size_t line_count_ = 1;
    size_t pending_from_ = 0;
    Offset pending_delta_ = 0;
    uint32_t pending_lines_ = 0;
    // The line HardStart or HardLineOf found last and its start, where a
    // scan for a later line of the same block may begin (lines shown one
    // after another are asked for in turn); forgotten at every edit.
    mutable size_t found_line_ = kNone;
    mutable size_t found_start_ = 0;
    static constexpr size_t kNone = static_cast<size_t>(-1);

    size_t wrap_columns_ = 0;
    struct Piece {
        size_t start;
        size_t length;
    };
    mutable std::vector<Piece> wrapped_;
    mutable bool wrap_dirty_ = true;

    // Columns counted lately, by line start, so that the caret's column at
    // the end of a long line being typed costs only what was typed since.
    // An entry holds while the text before its offset stays as it was.
    struct ColumnMark {
        size_t start = static_cast<size_t>(-1);
        size_t offset = 0;
        size_t column = 0;
    };
    mutable ColumnMark column_marks_[4];
    mutable size_t next_mark_ = 0;
    void ForgetColumnsFrom(size_t offset);

    size_t anchor_ = 0;
    size_t caret_ = 0;
    // The column Up and Down keep to while they move through shorter lines.
    size_t goal_column_ = kNoGoal;
    static constexpr size_t kNoGoal = static_cast<size_t>(-1);
};

}  // namespace win
