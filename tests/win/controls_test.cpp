// The controls through the window layer: the LB_, EM_ and CB_ results the
// program relies on, notifications only for what the user does, wrapping
// and EM_GETLINE, typing through the message loop, and what gets painted.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "headless/headless.h"
#include "win/internal.h"
#include "win/windows.h"

namespace {

// Sends the standard control messages to list boxes, edit fields, buttons, combo boxes and
// statics, and checks three things: the number each message answers, the WM_COMMANDs the parent
// gets, and what ends up on the screen. The parent's window procedure writes its notifications to
// one shared list, which the fixture empties before each test and the tests empty again before a
// step they want to look at alone. User input comes either straight through SendMessage or as a
// script of events that the real message loop consumes. Painting goes to a recorder whose text
// lines are parsed back into counts, positions and strings.
struct Note {
    int id;
    int code;
    bool operator==(const Note &) const = default;
};
// Global because a window procedure is a plain function with no place for a test's own data. The
// order of the entries matters, since tests compare the whole list.
std::vector<Note> g_notes;

// The control's id is the whole of wParam and the notification code is the high word of lParam. A
// notification is swallowed here with 0; everything else gets the default handling.
LRESULT ParentProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_COMMAND) {
        g_notes.push_back({static_cast<int>(wp), HIWORD(lp)});
        return 0;
    }
    return DefWindowProc(h, msg, wp, lp);
}

// What the controls painted, read from the recording painter's lines.
struct Painted {
    struct TextCall {
        int x, y;
        std::string text;
        std::string fg;  // the colour's name
    };
    // In the order of painting, so back() is the text drawn last; the list box test relies on that
    // to find the bottom line.
    std::vector<TextCall> texts;
    std::vector<RECT> highlights;
    std::vector<bool> bevels;  // raised or not
    int flat_frames = 0;
    int carets = 0;
    int scrollbars = 0;
    // Both stay -1 until a scroll bar is read, so a missing bar can't pass for one at position 0.
    // With several bars the last one painted wins.
    long scroll_pos = -1, scroll_total = -1;
};

// The bytes of a recorded text: "..." with \" \\ \n \r \t and \xNN.
std::string Unquoted(const std::string &q, size_t &i) {
    // On entry i must stand on the opening quote; on return it stands one past the closing one, so
    // the caller can go on reading the same line from there.
    std::string out;
    for (++i; i < q.size() && q[i] != '"'; ++i) {
        if (q[i] != '\\') {
            out += q[i];
            continue;
        }
        char e = q[++i];
        if (e == 'x') {
            // Just two digits are taken: for \x41 i stands on the x, "41" becomes the byte 'A',
            // the step of 2 lands on the last digit, and the loop's own ++i moves past it.
            out += static_cast<char>(std::stoi(q.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            // An escaped quote or backslash falls through to the last branch and stands for
            // itself.
            out += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
        }
    }
    ++i;
    return out;
}

// The first word of a recorded line says what was painted and how the rest is laid out. Lines of a
// kind not handled here are passed over, so a new kind of painting goes unnoticed until it gets a
// branch.
Painted Read(const win::RecordingPainter &rec) {
    Painted p;
    for (const std::string &c : rec.calls) {
        std::istringstream in(c);
        std::string kind;
        in >> kind;
        if (kind == "text") {
            Painted::TextCall t{};
            char comma;
            in >> t.x >> comma >> t.y;
            // The coordinates come before the text, so the first quote in the line is the one that
            // opens it, whatever the text itself contains.
            size_t at = c.find('"');
            t.text = Unquoted(c, at);
            // After Unquoted, at is on the blank behind the closing quote. The colour's name runs
            // from the next byte up to the slash, so a slash inside the text can't be mistaken for
            // that one.
            t.fg = c.substr(at + 1, c.find('/', at) - at - 1);
            p.texts.push_back(t);
        } else if (kind == "highlight") {
            RECT r;
            char comma;
            in >> r.left >> comma >> r.top >> comma >> r.right >> comma >> r.bottom;
            p.highlights.push_back(r);
        } else if (kind == "bevel") {
            p.bevels.push_back(c.find(" raised") != std::string::npos);
        } else if (kind == "frame") {
            ++p.flat_frames;
        } else if (kind == "caret") {
            ++p.carets;
        } else if (kind == "scrollbar") {
            std::string rect, direction;
            long page;
            char slash;
            in >> rect >> direction >> p.scroll_pos >> slash >> page >> slash >> p.scroll_total;
            ++p.scrollbars;
        }
    }
    return p;
}

// Gives each test an empty window layer, a headless screen of 640 by 480 and a visible parent that
// fills it and records notifications.
class Controls : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes first, so that classes and windows of an earlier test in the same process are
        // gone; otherwise "Holder" would be registered already and RegisterClass would refuse it.
        win::ResetForTests();
        win::SetFrontEnd(&fe_);
        g_notes.clear();
        WNDCLASS wc{};
        wc.lpfnWndProc = ParentProc;
        wc.lpszClassName = "Holder";
        ASSERT_TRUE(RegisterClass(&wc));
        parent_ = CreateWindow("Holder", "Holder", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, 0, 0, 1,
                               nullptr);
        ASSERT_NE(parent_, 0);
    }
    void TearDown() override {
        // The window layer holds a pointer to fe_, which dies with the fixture, so it has to be
        // let go here.
        win::SetFrontEnd(nullptr);
        win::ResetForTests();
    }
    // A control below the one made before it, so that clicks find it.
    HWND Make(const char *cls, DWORD style, int w, int h, int id, const char *text = "") {
        HWND c = CreateWindow(cls, text, WS_CHILD | WS_VISIBLE | style, 10, next_y_, w, h, parent_,
                              static_cast<HMENU>(id), 1, nullptr);
        // A list 160 high at y 10 puts the next control at 174. Overlapping controls would let a
        // scripted click reach the wrong one.
        next_y_ += h + 4;
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and so can't be
        // used in a function that returns one.
        EXPECT_NE(c, 0) << cls;
        return c;
    }
    // Input events a user makes, given to the program's message loop, which
    // ends when they are used up.
    struct Script {
        std::vector<win::InputEvent> events;
        // x and y count from the control's client area and are turned into screen coordinates now,
        // while the script is built, so the control must exist already and stay where it is until
        // Run.
        Script &Click(HWND h, int x, int y) {
            RECT c = win::ClientRectOnScreen(h);
            win::InputEvent ev;
            ev.type = win::EventType::MouseDown;
            ev.x = c.left + x;
            ev.y = c.top + y;
            events.push_back(ev);
            // The same event again with another type: the button is let go on the spot where it
            // was pressed.
            ev.type = win::EventType::MouseUp;
            events.push_back(ev);
            return *this;
        }
        Script &Key(int vk, bool shift = false, bool ctrl = false) {
            events.push_back(front::KeyPress(vk, shift, ctrl));
            return *this;
        }
        Script &Type(const std::string &bytes) {
            events.push_back(front::Typed(bytes));
            return *this;
        }
    };
    // Everything is queued before the loop starts. Once the queue is empty onIdle answers false,
    // GetMessage returns 0 and the loop ends; what a test does afterwards it does by SendMessage,
    // which needs no loop.
    void Run(const Script &script) {
        for (const auto &e : script.events) fe_.Push(e);
        fe_.onIdle = [] { return false; };
        MSG m;
        while (GetMessage(&m, 0, 0, 0)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }
    // A fresh recorder for each call, so the counts belong to a single painting of the whole
    // screen and two calls can be compared.
    Painted Paint() {
        win::RecordingPainter r;
        win::PaintScreen(r, RECT{0, 0, 640, 480});
        return Read(r);
    }
    front::Headless fe_{640, 480};
    HWND parent_ = 0;
    int next_y_ = 10;
};

// Without a text lParam is 0, which lets the same helper send the messages that take no string.
LRESULT Send(HWND h, UINT msg, WPARAM wp = 0, const char *text = nullptr) {
    return SendMessage(h, msg, wp, reinterpret_cast<LPARAM>(text));
}

std::string ListText(HWND lb, int i) {
    char buf[128];
    // Filled with a byte other than zero, so that the check of buf[n] proves the list box wrote
    // the end of the string itself. Lines have to be shorter than the 128 bytes here.
    std::memset(buf, 'x', sizeof buf);
    LRESULT n = SendMessage(lb, LB_GETTEXT, i, reinterpret_cast<LPARAM>(buf));
    // An index out of range shows up as a text of its own instead of being used as a length.
    if (n < 0) return "<err>";
    EXPECT_EQ(buf[n], '\0');
    return std::string(buf, static_cast<size_t>(n));
}

std::vector<std::string> ListLines(HWND lb) {
    std::vector<std::string> out;
    for (int i = 0; i < Send(lb, LB_GETCOUNT); ++i) out.push_back(ListText(lb, i));
    return out;
}

std::string WindowText(HWND h) {
    // One more than the length, because the size given to WM_GETTEXT includes the closing zero.
    // The answer doesn't count that zero, so resizing to it cuts the zero off again.
    std::string s(static_cast<size_t>(Send(h, WM_GETTEXTLENGTH)) + 1, '\0');
    s.resize(static_cast<size_t>(
        SendMessage(h, WM_GETTEXT, s.size(), reinterpret_cast<LPARAM>(s.data()))));
    return s;
}

// ------------------------------------------------------------- list box

TEST_F(Controls, ListBoxMessagesGiveTheirResults) {
    HWND lb = Make("LISTBOX", LBS_SORT | LBS_NOTIFY | WS_VSCROLL, 200, 160, 50);
    EXPECT_EQ(Send(lb, LB_GETCURSEL), LB_ERR);
    // Adding answers the index the sort chose: "3" goes to 0, "1" goes before it and so gets 0
    // too, and "2" lands between them at 1.
    EXPECT_EQ(Send(lb, LB_ADDSTRING, 0, "   3   c"), 0);
    EXPECT_EQ(Send(lb, LB_ADDSTRING, 0, "   1   a"), 0);
    EXPECT_EQ(Send(lb, LB_ADDSTRING, 0, "   2   b"), 1);
    EXPECT_EQ(Send(lb, LB_GETCOUNT), 3);
    // Insertion never sorts; -1 appends; past the end is refused.
    EXPECT_EQ(Send(lb, LB_INSERTSTRING, static_cast<WPARAM>(-1), "   0   z"), 3);
    EXPECT_EQ(Send(lb, LB_INSERTSTRING, 0, "   9   y"), 0);
    // There are five lines by now, so index 6 would leave a gap.
    EXPECT_EQ(Send(lb, LB_INSERTSTRING, 6, "no"), LB_ERR);
    EXPECT_EQ(ListLines(lb), (std::vector<std::string>{"   9   y", "   1   a", "   2   b",
                                                       "   3   c", "   0   z"}));
    EXPECT_EQ(Send(lb, LB_GETTEXT, 5), LB_ERR);
    // Three blanks, a digit, three blanks and a letter: 8 bytes, the closing zero not counted.
    EXPECT_EQ(Send(lb, LB_GETTEXTLEN, 1), 8);
    EXPECT_EQ(Send(lb, LB_GETTEXTLEN, static_cast<WPARAM>(-1)), LB_ERR);
    EXPECT_EQ(Send(lb, LB_FINDSTRING, static_cast<WPARAM>(-1), "   2"), 2);
    EXPECT_EQ(Send(lb, LB_FINDSTRING, static_cast<WPARAM>(-1), "7"), LB_ERR);
    // The selection follows insertions and deletions around it.
    EXPECT_EQ(Send(lb, LB_SETCURSEL, 2), 2);
    // The selected line moves from 2 to 3 when one is put above it, and back when that one goes;
    // the index changes so that the same text stays selected.
    Send(lb, LB_INSERTSTRING, 0, "top");
    EXPECT_EQ(Send(lb, LB_GETCURSEL), 3);
    // Deleting answers how many lines are left, here 5 of 6.
    EXPECT_EQ(Send(lb, LB_DELETESTRING, 0), 5);
    EXPECT_EQ(Send(lb, LB_GETCURSEL), 2);
    EXPECT_EQ(Send(lb, LB_DELETESTRING, 9), LB_ERR);
    EXPECT_EQ(Send(lb, LB_SETCURSEL, 7), LB_ERR);
    // Clearing the selection answers LB_ERR even though it worked, so the result can't tell it
    // from a refused index; the LB_GETCURSEL after it can.
    EXPECT_EQ(Send(lb, LB_SETCURSEL, static_cast<WPARAM>(-1)), LB_ERR);
    EXPECT_EQ(Send(lb, LB_GETCURSEL), LB_ERR);
    EXPECT_EQ(Send(lb, LB_RESETCONTENT), LB_OKAY);
    EXPECT_EQ(Send(lb, LB_GETCOUNT), 0);
    EXPECT_TRUE(g_notes.empty());  // nothing the program does is notified
}

TEST_F(Controls, ListBoxNotifiesTheUsersSelections) {
    // 160 pixels: ten lines in view.
    HWND lb = Make("LISTBOX", LBS_NOTIFY, 200, 160, 50);
    for (int i = 0; i < 25; ++i) Send(lb, LB_ADDSTRING, 0, ("line " + std::to_string(i)).c_str());
    struct Case {
        int from;
        int vk;
        int want;
        bool notified;
    } cases[] = {
        {-1, VK_DOWN, 0, true},   {-1, VK_UP, 0, true},   {-1, VK_END, 24, true},
        {3, VK_DOWN, 4, true},    {3, VK_UP, 2, true},    {0, VK_UP, 0, false},
        {24, VK_DOWN, 24, false}, {5, VK_HOME, 0, true},  {5, VK_NEXT, 14, true},
        {20, VK_NEXT, 24, true},  {5, VK_PRIOR, 0, true}, {24, VK_END, 24, false},
    };
    for (const Case &c : cases) {
        // Set by the program and so silent; the list is cleared after it all the same, so that
        // what follows belongs to the key alone.
        Send(lb, LB_SETCURSEL, static_cast<WPARAM>(c.from));
        g_notes.clear();
        SendMessage(lb, WM_KEYDOWN, static_cast<WPARAM>(c.vk), 0);
        EXPECT_EQ(Send(lb, LB_GETCURSEL), c.want) << "from " << c.from << " key " << c.vk;
        std::vector<Note> want;
        if (c.notified) want.push_back({50, LBN_SELCHANGE});
        EXPECT_EQ(g_notes, want) << "from " << c.from << " key " << c.vk;
        // A page is one line less than the view, 9 here: Page Down goes from 5 to 14, from 20 it
        // stops at 24 instead of 29, and Page Up from 5 stops at 0. Wherever the selection lands,
        // the list has to scroll it into view.
        int top = static_cast<int>(Send(lb, LB_GETTOPINDEX));
        EXPECT_TRUE(c.want >= top && c.want < top + 10) << "not in view: " << c.want;
    }
    // A click selects the line under it, and notifies again on the same line.
    Send(lb, LB_SETTOPINDEX, 0);
    g_notes.clear();
    SendMessage(lb, WM_LBUTTONDOWN, 0, MAKELPARAM(20, 3 * 16 + 5));
    SendMessage(lb, WM_LBUTTONDOWN, 0, MAKELPARAM(20, 3 * 16 + 5));
    EXPECT_EQ(Send(lb, LB_GETCURSEL), 3);
    EXPECT_EQ(g_notes, (std::vector<Note>{{50, LBN_SELCHANGE}, {50, LBN_SELCHANGE}}));
    SendMessage(lb, WM_LBUTTONDBLCLK, 0, MAKELPARAM(20, 3 * 16 + 5));
    EXPECT_EQ(g_notes.back(), (Note{50, LBN_DBLCLK}));
    // Below the last line there is nothing to pick.
    Send(lb, LB_RESETCONTENT);
    Send(lb, LB_ADDSTRING, 0, "only");
    g_notes.clear();
    // y 100 is row 6 and the list has a single line.
    SendMessage(lb, WM_LBUTTONDOWN, 0, MAKELPARAM(20, 100));
    EXPECT_TRUE(g_notes.empty());
    // Without LBS_NOTIFY the parent hears nothing.
    HWND quiet = Make("LISTBOX", 0, 200, 160, 51);
    Send(quiet, LB_ADDSTRING, 0, "a");
    SendMessage(quiet, WM_KEYDOWN, VK_DOWN, 0);
    // The key still moved the selection; it's just the parent that isn't told.
    EXPECT_EQ(Send(quiet, LB_GETCURSEL), 0);
    EXPECT_TRUE(g_notes.empty());
}

TEST_F(Controls, ListBoxScrollBarAndWheel) {
    HWND lb = Make("LISTBOX", LBS_NOTIFY | WS_VSCROLL, 200, 160, 50);
    for (int i = 0; i < 100; ++i) Send(lb, LB_ADDSTRING, 0, std::to_string(1000 + i).c_str());
    // The bar takes the right 16 pixels of the 200, and its arrows the top and bottom 16 of the
    // 160, so this point is in the lower arrow.
    SendMessage(lb, WM_LBUTTONDOWN, 0, MAKELPARAM(190, 155));  // the down arrow
    EXPECT_EQ(Send(lb, LB_GETTOPINDEX), 1);
    // Paging by the bar also moves 9 lines, from 1 to 10, which keeps one line of the old view.
    SendMessage(lb, WM_LBUTTONDOWN, 0, MAKELPARAM(190, 120));  // the track below the thumb
    EXPECT_EQ(Send(lb, LB_GETTOPINDEX), 10);
    // The distance is the signed high word of wParam; -120 is one notch towards the user and
    // scrolls three lines.
    SendMessage(lb, WM_MOUSEWHEEL, MAKELONG(0, -120), 0);
    EXPECT_EQ(Send(lb, LB_GETTOPINDEX), 13);
    Send(lb, LB_SETTOPINDEX, 99);
    EXPECT_EQ(Send(lb, LB_GETTOPINDEX), 90);  // the last page at most
    // The thumb (12 of the track's 128 pixels, at its end) dragged half way up.
    SendMessage(lb, WM_LBUTTONDOWN, 0, MAKELPARAM(190, 138));
    // The thumb can travel 128 - 12 = 116 pixels for 90 top positions, so 58 pixels up is half of
    // them: 45.
    SendMessage(lb, WM_MOUSEMOVE, 0, MAKELPARAM(190, 138 - 58));
    SendMessage(lb, WM_LBUTTONUP, 0, MAKELPARAM(190, 138 - 58));
    EXPECT_EQ(Send(lb, LB_GETTOPINDEX), 45);
    SendMessage(lb, WM_MOUSEMOVE, 0, MAKELPARAM(190, 0));  // released: no more dragging
    EXPECT_EQ(Send(lb, LB_GETTOPINDEX), 45);
    EXPECT_TRUE(g_notes.empty());
}

TEST_F(Controls, ListBoxPaintsOnlyTheLinesInViewAndHighlightsTheSelection) {
    HWND lb = Make("LISTBOX", WS_VSCROLL, 200, 160, 50);
    for (int i = 0; i < 32767; ++i)
        Send(lb, LB_INSERTSTRING, static_cast<WPARAM>(-1), std::to_string(i).c_str());
    Send(lb, LB_SETCURSEL, 20000);
    Painted r = Paint();
    ASSERT_EQ(r.highlights.size(), 1u);
    std::vector<std::string> shown;
    for (const auto &t : r.texts) shown.push_back(t.text);
    ASSERT_EQ(shown.size(), 10u);
    EXPECT_EQ(shown.back(), "20000");
    EXPECT_EQ(r.texts.back().fg, "HighlightText");
    RECT c = win::ClientRectOnScreen(lb);
    EXPECT_EQ(r.highlights[0].top, c.top + 9 * 16);
    // The highlight ends where the scroll bar begins, so that the bar isn't painted over.
    EXPECT_EQ(r.highlights[0].right, c.right - win::kScrollBar);
    EXPECT_EQ(r.scroll_pos, 19991);
    EXPECT_EQ(r.scroll_total, 32767);
}

// ---------------------------------------------------------------- edit

// An edit field of the To kind: multi-line, a vertical bar, a thick frame
// (3 pixels): 10 columns of text when 6 + 16 + 80 pixels wide.
constexpr DWORD kToStyle =
    WS_VSCROLL | WS_THICKFRAME | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;

std::vector<std::string> EditLines(HWND e) {
    std::vector<std::string> out;
    LRESULT count = Send(e, EM_GETLINECOUNT);
    for (LRESULT i = 0; i < count; ++i) {
        char buf[110];
        std::memset(buf, '#', sizeof buf);
        // EM_GETLINE takes the room in the buffer from its first word, which must be set anew for
        // each line because the text is copied over it. No line read here may be longer than 100.
        WORD most = 100;
        std::memcpy(buf, &most, sizeof most);
        LRESULT n =
            SendMessage(e, EM_GETLINE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
        // The line gets no closing zero, so the byte after it must still be the filler. Lines of 0
        // or 1 bytes are let off, since there that byte belongs to the count itself.
        EXPECT_EQ(buf[n], n < 2 ? buf[n] : '#') << "a byte written past the line";
        out.emplace_back(buf, static_cast<size_t>(n));
    }
    return out;
}

TEST_F(Controls, WrappingFieldsCountEachWrappedLine) {
    HWND to = Make("EDIT", kToStyle, 6 + 16 + 80, 60, 1003);
    // A line breaks after the last blank that fits in ten columns, and the blank stays with the
    // line it ends. A word with no blank is cut at the tenth column, and exactly ten characters
    // don't wrap.
    struct Case {
        const char *text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {""}},
        {"alice bob", {"alice bob"}},
        {"alice bob carol", {"alice bob ", "carol"}},
        {"averyverylongname x", {"averyveryl", "ongname x"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"ten chars!", {"ten chars!"}},
    };
    for (const Case &c : cases) {
        Send(to, WM_SETTEXT, 0, c.text);
        EXPECT_EQ(EditLines(to), c.lines) << c.text;
        // Wrapping is a matter of display: the text read back has no line ends that weren't put
        // in.
        EXPECT_EQ(WindowText(to), c.text);
    }
    // EM_LINEFROMCHAR counts the lines as wrapped.
    Send(to, WM_SETTEXT, 0, "alice bob carol");
    // "alice bob " takes the characters 0 to 9, so 9 is its closing blank and 10 is the c of
    // carol. An index past the end counts as the last line.
    EXPECT_EQ(Send(to, EM_LINEFROMCHAR, 9), 0);
    EXPECT_EQ(Send(to, EM_LINEFROMCHAR, 10), 1);
    EXPECT_EQ(Send(to, EM_LINEFROMCHAR, 99), 1);
    // A field that scrolls sideways does not wrap.
    HWND body = Make("EDIT", kToStyle | WS_HSCROLL, 6 + 16 + 80, 60, 1002);
    Send(body, WM_SETTEXT, 0, "alice bob carol dave\r\nx");
    EXPECT_EQ(EditLines(body), (std::vector<std::string>{"alice bob carol dave", "x"}));
    // EM_GETLINE copies no more than the buffer's first word allows.
    char buf[8] = {3, 0, '#', '#', '#', '#', '#', '#'};
    EXPECT_EQ(SendMessage(body, EM_GETLINE, 0, reinterpret_cast<LPARAM>(buf)), 3);
    EXPECT_EQ(std::string(buf, 5), "ali##");
    // A line that doesn't exist copies nothing, whatever the count word, now the bytes "al", says.
    EXPECT_EQ(SendMessage(body, EM_GETLINE, 7, reinterpret_cast<LPARAM>(buf)), 0);
    EXPECT_EQ(Send(body, EM_LINEINDEX, 1), 22);
    EXPECT_EQ(Send(body, EM_LINEFROMCHAR, 21), 0);
    EXPECT_EQ(Send(body, EM_LINEFROMCHAR, 22), 1);
    // Takes a character's index and not a line number: 22 is in the line "x", whose length is 1.
    EXPECT_EQ(Send(body, EM_LINELENGTH, 22), 1);
}

TEST_F(Controls, OneLineFieldTakesNoLineEnds) {
    HWND sub = Make("EDIT", WS_BORDER | ES_AUTOHSCROLL, 200, 24, 1006, "a\nb");
    EXPECT_EQ(WindowText(sub), "a b");
    Send(sub, WM_SETTEXT, 0, "Re: x\r\ny");
    // Carriage return and line feed become a blank each, hence two blanks here and one for the
    // bare line feed above.
    EXPECT_EQ(WindowText(sub), "Re: x  y");
    EXPECT_EQ(Send(sub, EM_GETLINECOUNT), 1);
    EXPECT_EQ(EditLines(sub), (std::vector<std::string>{"Re: x  y"}));
    char buf[16] = {10, 0};
    EXPECT_EQ(SendMessage(sub, EM_GETLINE, 5, reinterpret_cast<LPARAM>(buf)), 8);  // line ignored
    // WM_GETTEXT copies at most wParam - 1 bytes and a zero.
    char small[4] = {'#', '#', '#', '#'};
    EXPECT_EQ(SendMessage(sub, WM_GETTEXT, 4, reinterpret_cast<LPARAM>(small)), 3);
    EXPECT_EQ(std::string(small, 4), std::string("Re:\0", 4));
    // With no room at all nothing is written, not even the closing zero.
    EXPECT_EQ(SendMessage(sub, WM_GETTEXT, 0, reinterpret_cast<LPARAM>(small)), 0);
    // Typed Enter does nothing in one line; pasted line ends become blanks.
    SendMessage(sub, WM_CHAR, '\r', 0);
    EXPECT_EQ(WindowText(sub), "Re: x  y");
    // An empty selection at the start makes the replacement go in ahead of the text without taking
    // any of it away.
    Send(sub, EM_SETSEL, 0, nullptr);
    SendMessage(sub, EM_SETSEL, 0, 0);
    Send(sub, EM_REPLACESEL, 0, "p\r\nq");
    EXPECT_EQ(WindowText(sub), "p  qRe: x  y");
}

TEST_F(Controls, TypingAndEditingKeys) {
    HWND e = Make("EDIT", kToStyle | WS_HSCROLL, 300, 100, 1002);
    HWND ro = Make("EDIT", WS_BORDER | ES_READONLY, 200, 24, 101, "label");
    // The length is given because the string would otherwise end at the zero byte in its middle.
    std::string nul_in_middle("c\0d", 3);
    // Goes through the real loop because focus matters here: each click decides which field the
    // following keys reach.
    Run(Script()
            .Click(e, 5, 5)
            .Type("ab")
            .Key(VK_RETURN)
            .Type(nul_in_middle)
            .Key(VK_LEFT, true)
            .Key(VK_LEFT, true)
            .Type("X")
            .Key(VK_BACK)
            .Key(VK_HOME)
            .Key(VK_UP)
            .Key(VK_DELETE)
            .Key(VK_END, false, true)
            .Type("!")
            .Click(ro, 5, 5)
            .Type("zz")
            .Key(VK_BACK));
    // "ab", Enter, "cd" (the NUL dropped); Shift+Left twice selects "cd", X
    // replaces it and Backspace takes it away; Delete at the top takes "a".
    EXPECT_EQ(WindowText(e), "b\r\n!");
    EXPECT_EQ(WindowText(ro), "label");
    int changes = 0;
    // The read-only field was clicked and typed into as well; a single note from it would fail on
    // the id.
    for (const Note &n : g_notes) {
        EXPECT_EQ(n.id, 1002);
        EXPECT_EQ(n.code, EN_CHANGE);
        changes += n.code == EN_CHANGE;
    }
    // Replacing the selected "cd" by X is one change and not two. Keys that just move the caret
    // count for nothing.
    EXPECT_EQ(changes, 9);  // a, b, Enter, c, d, X, Backspace, Delete, !
    // The program's own changes are not notified; EM_SETREADONLY toggles.
    g_notes.clear();
    Send(e, WM_SETTEXT, 0, "new");
    Send(e, EM_SETREADONLY, TRUE);
    SendMessage(e, WM_CHAR, 'q', 0);
    EXPECT_EQ(WindowText(e), "new");
    Send(e, EM_SETREADONLY, FALSE);
    SendMessage(e, WM_CHAR, 'q', 0);
    // The q lands in front because setting the text put the caret at the start.
    EXPECT_EQ(WindowText(e), "qnew");
    EXPECT_EQ(g_notes, (std::vector<Note>{{1002, EN_CHANGE}}));
}

TEST_F(Controls, ClipboardAndSelectAll) {
    HWND a = Make("EDIT", WS_BORDER | ES_AUTOHSCROLL, 200, 24, 1, "copied");
    HWND b = Make("EDIT", WS_BORDER | ES_AUTOHSCROLL, 200, 24, 2, "x");
    // The click at x 100 is far right of the "x" and puts the caret behind it, so both pastes
    // append. Cutting everything and pasting it back leaves the same text, which shows that the
    // cut reached the clipboard.
    Run(Script()
            .Click(a, 2, 2)
            .Key('A', false, true)
            .Key('C', false, true)
            .Click(b, 100, 5)
            .Key('V', false, true)
            .Key('V', false, true)
            .Key('A', false, true)
            .Key('X', false, true)
            .Key('V', false, true));
    EXPECT_EQ(WindowText(a), "copied");
    EXPECT_EQ(WindowText(b), "xcopiedcopied");
    DWORD start = 0, end = 0;
    SendMessage(b, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // 1 + 6 + 6 characters. Start and end are equal, so nothing is selected and the caret stands
    // behind the pasted text.
    EXPECT_EQ(start, 13u);
    EXPECT_EQ(end, 13u);
}

TEST_F(Controls, LimitTextHoldsTheUserBack) {
    HWND e = Make("EDIT", WS_BORDER | ES_AUTOHSCROLL, 200, 24, 1);
    Send(e, EM_LIMITTEXT, 3);
    // Characters past the third are dropped without harm to those already there.
    for (char c : std::string("abcdef")) SendMessage(e, WM_CHAR, static_cast<WPARAM>(c), 0);
    EXPECT_EQ(WindowText(e), "abc");
    Send(e, WM_SETTEXT, 0, "longer than the limit");  // the program is not limited
    EXPECT_EQ(WindowText(e), "longer than the limit");
}

TEST_F(Controls, TwentyMegabyteText) {
    std::string text;
    std::string line = "0123456789 abcdefghij 0123456789 abcdefghij 0123456789\r\n";
    while (text.size() < (20u << 20)) text += line;
    HWND e = Make("EDIT", kToStyle | WS_HSCROLL, 400, 300, 2000);
    Send(e, WM_SETTEXT, 0, text.c_str());
    ASSERT_EQ(Send(e, WM_GETTEXTLENGTH), static_cast<LRESULT>(text.size()));
    EXPECT_EQ(WindowText(e), text);
    LRESULT lines = Send(e, EM_GETLINECOUNT);
    // A line is 56 bytes with its line end. The text ends in one, which leaves an empty line after
    // it: the added 1.
    EXPECT_EQ(lines, static_cast<LRESULT>(text.size() / line.size() + 1));
    SendMessage(e, WM_KEYDOWN, VK_NEXT, 0);
    SendMessage(e, WM_CHAR, 'Z', 0);
    EXPECT_EQ(Send(e, EM_LINEINDEX, 17), static_cast<LRESULT>(17 * line.size() + 1));
    // Only the lines in view are painted: 300 - 6 - 16 pixels hold 17 lines.
    Painted r = Paint();
    // 278 pixels hold 17 whole lines of 16; an eighteenth may be painted in part.
    EXPECT_LE(r.texts.size(), 18u);
    EXPECT_GE(r.texts.size(), 17u);
}

TEST_F(Controls, EditPaintsTheCaretWhenFocusedAndTheSelection) {
    HWND e = Make("EDIT", WS_BORDER | ES_AUTOHSCROLL, 200, 24, 1, "hello");
    EXPECT_EQ(Paint().carets, 0);
    SetFocus(e);
    SendMessage(e, EM_SETSEL, 1, 3);
    Painted r = Paint();
    EXPECT_EQ(r.carets, 1);
    bool selected = false;
    // The selection from 1 to 3 covers "el", which is drawn as a piece of its own in the highlight
    // colour.
    for (const auto &t : r.texts) selected |= t.text == "el" && t.fg == "HighlightText";
    EXPECT_TRUE(selected);
    // Typing past the right edge scrolls the field so that the caret stays in view.
    SendMessage(e, EM_SETSEL, 5, 5);
    // 45 characters of 8 pixels need 360, far more than the field's 200. The fortieth is 'a' + 39
    // % 26, an n.
    for (int i = 0; i < 40; ++i) SendMessage(e, WM_CHAR, 'a' + i % 26, 0);
    r = Paint();
    EXPECT_EQ(r.carets, 1);
    ASSERT_EQ(r.texts.size(), 1u);
    EXPECT_EQ(r.texts[0].text.back(), 'n');  // the last one typed
}

// --------------------------------------------------------------- button

TEST_F(Controls, ButtonClicks) {
    HWND ok = Make("BUTTON", BS_DEFPUSHBUTTON, 80, 25, 203, "OK");
    HWND quit = Make("BUTTON", BS_PUSHBUTTON, 80, 25, 2001, "Quit");
    EXPECT_EQ(Send(ok, WM_GETDLGCODE), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
    EXPECT_EQ(Send(quit, WM_GETDLGCODE), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
    SendMessage(quit, WM_LBUTTONDOWN, 0, MAKELPARAM(10, 10));
    SendMessage(quit, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    // Pressed, then let go outside: no click.
    SendMessage(quit, WM_LBUTTONDOWN, 0, MAKELPARAM(10, 10));
    // Moving off and letting go at x 200, outside the 80 pixels of the button, is how a user takes
    // a press back.
    SendMessage(quit, WM_MOUSEMOVE, 0, MAKELPARAM(200, 10));
    SendMessage(quit, WM_LBUTTONUP, 0, MAKELPARAM(200, 10));
    SendMessage(ok, WM_CHAR, ' ', 0);
    SendMessage(ok, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(g_notes,
              (std::vector<Note>{{2001, BN_CLICKED}, {203, BN_CLICKED}, {203, BN_CLICKED}}));
    // Raised, sunken while held down; the default button has a heavier frame.
    EXPECT_EQ(Paint().bevels, (std::vector<bool>{true, true}));
    SendMessage(quit, WM_LBUTTONDOWN, 0, MAKELPARAM(10, 10));
    Painted r = Paint();
    EXPECT_EQ(r.bevels.size(), 2u);
    // Counted and not indexed, so the check doesn't depend on which button is painted first.
    EXPECT_EQ(std::count(r.bevels.begin(), r.bevels.end(), false), 1);
    DestroyWindow(quit);
    // Taken before the focus is set, with the default button alone on the screen: the 2 checked at
    // the end are its heavier frame, and focus adds one more.
    int focus_frames = Paint().flat_frames;
    SetFocus(ok);
    EXPECT_EQ(Paint().flat_frames, focus_frames + 1);  // the focus mark
    EXPECT_EQ(focus_frames, 2);
}

// ------------------------------------------------------------ combo box

TEST_F(Controls, ComboBoxWithAnEditFieldAndASortedList) {
    // With no type given a combo box has to behave as a simple one, with its list in view all the
    // time.
    for (DWORD type : {0L, CBS_SIMPLE}) {
        SCOPED_TRACE(type);
        g_notes.clear();
        HWND cb = Make("COMBOBOX", type | WS_VSCROLL | CBS_SORT | CBS_HASSTRINGS, 178, 188, 201);
        // The list is the combo box's child 1000 and the field its child 1001.
        HWND list = GetDlgItem(cb, 1000);
        HWND edit = GetDlgItem(cb, 1001);
        ASSERT_NE(list, 0);
        ASSERT_NE(edit, 0);
        EXPECT_TRUE(IsWindowVisible(list));
        for (const char *s : {"work", "Inbox", "archive"}) Send(cb, CB_ADDSTRING, 0, s);
        EXPECT_EQ(Send(cb, CB_GETCOUNT), 3);
        EXPECT_EQ(Send(cb, CB_GETCURSEL), CB_ERR);
        char buf[32];
        EXPECT_EQ(SendMessage(cb, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(buf)), 5);
        EXPECT_STREQ(buf, "Inbox");
        EXPECT_EQ(Send(cb, CB_GETLBTEXTLEN, 0), 7);
        EXPECT_EQ(Send(cb, CB_GETLBTEXT, 3), CB_ERR);
        // The program's selection fills the field and is not notified.
        EXPECT_EQ(Send(cb, CB_SETCURSEL, 2), 2);
        EXPECT_EQ(WindowText(cb), "work");
        // Matches the beginning of a line without regard to case and selects what it finds, so
        // "in" gives Inbox at 1.
        EXPECT_EQ(Send(cb, CB_SELECTSTRING, static_cast<WPARAM>(-1), "in"), 1);
        EXPECT_EQ(WindowText(cb), "Inbox");
        EXPECT_EQ(Send(cb, CB_FINDSTRING, static_cast<WPARAM>(-1), "zz"), CB_ERR);
        EXPECT_TRUE(g_notes.empty());
        // Text set on the combo box goes to its field; GetDlgItemText reads it.
        SetWindowText(cb, "typed name");
        EXPECT_EQ(WindowText(edit), "typed name");
        EXPECT_EQ(GetDlgItemText(parent_, 201, buf, sizeof buf), 10);
        EXPECT_STREQ(buf, "typed name");
        // A click on a line of the list: its text in the field, CBN_SELCHANGE.
        SendMessage(list, WM_LBUTTONDOWN, 0, MAKELPARAM(10, 5));
        EXPECT_EQ(WindowText(cb), "archive");
        EXPECT_EQ(Send(cb, CB_GETCURSEL), 0);
        // Down from the field picks the next line.
        SendMessage(edit, WM_KEYDOWN, VK_DOWN, 0);
        EXPECT_EQ(WindowText(cb), "Inbox");
        SendMessage(edit, WM_CHAR, 'x', 0);
        // Filling the field from the list must not look like typing: just the x gives
        // CBN_EDITCHANGE.
        EXPECT_EQ(g_notes, (std::vector<Note>{
                               {201, CBN_SELCHANGE}, {201, CBN_SELCHANGE}, {201, CBN_EDITCHANGE}}));
        EXPECT_EQ(Send(cb, CB_DELETESTRING, 0), 2);
        EXPECT_EQ(Send(cb, CB_RESETCONTENT), CB_OKAY);
        EXPECT_EQ(Send(cb, CB_GETCOUNT), 0);
        // Emptying the list empties the field too.
        EXPECT_EQ(WindowText(cb), "");
        // The next round uses the id 201 again, and GetDlgItemText looks the control up by that id
        // in the same parent.
        DestroyWindow(cb);
    }
}

TEST_F(Controls, DropDownComboBoxShowsItsListOnDemand) {
    HWND cb = Make("COMBOBOX", CBS_DROPDOWN | CBS_SORT, 178, 188, 401);
    HWND list = GetDlgItem(cb, 1000);
    Send(cb, CB_ADDSTRING, 0, "b");
    Send(cb, CB_ADDSTRING, 0, "a");
    EXPECT_FALSE(IsWindowVisible(list));
    // x 170 is within the last 16 of the 178 pixels, where the arrow is.
    SendMessage(cb, WM_LBUTTONDOWN, 0, MAKELPARAM(170, 5));  // the button
    EXPECT_TRUE(IsWindowVisible(list));
    EXPECT_EQ(g_notes, (std::vector<Note>{{401, CBN_DROPDOWN}}));
    // y 20 is row 1. The list sorted itself to a, b, so this picks "b", and picking closes the
    // list.
    SendMessage(list, WM_LBUTTONDOWN, 0, MAKELPARAM(10, 20));  // the second line
    EXPECT_FALSE(IsWindowVisible(list));
    EXPECT_EQ(WindowText(cb), "b");
    Send(cb, CB_SHOWDROPDOWN, TRUE);
    EXPECT_TRUE(IsWindowVisible(list));
}

// -------------------------------------------------------------- static

TEST_F(Controls, StaticWrapsAndAlignsItsText) {
    Make("STATIC", SS_LEFT, 10 * 8, 32, 0, "Path for your output file:");
    HWND right = Make("STATIC", SS_RIGHT, 10 * 8, 20, 0, "To:");
    Painted r = Paint();
    std::vector<std::string> shown;
    for (const auto &t : r.texts) shown.push_back(t.text);
    // Sorted so that the check doesn't depend on the order in which the controls are painted.
    std::sort(shown.begin(), shown.end());
    // Two lines fit into 32 pixels.
    EXPECT_EQ(shown, (std::vector<std::string>{"Path for", "To:", "your"}));
    for (const auto &t : r.texts)
        if (t.text == "To:") {
            // Three characters of 8 pixels end flush with the right edge.
            EXPECT_EQ(t.x, win::ClientRectOnScreen(right).right - 3 * 8);
        }
    EXPECT_EQ(Send(right, WM_GETDLGCODE), DLGC_STATIC);
}

}  // namespace
