#include "controls/textmodel.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using Move = win::TextModel::Move;
using Pieces = std::vector<std::pair<size_t, size_t>>;

std::vector<std::string> Lines(const win::TextModel &m) {
    std::vector<std::string> out;
    for (size_t i = 0; i < m.LineCount(); ++i) out.emplace_back(m.LineText(i));
    return out;
}

TEST(WrapPieces, Cases) {
    struct Case {
        const char *line;
        size_t columns;
        Pieces want;
    } cases[] = {
        {"", 5, {{0, 0}}},
        {"abc", 5, {{0, 3}}},
        {"abcde", 5, {{0, 5}}},
        {"abcdefgh", 5, {{0, 5}, {5, 3}}},            // a word longer than the width
        {"ab cdefgh", 5, {{0, 3}, {3, 5}, {8, 1}}},   // cut after the blank, then the word
        {"one two three", 8, {{0, 8}, {8, 5}}},       // the blank at the edge stays above
        {"hello world foo", 11, {{0, 12}, {12, 3}}},  // a blank past the edge hangs
        {"a    b", 2, {{0, 5}, {5, 1}}},              // all the blanks hang
        {"\tab", 8, {{0, 1}, {1, 2}}},                // a tab fills to column 8
        {"x", 1, {{0, 1}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(win::WrapPieces(c.line, c.columns), c.want)
            << '"' << c.line << "\" at " << c.columns;
}

TEST(TextModel, LinesEndOnlyAtCrLf) {
    struct Case {
        const char *text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {""}},
        {"ab\r\ncd\r\n", {"ab", "cd", ""}},
        {"a\nb\rc", {"a\nb\rc"}},
        {"\r\n\r\n", {"", "", ""}},
        {"x\r\r\ny", {"x\r", "y"}},
    };
    for (const Case &c : cases) {
        win::TextModel m;
        m.SetText(c.text);
        EXPECT_EQ(Lines(m), c.lines) << c.text;
        EXPECT_EQ(m.Text(), c.text);
    }
}

TEST(TextModel, WrappedLinesCoverTheText) {
    win::TextModel m;
    m.SetText("alice@example.com, bob@example.com, averyveryverylongaddress@example.org\r\nx");
    m.SetWrapColumns(20);
    EXPECT_EQ(Lines(m),
              (std::vector<std::string>{"alice@example.com, ", "bob@example.com, ",
                                        "averyveryverylongadd", "ress@example.org", "x"}));
    EXPECT_EQ(m.LineOf(m.LineStart(1)), 1u);  // a wrap point belongs to the line after it
    m.SetWrapColumns(0);
    EXPECT_EQ(m.LineCount(), 2u);
}

// The text's own lines, worked out from its bytes alone: (start, length).
Pieces ReferenceLines(const std::string &s) {
    Pieces lines;
    size_t start = 0;
    for (size_t i = 0; i + 1 < s.size(); ++i) {
        if (s[i] == '\r' && s[i + 1] == '\n') {
            lines.emplace_back(start, i - start);
            start = i + 2;
        }
    }
    lines.emplace_back(start, s.size() - start);
    return lines;
}

// Random edits, with line ends among them, keep the line index equal to the
// lines the bytes have and the wrapped lines equal to those of a model built
// from scratch, with blocks of lines of the usual size and of very small ones
// (so that edits span, split and join many of them).
TEST(TextModel, IncrementalIndexMatchesTheText) {
    std::mt19937 rng(7);
    const char *pieces[] = {"a", "bc ", "\r\n", "\r", "\n", "word\r\nnext", "", "\r\n\r\n"};
    struct Blocks {
        size_t lines, bytes;
    } const blocks[] = {
        {win::TextModel::kBlockLines, win::TextModel::kBlockBytes}, {1, 1}, {3, 10}, {2, 40}};
    for (Blocks limits : blocks) {
        for (size_t wrap : {0u, 4u}) {
            SCOPED_TRACE("blocks of " + std::to_string(limits.lines) + " lines, " +
                         std::to_string(limits.bytes) + " bytes; wrap " + std::to_string(wrap));
            win::TextModel m(limits.lines, limits.bytes);
            m.SetWrapColumns(wrap);
            m.SetText("start\r\nof\r\nthe text\r\n");
            for (int step = 0; step < 2000; ++step) {
                size_t len = m.Length();
                size_t from = len ? rng() % (len + 1) : 0;
                size_t to = from + (rng() % 2 == 0 ? rng() % 8 : 0);
                m.Replace(from, std::min(to, len), pieces[rng() % std::size(pieces)]);
                if (wrap) {
                    win::TextModel fresh;
                    fresh.SetWrapColumns(wrap);
                    fresh.SetText(m.Text());
                    ASSERT_EQ(Lines(m), Lines(fresh)) << "step " << step;
                    continue;
                }
                Pieces want = ReferenceLines(m.Text());
                ASSERT_EQ(m.LineCount(), want.size()) << "step " << step;
                // Asked for out of order too, as scrolling and clicks do.
                for (size_t k = 0; k < want.size(); ++k) {
                    size_t line = k % 2 ? want.size() - 1 - k / 2 : k / 2;
                    ASSERT_EQ(m.LineStart(line), want[line].first) << "step " << step;
                    ASSERT_EQ(m.LineLength(line), want[line].second) << "step " << step;
                }
                size_t line = 0;
                for (size_t at = 0; at <= m.Length(); ++at) {
                    while (line + 1 < want.size() && want[line + 1].first <= at) ++line;
                    ASSERT_EQ(m.LineOf(at), line) << "step " << step << " offset " << at;
                }
            }
        }
    }
}

TEST(TextModel, EditsTakeLineEndsWhole) {
    win::TextModel m;
    m.SetText("ab\r\ncd");
    m.Select(3, 3);  // between CR and LF: taken as the CR
    EXPECT_EQ(m.Caret(), 2u);
    m.Select(4, 4);
    EXPECT_TRUE(m.DeleteBack());
    EXPECT_EQ(m.Text(), "abcd");
    EXPECT_EQ(m.Caret(), 2u);
    m.ReplaceSelection("\r\n");
    EXPECT_TRUE(m.DeleteForward());
    EXPECT_EQ(m.Text(), "ab\r\nd");
    m.Replace(3, 3, "X");  // an insertion into a line end goes before it
    EXPECT_EQ(m.Text(), "abX\r\nd");
    m.Select(0, 0);
    EXPECT_FALSE(m.DeleteBack());
    m.Select(m.Length(), m.Length());
    EXPECT_FALSE(m.DeleteForward());
}

// An edit that joins a lone CR and a lone LF into a line end leaves the
// caret before it, so that the next Backspace or Delete takes whole
// characters.
TEST(TextModel, EditsThatMakeALineEnd) {
    struct Case {
        const char *name, *text;
        size_t from, to;
        const char *insert, *after, *thenBack, *thenForward;
        size_t caret;
    };
    const Case cases[] = {
        {"delete between CR and LF", "a\rX\nb", 2, 3, "", "a\r\nb", "\r\nb", "ab", 1},
        {"insert a CR before an LF", "a\nb", 1, 1, "\r", "a\r\nb", "\r\nb", "ab", 1},
        {"insert an LF after a CR", "a\rb", 2, 2, "\n", "a\r\nb", "ab", "a\r\n", 3},
        {"replace so CR meets LF", "q\rYY\n", 2, 4, "", "q\r\n", "\r\n", "q", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (bool back : {true, false}) {
            win::TextModel m;
            m.SetText(c.text);
            m.Replace(c.from, c.to, c.insert);
            EXPECT_EQ(m.Text(), c.after);
            EXPECT_EQ(m.Caret(), c.caret);
            EXPECT_TRUE(back ? m.DeleteBack() : m.DeleteForward());
            EXPECT_EQ(m.Text(), back ? c.thenBack : c.thenForward);
        }
    }
}

TEST(TextModel, CaretMoves) {
    win::TextModel m;
    m.SetText("first line\r\nab\r\nthird line\r\n");
    struct Case {
        size_t from;
        Move move;
        size_t want;
    } cases[] = {
        {12, Move::Left, 10},  // over the line end in one step
        {10, Move::Right, 12},   {0, Move::Left, 0},      {5, Move::Home, 0},
        {5, Move::End, 10},      {7, Move::Down, 14},  // column 7 is past "ab": its end
        {14, Move::Up, 2},       {3, Move::TextEnd, 28},  {20, Move::TextHome, 0},
        {0, Move::WordRight, 6}, {9, Move::WordLeft, 6},  {0, Move::Up, 0},
        {26, Move::Down, 28},    {0, Move::PageDown, 16},
    };
    for (const Case &c : cases) {
        m.Select(c.from, c.from);
        m.MoveCaret(c.move, false, 2);
        EXPECT_EQ(m.Caret(), c.want) << "from " << c.from << " move " << int(c.move);
        EXPECT_FALSE(m.HasSelection());
    }
    // Up and Down keep the column through a shorter line.
    m.Select(7, 7);
    m.MoveCaret(Move::Down, false);
    m.MoveCaret(Move::Down, false);
    EXPECT_EQ(m.Caret(), 23u);
    // Shift extends from the anchor; a plain Left then goes to the start.
    m.Select(3, 3);
    m.MoveCaret(Move::End, true);
    EXPECT_EQ(m.SelStart(), 3u);
    EXPECT_EQ(m.SelEnd(), 10u);
    m.MoveCaret(Move::Left, false);
    EXPECT_EQ(m.Caret(), 3u);
}

TEST(TextModel, ColumnsWithTabs) {
    win::TextModel m;
    m.SetText("a\tb\r\nxy");
    EXPECT_EQ(m.ColumnOf(2), 8u);
    EXPECT_EQ(m.ColumnOf(3), 9u);
    EXPECT_EQ(m.OffsetAt(0, 3), 1u);   // nearer to the tab's start
    EXPECT_EQ(m.OffsetAt(0, 6), 2u);   // nearer to its end
    EXPECT_EQ(m.OffsetAt(1, 40), 7u);  // past the end of a line: its end
}

TEST(TextModel, Utf8CharactersAreOneColumnAndOneStep) {
    struct Case {
        const char *s;
        size_t at;
        size_t length;
    } lengths[] = {
        {"a", 0, 1},
        {"\xC3\xA9", 0, 2},          // é
        {"\xE2\x82\xAC", 0, 3},      // €
        {"\xF0\x9F\x98\x80", 0, 4},  // an emoji
        {"\xE9x", 0, 1},             // Latin-1 é: a byte of its own
        {"\xE2\x82", 0, 1},          // cut short
        {"\xA9", 0, 1},              // a stray continuation byte
    };
    for (const Case &c : lengths) EXPECT_EQ(win::CharLength(c.s, c.at), c.length) << c.s;
    EXPECT_EQ(win::Columns("a\xC3\xA9\tb"), 9u);
    EXPECT_EQ(win::WrapPieces("\xC3\xA9\xC3\xA9\xC3\xA9 \xC3\xA9\xC3\xA9", 4),
              (Pieces{{0, 7}, {7, 4}}));

    win::TextModel m;
    m.SetText("x\xE2\x82\xACy\xE9z");
    EXPECT_EQ(m.ColumnOf(4), 2u);  // after the euro sign
    EXPECT_EQ(m.OffsetAt(0, 2), 4u);
    m.Select(1, 1);
    m.MoveCaret(Move::Right, false);
    EXPECT_EQ(m.Caret(), 4u);
    m.MoveCaret(Move::Left, false);
    EXPECT_EQ(m.Caret(), 1u);
    m.Select(4, 4);
    EXPECT_TRUE(m.DeleteBack());
    EXPECT_EQ(m.Text(), "xy\xE9z");
    m.Select(3, 3);
    EXPECT_TRUE(m.DeleteBack());  // the Latin-1 byte alone
    EXPECT_EQ(m.Text(), "xyz");
}

TEST(TextModel, TwentyMegabytes) {
    std::string big;
    big.reserve(21 << 20);
    std::string line = "Lorem ipsum dolor sit amet, consectetur adipiscing elit.\r\n";
    while (big.size() < (20u << 20)) big += line;
    size_t lines = big.size() / line.size() + 1;
    win::TextModel m;
    m.SetText(big);
    EXPECT_EQ(m.LineCount(), lines);
    // Typing in the middle, line ends included.
    size_t mid = (lines / 2) * line.size();
    m.Select(mid, mid);
    for (char c : std::string("typed")) m.ReplaceSelection(std::string(1, c));
    m.ReplaceSelection("\r\n");
    EXPECT_EQ(m.LineCount(), lines + 1);
    EXPECT_EQ(m.LineText(lines / 2), "typed");
    EXPECT_EQ(m.LineText(lines / 2 + 1), line.substr(0, line.size() - 2));
    EXPECT_EQ(m.LineStart(lines), big.size() + 7);
    EXPECT_EQ(m.Length(), big.size() + 7);
    // Handed a short text, the model lets the long one's bytes go.
    m.TakeText(std::string("x"));
    EXPECT_EQ(m.Text(), "x");
    EXPECT_LT(m.Text().capacity(), 1024u);
}

}  // namespace

namespace {

// The columns a model remembers between calls must be those a fresh count
// gives, whatever edits came in between, with tabs and UTF-8 in the lines.
TEST(TextModelColumns, RememberedColumnsFollowEveryEdit) {
    std::mt19937 rng(7);
    const char *pieces[] = {"a", "\t", "\xc3\xa9", "word ", "\r\n", "\xe4\xb8\xad", "xy"};
    for (size_t wrap : {size_t{0}, size_t{12}}) {
        win::TextModel m;
        m.SetWrapColumns(wrap);
        for (int step = 0; step < 400; ++step) {
            size_t len = m.Length();
            size_t at = len ? rng() % (len + 1) : 0;
            while (at < len && (static_cast<unsigned char>(m.Text()[at]) & 0xC0) == 0x80) ++at;
            if (at > 0 && at < len && m.Text()[at - 1] == '\r' && m.Text()[at] == '\n') ++at;
            if (rng() % 4 == 0 && at < len) {
                m.Replace(at, std::min(len, at + 1 + rng() % 3), "");
            } else {
                m.Replace(at, at, pieces[rng() % std::size(pieces)]);
            }
            win::TextModel fresh;
            fresh.SetWrapColumns(wrap);
            fresh.SetText(m.Text());
            for (size_t probe : {m.Caret(), m.Length(), at}) {
                if (probe > m.Length()) continue;
                ASSERT_EQ(m.ColumnOf(probe), fresh.ColumnOf(probe))
                    << "step " << step << " offset " << probe;
            }
        }
    }
}

}  // namespace

namespace {

// Wide characters take two columns, as the surfaces draw them in two cells,
// and combining marks none, so that the caret stands after what is shown.
TEST(TextModelColumns, WideCharactersTakeTwoColumns) {
    struct Case {
        const char *text;
        size_t offset;
        size_t column;
    } cases[] = {
        {"a\xe4\xb8\xad"
         "b",
         1, 1},  // before the wide character
        {"a\xe4\xb8\xad"
         "b",
         4, 3},  // after it
        {"a\xe4\xb8\xad"
         "b",
         5, 4},                     // after the b
        {"e\xcc\x81x", 3, 1},       // e with a combining acute: one column
        {"\t\xe4\xb8\xad", 4, 10},  // a tab, then a wide character
    };
    for (const Case &c : cases) {
        win::TextModel m;
        m.SetText(c.text);
        EXPECT_EQ(m.ColumnOf(c.offset), c.column) << c.text << " at " << c.offset;
        EXPECT_EQ(m.OffsetAt(0, c.column), c.offset) << c.text << " column " << c.column;
    }
}

}  // namespace

namespace {

// Typing arrives a byte at a time: a character's column must not be fixed
// before its last byte is in.
TEST(TextModelColumns, CharactersTypedByteByByte) {
    win::TextModel m;
    std::string typed = "h\xc3\xa9 \xe4\xb8\xad\xe6\x96\x87 ok";
    for (char b : typed) {
        m.ReplaceSelection(std::string(1, b));
        m.ColumnOf(m.Caret());
    }
    EXPECT_EQ(m.ColumnOf(m.Caret()), 10u);
}

}  // namespace
