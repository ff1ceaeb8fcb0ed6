// One rule for characters and their cells, held against every place that
// cuts, measures or draws text: the layer's decoder, the edit control's
// caret, the terminal's cells, the desktop's pixels, and the mail text the
// list and the reader are given.
#include "win/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framebuffer/framebuffer.h"
#include "headless/headless.h"
#include "mailbox/mimetext.h"
#include "terminal/cellgrid.h"
#include "win/internal.h"
#include "win/resource.h"
#include "win/windows.h"

namespace {

using win::Color;

struct Case {
    const char *what;
    std::string bytes;
    std::vector<char32_t> chars;
    int cells;
};

const std::vector<Case> &Cases() {
    static const std::vector<Case> cases = {
        {"ASCII and a two-byte letter", "a\xC3\xA9", {U'a', 0xE9}, 2},
        {"three bytes", "\xE2\x82\xAC", {0x20AC}, 1},
        {"a wide character", "\xE4\xB8\xAD", {0x4E2D}, 2},
        {"an emoji of two cells", "\xF0\x9F\xA4\x94", {0x1F914}, 2},
        {"a combining mark takes no cell", "e\xCC\x81", {U'e', 0x301}, 1},
        {"cut short", "\xC3", {0xC3}, 1},
        {"no continuation byte", "\xC3(", {0xC3, U'('}, 2},
        {"overlong, two bytes", "\xC0\xAF", {0xC0, 0xAF}, 2},
        {"overlong, three bytes", "\xE0\x80\xAF", {0xE0, 0x80, 0xAF}, 3},
        {"a surrogate", "\xED\xA0\x80", {0xED, 0xA0, 0x80}, 3},
        {"past U+10FFFF", "\xF4\x90\x80\x80", {0xF4, 0x90, 0x80, 0x80}, 4},
        {"a lead that begins nothing", "\xF8\x88\x80\x80\x80", {0xF8, 0x88, 0x80, 0x80, 0x80}, 5},
        {"stray bytes", "\x80\xFF", {0x80, 0xFF}, 2},
    };
    return cases;
}

// The cells a surface painted with the Window colour in row 0, the
// background of the text drawn there.
int WindowCells(const front::CellGrid &grid) {
    int n = 0;
    for (int col = 0; col < grid.Cols(); ++col) n += grid.At(col, 0).bg == Color::Window;
    return n;
}

int TerminalCells(std::string_view bytes) {
    front::CellGrid grid(120, 1);
    grid.Text(0, 0, bytes, Color::WindowText, Color::Window, RECT{0, 0, 960, 16});
    return WindowCells(grid);
}

TEST(Text, DecoderAndCells) {
    for (const Case &c : Cases()) {
        SCOPED_TRACE(c.what);
        std::vector<char32_t> got;
        for (size_t i = 0; i < c.bytes.size();) got.push_back(win::NextChar(c.bytes, i));
        EXPECT_EQ(got, c.chars);
        EXPECT_EQ(win::TextCells(c.bytes), static_cast<size_t>(c.cells));
    }
}

// A text well formed as it stands is kept; otherwise each byte outside a
// sequence becomes its Latin-1 character, which shows in the same cells.
TEST(Text, WellFormedKeepsWhatTheScreenShows) {
    for (const Case &c : Cases()) {
        SCOPED_TRACE(c.what);
        bool lone = false;
        for (size_t i = 0; i < c.bytes.size(); i += win::CharLength(c.bytes, i))
            lone = lone || (win::CharLength(c.bytes, i) == 1 &&
                            static_cast<unsigned char>(c.bytes[i]) >= 0x80);
        EXPECT_EQ(win::IsWellFormed(c.bytes), !lone);
        std::string fixed = win::WellFormed(c.bytes);
        EXPECT_TRUE(win::IsWellFormed(fixed));
        std::vector<char32_t> got;
        for (size_t i = 0; i < fixed.size();) got.push_back(win::NextChar(fixed, i));
        EXPECT_EQ(got, c.chars);
    }
}

TEST(Text, SurfacesDrawTheCellsCounted) {
    std::string error;
    const front::Font *font = front::SystemFont(&error);
    ASSERT_NE(font, nullptr) << error;
    for (const Case &c : Cases()) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TerminalCells(c.bytes), c.cells);
        front::Framebuffer fb(960, 16, *font);
        fb.Text(0, 0, c.bytes, Color::WindowText, Color::Window, RECT{0, 0, 960, 16});
        int paper = 0;
        for (int x = 0; x < 960; ++x) paper += fb.Pixel(x, 15) != front::ColorRgb(Color::Desktop);
        EXPECT_EQ(paper, c.cells * win::kCharWidth);
        EXPECT_EQ(fb.TextWidth(c.bytes), c.cells * win::kCharWidth);
    }
}

// Header texts and the reader's view are well formed, and show in the
// cells their bytes took.
TEST(Text, MailTextIsWellFormedInTheSameCells) {
    for (const Case &c : Cases()) {
        SCOPED_TRACE(c.what);
        std::string subject = mimetext::HeaderText(c.bytes);
        EXPECT_TRUE(win::IsWellFormed(subject));
        EXPECT_EQ(TerminalCells(subject), c.cells);
        std::string sender = mimetext::SenderName("x" + c.bytes + " <a@example.org>");
        EXPECT_TRUE(win::IsWellFormed(sender));
        std::string view = mimetext::DecodedView("Subject: s\n\n" + c.bytes + "\n");
        EXPECT_TRUE(win::IsWellFormed(view));
        // A message whose first line is no header is shown as it stands.
        std::string bare = mimetext::DecodedView(c.bytes + " is no header\n");
        EXPECT_TRUE(win::IsWellFormed(bare));
        EXPECT_EQ(TerminalCells(bare.substr(0, bare.find(' '))), c.cells);
    }
}

// A sender and a subject full of wide characters: the list text fits the
// columns it is given, and the date stands after the sender's 20 columns.
TEST(Text, ListTextOfWideCharactersFitsItsCells) {
    const std::string from =
        "=?utf-8?b?8J+klPCfpJTwn6SU8J+klPCfpJTwn6SU8J+klPCfpJTwn6SU8J+klPCfpJTwn6SU?= "
        "<t@example.org>";
    const std::string subject =
        "=?utf-8?b?5pel5pys8J+klOaXpeacrPCfpJTml6XmnKzwn6SU5pel5pys8J+klOaXpeacrPCfpJTml6XmnKzwn6SU"
        "5pel5pys8J+klOaXpeacrPCfpJTml6XmnKzwn6SU5pel5pys8J+klA==?=";
    for (size_t columns : {67u, 40u, 20u}) {
        SCOPED_TRACE(columns);
        std::string line =
            mimetext::ListText(from, "Mon, 3 Jan 1994 10:00:00 +0000", subject, columns);
        front::CellGrid grid(200, 1);
        grid.Text(0, 0, line, Color::WindowText, Color::Window, RECT{0, 0, 1600, 16});
        EXPECT_LE(WindowCells(grid), static_cast<int>(columns));
        EXPECT_GE(WindowCells(grid), static_cast<int>(columns) - 1) << "the subject runs on";
        if (columns >= 32) {
            std::u32string date;
            for (int col = 21; col < 31; ++col) date += grid.At(col, 0).ch;
            EXPECT_EQ(date, U"1994-01-03");
        }
    }
}

const char *kEditScript = R"(
EDITBOX DIALOG 0, 0, 200, 40
STYLE WS_POPUP | DS_MODALFRAME
BEGIN
    CONTROL "", 201, "EDIT", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 4, 4, 180, 12
END
)";

std::string g_editText;
HWND g_edit = 0;

BOOL EditProc(HWND h, UINT msg, WPARAM, LPARAM) {
    if (msg != WM_INITDIALOG) return FALSE;
    SetDlgItemText(h, 201, g_editText.c_str());
    g_edit = GetDlgItem(h, 201);
    return TRUE;
}

// The caret's column after a text in an edit control, painted in a
// terminal's cells: a dialog run of its own, which the first wait ends.
int CaretColumnAfter(const std::string &text) {
    win::ResetForTests();
    win::res::ResourceSet set;
    std::string err;
    EXPECT_TRUE(win::res::ParseScript(kEditScript, nullptr, set, err)) << err;
    win::res::Install(&set);
    front::Headless fe{640, 160};
    front::CellGrid grid{80, 10};
    win::SetFrontEnd(&fe);
    fe.onIdle = [&] {
        SendMessage(g_edit, EM_SETSEL, static_cast<WPARAM>(text.size()),
                    static_cast<LPARAM>(text.size()));
        win::PaintScreen(grid, RECT{0, 0, 640, 160});
        return false;
    };
    g_editText = text;
    DialogBox(1, "EDITBOX", 0, EditProc);
    win::SetFrontEnd(nullptr);
    win::res::Install(nullptr);
    win::ResetForTests();
    int col = -1, row = -1;
    EXPECT_TRUE(grid.CaretCell(col, row));
    return col;
}

TEST(EditCaret, StandsAfterTheCellsOfTheText) {
    int start = CaretColumnAfter("");
    for (const Case &c : Cases()) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CaretColumnAfter(c.bytes) - start, c.cells);
    }
}

}  // namespace
