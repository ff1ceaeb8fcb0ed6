// The CellGrid: rectangles snapped to cells, the look of each primitive in
// characters, and text snapshots of a dialog and a message box painted by
// the layer.

#include <gtest/gtest.h>

#include <string>

#include "framebuffer/framebuffer.h"
#include "headless/headless.h"
#include "terminal/cellgrid.h"
#include "win/internal.h"
#include "win/resource.h"
#include "win/windows.h"

namespace {

using front::CellGrid;
using front::CellRect;
using front::Framebuffer;
using front::SnapRect;
using win::Color;

// Ends each row with a newline, the last one included, so the result compares directly with what
// ToString returns for a grid of that many rows.
std::string Rows(std::initializer_list<const char *> rows) {
    std::string s;
    for (const char *r : rows) s += std::string(r) + "\n";
    return s;
}

// ------------------------------------------------------------ snapping

TEST(CellGridSnap, RectanglesCoverTheCellsWhoseCentresTheyHold) {
    // A cell is 8 x 16 pixels, so column c has its centre at x = 8c + 4 and row r at y = 16r + 8.
    // The 640 x 480 screen therefore gives 80 x 30 cells. In the caption case, centre 4 lies past
    // the left edge 3 and centre 636 before the right edge 637, so all 80 columns stay. Vertically
    // 8 is inside 3 to 21 but 24 is not, which leaves row 0 alone.
    struct Case {
        RECT r;
        CellRect want;
        const char *what;
    } cases[] = {
        {{0, 0, 640, 480}, {0, 0, 80, 30}, "the whole screen"},
        {{3, 3, 637, 21}, {0, 0, 80, 1}, "a caption under a three-pixel frame"},
        {{3, 21, 637, 37}, {0, 1, 80, 2}, "the menu bar below it"},
        {{3, 37, 637, 477}, {0, 2, 80, 30}, "the client area"},
        {{4, 8, 12, 24},
         {0, 0, 1, 1},
         "a centre on the left or top edge is in, on the right or bottom out"},
        {{5, 9, 11, 23}, {1, 1, 1, 1}, "no centre inside: empty"},
        {{-8, -16, 8, 16}, {-1, -1, 1, 1}, "negative coordinates"},
        {{20, 40, 10, 30}, {2, 2, 2, 2}, "an upside-down rectangle is empty"},
    };
    for (const Case &c : cases) {
        // An empty result still has a position: the first cell whose centre is at or past the left
        // and top edges. For {20, 40, 10, 30} that is cell 2,2. The right edge alone would give
        // column 1, so it is raised to 2 and the width never goes negative.
        CellRect got = SnapRect(c.r);
        EXPECT_EQ(got, c.want) << c.what << ": got " << got.left << "," << got.top << ","
                               << got.right << "," << got.bottom;
    }
}

TEST(CellGridSnap, CoverRectGrowsToWholeCells) {
    // This one-pixel rectangle holds no cell centre, so SnapRect would make it empty. CoverRect
    // rounds outwards instead: left 9 goes down to 8 and right 10 up to 16, top 17 down to 16 and
    // bottom 18 up to 32.
    RECT r = front::CoverRect(RECT{9, 17, 10, 18});
    EXPECT_EQ(r.left, 8);
    EXPECT_EQ(r.top, 16);
    EXPECT_EQ(r.right, 16);
    EXPECT_EQ(r.bottom, 32);
}

// ------------------------------------------------------------ primitives

TEST(CellGridText, DecodesUtf8AndShowsOtherBytesAsLatin1) {
    struct Case {
        const char *bytes;
        const char *row;
        const char *what;
    } cases[] = {
        {"abc", "abc     ", "ASCII"},
        {"caf\xC3\xA9", "caf\xC3\xA9    ", "UTF-8"},
        {"caf\xE9!", "caf\xC3\xA9!   ", "a Latin-1 byte"},
        {"\xE6\x97\xA5x", "\xE6\x97\xA5x     ", "a wide character takes two cells"},
        {"1234567\xE6\x97\xA5", "1234567 ", "a wide character cut at the clip"},
        {"a\tb", "a?b     ", "control characters"},
        {"e\xCC\x81z", "ez      ", "combining marks take no cell"},
    };
    for (const Case &c : cases) {
        CellGrid g(8, 1);
        // The clip is exactly the eight cells of the grid. After "1234567" just column 7 is free,
        // so a character needing columns 7 and 8 is dropped whole and its cell stays blank.
        g.Text(0, 0, c.bytes, Color::WindowText, Color::Window, RECT{0, 0, 64, 16});
        // RowText gives a wide character once for its two cells, so that row has seven characters
        // for eight cells.
        EXPECT_EQ(g.RowText(0), c.row) << c.what;
    }
}

TEST(CellGridText, LandsOnTheNearestCellAndKeepsItsBackgroundWhenAsked) {
    CellGrid g(8, 3);
    g.Fill(RECT{0, 0, 64, 48}, Color::Window);
    // Passing the text colour as the background too is how the caller asks to keep what is already
    // there, here the Window fill. The position is rounded: x 12 is one and a half cells and goes
    // up to column 2, while y 20 is 1.25 rows and goes down to row 1.
    g.Text(12, 20, "ab", Color::WindowText, Color::WindowText, RECT{0, 0, 64, 48});
    g.Text(3, 31, "cd", Color::HighlightText, Color::Highlight, RECT{0, 0, 24, 48});
    EXPECT_EQ(g.ToString(), Rows({"        ", "  ab    ", "cd      "}));
    EXPECT_EQ(g.At(2, 1).bg, Color::Window);
    EXPECT_EQ(g.At(0, 2).bg, Color::Highlight);
}

TEST(CellGridText, OverwritingHalfAWideCharacterBlanksTheOtherHalf) {
    CellGrid g(4, 1);
    RECT all{0, 0, 32, 16};
    g.Text(0, 0, "\xE6\x97\xA5\xE6\x97\xA5", Color::WindowText, Color::Window, all);
    // Column 1 is the right half of the first wide character. Its left half in column 0 cannot
    // stand alone and turns into a space, while the second character in columns 2 and 3 is
    // untouched.
    g.Text(8, 0, "x", Color::WindowText, Color::Window, all);
    EXPECT_EQ(g.RowText(0), " x\xE6\x97\xA5");
}

// A window's frame keeps its ring of cells against the window's own
// content drawn inside it (text that would start on its side begins one
// cell in), but not against a later window on top.
TEST(CellGridFrames, AFrameKeepsItsCellsFromWhatIsDrawnInside) {
    CellGrid g(10, 4);
    RECT win{0, 0, 80, 64};
    g.PushClip(win);
    g.ThickFrame(win, 3, true);
    // The inner rectangle, three pixels in, still holds the centres of the outermost cells, so it
    // snaps to the same 10 x 4 cells as the window. Without the frame's hold on its ring, the Fill
    // below would wipe out the border.
    g.PushClip(RECT{3, 3, 77, 61});
    g.Fill(RECT{3, 3, 77, 61}, Color::Window);
    // x 3 falls on column 0, which belongs to the frame, so the text starts in column 1. Columns 1
    // to 8 take "01234567", and the last two digits are lost at the right side.
    g.Text(3, 16, "0123456789", Color::WindowText, Color::Window, RECT{3, 3, 77, 61});
    g.PopClip();
    g.PopClip();
    EXPECT_EQ(g.ToString(), Rows({"╔════════╗", "║01234567║", "║        ║", "╚════════╝"}));
    // With the window's clips popped, this clip stands for another window on top. It blanks
    // columns 0 to 4 of the first two rows, frame included, so row 1 goes on from column 5 with
    // the digit 4.
    g.PushClip(RECT{0, 0, 40, 32});
    g.Fill(RECT{0, 0, 40, 32}, Color::Window);
    g.PopClip();
    EXPECT_EQ(g.RowText(1), "     4567║");
}

TEST(CellGridFrames, SmallFramesAreBracketsAndASecondOneMakesGuillemets) {
    CellGrid g(12, 1);
    g.PushClip(RECT{0, 0, 96, 16});
    g.FlatFrame(RECT{0, 0, 48, 16}, Color::Frame);
    g.FlatFrame(RECT{56, 0, 96, 16}, Color::Frame);
    // One pixel further in, this frame still snaps to columns 7 to 11, the same cells as the frame
    // before it. That is what turns the brackets into guillemets, the sign of a default button in
    // the snapshots below.
    g.FlatFrame(RECT{57, 1, 95, 15}, Color::Frame);
    g.Text(16, 0, "OK", Color::ButtonText, Color::ButtonFace, RECT{0, 0, 48, 16});
    // The caption at x 16 sits in columns 2 and 3, clear of the brackets in columns 0 and 5.
    EXPECT_EQ(g.RowText(0), "[ OK ] «   »");
    // A frame in text colour is the focus mark: the caption shows inverted.
    g.FlatFrame(RECT{14, 0, 34, 16}, Color::ButtonText);
    g.PopClip();
    EXPECT_TRUE(g.At(2, 0).flags & CellGrid::kMarked);
    EXPECT_FALSE(g.At(0, 0).flags & CellGrid::kMarked);
}

// A button keeps to the row of its middle: face and brackets there, the
// row above as the window drew it.
TEST(CellGridFrames, AButtonTwoRowsHighKeepsToTheRowOfItsMiddle) {
    CellGrid g(10, 2);
    g.PushClip(RECT{0, 0, 80, 32});
    g.Fill(RECT{0, 0, 80, 32}, Color::Window);
    // The rectangle holds the centres of both rows, 8 and 24, so plain snapping would give a face
    // two rows high. Its middle, y 17, lies in row 1. The label's y 9 also rounds to row 1, so
    // caption and face meet there.
    g.ButtonFace(RECT{0, 4, 80, 30}, false, false);
    g.Label(24, 9, "Quit", Color::ButtonText, Color::ButtonFace, RECT{0, 0, 80, 32},
            RECT{0, 0, 80, 32});
    g.PopClip();
    EXPECT_EQ(g.ToString(), Rows({"          ", "[  Quit  ]"}));
    EXPECT_EQ(g.At(4, 0).bg, Color::Window);
    EXPECT_EQ(g.At(4, 1).bg, Color::ButtonFace);
}

// Lines count down to the row a frame takes: a list under a thick frame
// shows one line fewer than its pixels hold.
TEST(CellGridFrames, LinesShownStopAtTheFrame) {
    CellGrid g(10, 6);
    RECT win{0, 0, 80, 80};  // five rows, the ring on the first and the last
    g.PushClip(win);
    g.ThickFrame(win, 3, true);
    RECT text{3, 3, 77, 77};  // 74 pixels hold 4 lines
    g.PushClip(text);
    // The text rectangle snaps to all five rows of the window, and the ring takes the first and
    // the last, which leaves three.
    EXPECT_EQ(g.LinesShown(text.top, text), 3);
    g.PopClip();
    g.PopClip();
    // Counting lines here needs no glyphs, so an empty font will do. In pixels, 74 / 16 gives four
    // whole lines: a count made for one surface does not hold for the other.
    Framebuffer fb(80, 80, front::Font{});
    EXPECT_EQ(fb.LinesShown(text.top, text), 4);
}

// A label runs on into the room given past its clip, where Text stops.
TEST(CellGridText, ALabelRunsOnIntoItsRoom) {
    CellGrid g(12, 2);
    g.PushClip(RECT{0, 0, 96, 32});
    // The clip is 40 pixels, or five cells, so the text stops after "Path" and its space. The
    // Label below has the same clip width but a room of 96 pixels, which is twelve cells and just
    // fits the twelve characters.
    g.Text(0, 0, "Path for you", Color::WindowText, Color::Window, RECT{0, 0, 40, 16});
    g.Label(0, 16, "Path for you", Color::WindowText, Color::Window, RECT{0, 16, 40, 32},
            RECT{0, 16, 96, 32});
    g.PopClip();
    EXPECT_EQ(g.ToString(), Rows({"Path        ", "Path for you"}));
}

TEST(CellGridFrames, CaptionRowShowsTitleAndBoxesInsideTheCorners) {
    CellGrid g(20, 3);
    RECT win{0, 0, 160, 48};
    g.PushClip(win);
    g.ThickFrame(win, 3, false);
    // The caption snaps to row 0, the row of the frame's top edge, so the two share it. Between
    // the menu sign in column 1 and the arrows in 17 and 18 there are 15 cells; the 11 letters
    // leave two free on each side.
    g.CaptionBar(RECT{3, 3, 157, 21}, "Select Mail", false, true, true, true);
    g.PopClip();
    EXPECT_EQ(g.RowText(0), "┌≡  Select Mail  ▼▲┐");
    EXPECT_EQ(g.At(5, 0).bg, Color::InactiveCaption);
}

TEST(CellGridFrames, ALineThinnerThanHalfACellIsLeftOut) {
    CellGrid g(4, 2);
    g.Fill(RECT{0, 0, 32, 32}, Color::Window);
    // This line does hold the centre of row 0 (y 8), so snapping alone would paint the whole row
    // in the frame colour. Being two pixels high, less than half of a cell's 16, it is dropped.
    g.Fill(RECT{0, 7, 32, 9}, Color::Frame);
    EXPECT_EQ(g.BackgroundString(), "WWWW\nWWWW\n");
}

// Six rows less two arrows leave a track of four cells, and a thumb of one cell has three steps to
// move. The highest position is total - page = 15, so 7 comes to 7 * 3 / 15 = 1.4 steps and shows
// in the second cell. A position of 99 is held at the end, and no thumb appears when the page
// holds everything.
TEST(CellGridScrollBar, ThumbMovesAlongTheTrack) {
    struct Case {
        long pos, page, total;
        const char *column;
    } cases[] = {
        {0, 5, 20, "▲█░░░▼"}, {15, 5, 20, "▲░░░█▼"}, {7, 5, 20, "▲░█░░▼"},
        {0, 5, 5, "▲░░░░▼"},  {99, 5, 20, "▲░░░█▼"},
    };
    for (const Case &c : cases) {
        CellGrid g(2, 6);
        g.ScrollBar(RECT{0, 0, 16, 96}, true, c.pos, c.page, c.total);
        std::string col;
        // The bar is two cells wide and its signs stand in the right one. Dropping one byte
        // removes the left cell, which works because that cell is a plain space.
        for (int row = 0; row < 6; ++row) col += g.RowText(row).substr(1);
        EXPECT_EQ(col, c.column) << c.pos << " of " << c.total;
    }
}

TEST(CellGridCaret, IsTheCellAtTheCaretUntilSomethingCoversIt) {
    CellGrid g(10, 2);
    int col = -1, row = -1;
    EXPECT_FALSE(g.CaretCell(col, row));
    // 25 / 8 is a little over 3 and 17 / 16 a little over 1, hence column 3 of row 1. The Fill
    // below covers that row and takes the caret with it.
    g.Caret(25, 17, 16);
    ASSERT_TRUE(g.CaretCell(col, row));
    EXPECT_EQ(col, 3);
    EXPECT_EQ(row, 1);
    g.Fill(RECT{0, 16, 80, 32}, Color::Window);
    EXPECT_FALSE(g.CaretCell(col, row));
}

// ------------------------------------------------------------ snapshots

const char *kDialogScript = R"(
ASK DIALOG 10, 10, 150, 70
STYLE WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME
CAPTION "Ask"
BEGIN
    CONTROL "Name:", 200, "STATIC", WS_CHILD | WS_VISIBLE | SS_LEFT, 4, 6, 30, 12
    CONTROL "", 201, "EDIT", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 36, 4, 80, 12
    CONTROL "OK", 204, "BUTTON", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 20, 30, 40, 14
    CONTROL "Cancel", 205, "BUTTON", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 70, 30, 40, 14
END
)";

// The edit text is set during WM_INITDIALOG, before the first paint, so the snapshot shows it.
// Returning TRUE there leaves the focus to the dialog's default choice, the first control with
// WS_TABSTOP, which is the edit field.
BOOL AskProc(HWND h, UINT msg, WPARAM, LPARAM) {
    if (msg != WM_INITDIALOG) return FALSE;
    SetDlgItemText(h, 201, "Ann");
    return TRUE;
}

// The layer paints its screen into a CellGrid whenever the program waits;
// the first wait ends the run.
class CellGridScreen : public ::testing::Test {
protected:
    // State left by an earlier test is cleared before anything is installed. The layer is given
    // pointers to members of this fixture, so they must outlive its use of them. If the script
    // does not parse, the ASSERT ends SetUp and googletest skips the test body but still runs
    // TearDown.
    void SetUp() override {
        win::ResetForTests();
        std::string err;
        ASSERT_TRUE(win::res::ParseScript(kDialogScript, nullptr, set_, err)) << err;
        win::res::Install(&set_);
        win::SetFrontEnd(&fe_);
        fe_.onIdle = [this] {
            // Painting and taking the text happen inside the wait, while the dialog is still open;
            // the tests read shown_ after the modal call has returned.
            win::PaintScreen(grid_, RECT{0, 0, 400, 192});
            shown_ = grid_.ToString();
            return false;
        };
    }
    // Detaches the front end and the resources while fe_ and set_ still exist, since both are
    // destroyed right after this.
    void TearDown() override {
        win::SetFrontEnd(nullptr);
        win::res::Install(nullptr);
        win::ResetForTests();
    }
    win::res::ResourceSet set_;
    // 400 x 192 pixels are 50 x 12 cells, so this size, the rectangle painted in SetUp and the
    // size of grid_ must change together.
    front::Headless fe_{400, 192};
    CellGrid grid_{50, 12};
    std::string shown_;
};

TEST_F(CellGridScreen, Dialog) {
    DialogBox(1, "ASK", 0, AskProc);
    // The dialog's client area starts on a cell, so its controls' texts
    // fall on whole rows; each button keeps to the row of its caption.
    EXPECT_EQ(shown_, Rows({
                          "                                                  ",
                          "   ╔≡                Ask                ╗         ",
                          "   ║                                    ║         ",
                          "   ║Name:   [Ann               ]        ║         ",
                          "   ║                                    ║         ",
                          "   ║                                    ║         ",
                          "   ║    «   OK   »  [  Cancel]          ║         ",
                          "   ║                                    ║         ",
                          "   ║                                    ║         ",
                          "   ║                                    ║         ",
                          "   ╚════════════════════════════════════╝         ",
                          "                                                  ",
                      }));
    int col, row;
    // The grid keeps its last painting after the dialog has ended, caret included. Row 3 is the
    // row of the edit field, which shows that the field had the focus.
    ASSERT_TRUE(grid_.CaretCell(col, row));
    EXPECT_EQ(row, 3);
}

TEST_F(CellGridScreen, MessageBox) {
    // The first button is the default and gets the guillemets, and the exclamation icon is drawn
    // as "(!)" in the row of the message.
    MessageBox(0, "The mail file could not be opened.", "No File",
               MB_OKCANCEL | MB_ICONEXCLAMATION);
    EXPECT_EQ(shown_, Rows({
                          "                                                  ",
                          "                                                  ",
                          "   ╔≡                 No File                 ╗   ",
                          "   ║                                          ║   ",
                          "   ║ (!)   The mail file could not be opened. ║   ",
                          "   ║                                          ║   ",
                          "   ║                                          ║   ",
                          "   ║          «   OK   »  [ Cancel ]          ║   ",
                          "   ║                                          ║   ",
                          "   ╚══════════════════════════════════════════╝   ",
                          "                                                  ",
                          "                                                  ",
                      }));
    EXPECT_EQ(grid_.At(10, 2).bg, Color::ActiveCaption);
    EXPECT_EQ(grid_.At(10, 3).bg, Color::Window);
    EXPECT_EQ(grid_.At(10, 6).bg, Color::Window) << "a button's face keeps to its one row";
}

}  // namespace
