// penstand-drive's own steps, run against a tiny program: a main window
// with a menu and a notifying list box.

#include "drive/driver.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "win/frontend.h"
#include "win/internal.h"
#include "win/resource.h"
#include "win/windows.h"

namespace {

// The identifiers 101 and 102 are the ones TinyProc tests for in WM_COMMAND, and TINY is the menu
// name the window class asks for. Steps give an item's text without the ampersand, as in "menu
// Ask".
const char *kScript = R"(
TINY MENU
BEGIN
    POPUP "&File"
    BEGIN
        MENUITEM "&Ask", 101
        MENUITEM "&Quit", 102
    END
END
)";

// Set while the main window handles WM_CREATE, so TinyMain can give the list box the focus as soon
// as CreateWindow returns.
HWND g_list = 0;
int g_notes = 0;
bool g_ignoreCancel = false;
bool g_ownerlessBox = false;

// Claims every WM_COMMAND as handled without calling EndDialog, so a Cancel command leaves the
// dialog open.
BOOL StubbornProc(HWND, UINT msg, WPARAM, LPARAM) {
    return msg == WM_COMMAND || msg == WM_INITDIALOG;
}

LRESULT TinyProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_CREATE:
            // The caption gives the list box a title of its own, which "expect window" can match.
            // The 50 passed as the menu is the child's control identifier, the one compared with
            // wp below.
            g_list = CreateWindow("LISTBOX", "Select",
                                  WS_CHILD | WS_VISIBLE | WS_CAPTION | LBS_NOTIFY | LBS_HASSTRINGS,
                                  0, 0, 200, 200, h, static_cast<HMENU>(50), 1, nullptr);
            // Index -1 inserts at the end, so the lines stay in the order alpha, beta, gamma.
            for (const char *s : {"alpha", "beta", "gamma"})
                SendMessage(g_list, LB_INSERTSTRING, static_cast<WPARAM>(-1),
                            reinterpret_cast<LPARAM>(s));
            return 0;
        case WM_COMMAND:
            // The control identifier comes in wp and the notification code in the high word of lp;
            // a menu choice comes with its item's identifier in wp.
            if (wp == 50 && HIWORD(lp) == LBN_SELCHANGE) {
                ++g_notes;
                char buf[32];
                snprintf(buf, sizeof buf, "notes %d", g_notes);
                SetWindowText(h, buf);
            } else if (wp == 101) {
                // This call returns only once the box is answered, so the file appears after the
                // "answer OK" step. Its relative name puts it in the test's own folder.
                if (MessageBox(h, "Write the file?", "Alert", MB_OKCANCEL | MB_ICONQUESTION) ==
                    IDOK) {
                    std::ofstream("answer.txt") << "yes";
                }
            } else if (wp == 102) {
                DestroyWindow(h);
            }
            return 0;
        case WM_DESTROY:
            // Makes GetMessage return 0, which ends the loop in TinyMain and with it the program.
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProc(h, msg, wp, lp);
}

// Installed by address, so it has to outlive each run; TinyMain may still add a dialog to it after
// the installation.
win::res::ResourceSet g_set;

int TinyMain(win::FrontEnd &) {
    WNDCLASS wc{};
    wc.lpfnWndProc = TinyProc;
    wc.lpszClassName = "Tiny";
    wc.lpszMenuName = "TINY";
    RegisterClass(&wc);
    HWND h = CreateWindow("Tiny", "Tiny", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, 0, 0, 1, nullptr);
    ShowWindow(h, SW_SHOW);
    // Key steps such as "key Up" depend on the list box having the focus.
    SetFocus(g_list);
    // A box with no owner leaves the main window enabled, as one shown while
    // that window is still being created does.
    if (g_ownerlessBox) MessageBox(0, "Starting", "Alert", MB_OK);
    if (g_ignoreCancel) {
        // A dialog that ignores Escape and Close: the driver must still end the run.
        win::res::Dialog d;
        d.name = "STUCK";
        d.cx = 50;
        d.cy = 30;
        d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
        d.caption = "Stuck";
        g_set.dialogs.push_back(d);
        // Modal: the message loop below isn't reached while the dialog stays open.
        DialogBox(1, "STUCK", h, StubbornProc);
    }
    MSG m;
    while (GetMessage(&m, 0, 0, 0)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    return 0;
}

class Driver : public ::testing::Test {
protected:
    // The flags are cleared here, so a test sets the one it needs in its body, before calling
    // Drive.
    void SetUp() override {
        win::ResetForTests();
        g_set = {};
        std::string err;
        ASSERT_TRUE(win::res::ParseScript(kScript, nullptr, g_set, err)) << err;
        win::res::Install(&g_set);
        g_notes = 0;
        g_ignoreCancel = false;
        g_ownerlessBox = false;
        // The process number keeps test processes that run at the same time out of each other's
        // files.
        dir_ = std::filesystem::temp_directory_path() / ("drive-test-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
    }
    void TearDown() override {
        // Leaves the folder before deleting it, so the process isn't left with a current directory
        // that no longer exists.
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(dir_);
        win::res::Install(nullptr);
        win::ResetForTests();
    }
    // Runs the driver in this process as its command line would, with TinyMain as the program. The
    // result is the exit code: 0 when the steps hold, 1 when one fails, 2 for a malformed file.
    // Only standard output reaches out.
    int Drive(const std::string &steps, std::string *out = nullptr) {
        std::ofstream("steps.drive") << steps;
        std::string file = (dir_ / "steps.drive").string();
        // Points into file's buffer, so file must live until Main returns. There is no closing
        // null entry; the count of 2 bounds the array.
        std::vector<char *> argv = {const_cast<char *>("penstand-drive"), file.data()};
        testing::internal::CaptureStdout();
        int rc = drive::Main(2, argv.data(), TinyMain);
        std::string printed = testing::internal::GetCapturedStdout();
        if (out) *out = printed;
        return rc;
    }
    std::filesystem::path dir_, old_;
};

TEST_F(Driver, StepsThatHoldExitZero) {
    std::string out;
    int rc = Drive(
        "write in.txt \"a\\tb\\r\\n\"\n"
        "expect file in.txt \"a\\tb\\r\\n\"\n"
        "start\n"
        "expect window \"Select\"\n"
        "expect list \"alpha\" \"beta\" \"gamma\"   # the list box's lines\n"
        "expect selected -1\n"
        "select 2\n"
        "expect selected 2\n"
        "expect window \"notes 1\"\n"
        "select 2\n"
        "expect window \"notes 2\"\n"
        "key Up\n"
        "expect selected 1\n"
        "menu Ask\n"
        "expect box \"Alert\" \"Write the file?\"\n"
        "answer OK\n"
        "expect nobox\n"
        "expect file answer.txt \"yes\"\n"
        "menu Quit\n"
        "expect ended\n",
        &out);
    EXPECT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("box \"Alert\" \"Write the file?\" [OK Cancel] question"), std::string::npos)
        << out;
}

TEST_F(Driver, AFailedExpectSaysWhatItFound) {
    std::string out;
    int rc = Drive("start\nexpect list \"alpha\" \"gamma\"\nexpect ended\n", &out);
    EXPECT_EQ(rc, 1);
    EXPECT_NE(out.find(":2: failed: expect list"), std::string::npos) << out;
    EXPECT_NE(out.find("found: \"alpha\" \"beta\" \"gamma\""), std::string::npos) << out;
    EXPECT_NE(out.find("ended the program"), std::string::npos) << out;
}

// The lines of a here-document are the file's bytes as they stand, each
// with a line feed: no escapes, no comments, blanks kept; the step after
// the closing word counts its line as the file's line.
// A step written more than once runs each time and fails with its own line;
// a repeated here-document step takes the lines after it each time.
TEST_F(Driver, ARepeatedStepRunsWithItsOwnLine) {
    std::string out;
    int rc = Drive(
        "write a.txt <<END\n"
        "one\n"
        "END\n"
        "expect file a.txt \"one\\n\"\n"
        "write a.txt <<END\n"
        "two\n"
        "END\n"
        "expect file a.txt \"two\\n\"\n"
        "remove a.txt\n"
        "expect nofile a.txt\n"
        "write a.txt \"x\"\n"
        "expect nofile a.txt\n",
        &out);
    EXPECT_EQ(rc, 1) << out;
    EXPECT_NE(out.find("steps.drive:12: failed: expect nofile a.txt"), std::string::npos) << out;
    EXPECT_EQ(out.find(":4: failed"), std::string::npos) << out;
    EXPECT_EQ(out.find(":8: failed"), std::string::npos) << out;
    EXPECT_EQ(out.find(":10: failed"), std::string::npos) << out;
}

TEST_F(Driver, AHereDocumentWritesItsLinesAsTheyStand) {
    std::string out;
    int rc = Drive(
        "write dir/a.txt <<END\n"
        "  From \"x\" \\n # not a comment  \n"
        "\n"
        "ENDING is not the end\n"
        "END\n"
        "expect file dir/a.txt \"  From \\\"x\\\" \\\\n # not a comment  \\n\\nENDING is not the "
        "end\\n\"\n"
        "write b.txt <<EOF\n"
        "EOF\n"
        "expect file b.txt \"\"\n"
        "write c.txt <<END crlf\n"
        "one\n"
        "END\n"
        "expect file c.txt <<E\n"
        "one\r\n"
        "E\n"
        "expect file c.txt <<E crlf\n"
        "one\n"
        "E\n"
        "expect nofile b.txt\n",
        &out);
    EXPECT_EQ(rc, 1) << out;
    EXPECT_NE(out.find("steps.drive:19: failed: expect nofile b.txt"), std::string::npos) << out;
    EXPECT_EQ(out.find(":6: failed"), std::string::npos) << out;
    EXPECT_EQ(out.find(":9: failed"), std::string::npos) << out;
    EXPECT_EQ(out.find(":13: failed"), std::string::npos) << out;
    EXPECT_EQ(out.find(":16: failed"), std::string::npos) << out;
}

TEST_F(Driver, MalformedFilesExitTwo) {
    // "END " with a trailing blank doesn't close a here-document, and a control name in quotes
    // isn't accepted as a name.
    for (const char *bad :
         {"frobnicate\n", "write x \"unterminated\n", "select one\n", "expect box \"a\"\n",
          "answer Maybe\n", "type 5 \"\\q\"\n", "write x <<END\nline\nEND \n", "write x <<END\n",
          "write x <<END lf\nEND\n", "expect box <<END\nEND\n", "click Nobody\n",
          "expect text \"IDOK\" \"x\"\n"}) {
        EXPECT_EQ(Drive(bad), 2) << bad;
    }
}

// A control is named by a name the program gives, the layer's IDOK and
// IDCANCEL, or its number; a failed step names the control it found, and a
// name no table has makes the file malformed.
TEST_F(Driver, StepsNameControls) {
    // The names outlive a single Drive call, so they are emptied again at the end of the test.
    drive::SetControlNames({{"IDC_PICKS", 50}});
    std::string out;
    EXPECT_EQ(Drive("start\nexpect focus IDC_PICKS\nexpect focus 50\n"
                    "expect topline IDC_PICKS 0\nexpect lines IDC_PICKS 3\n"
                    "expect focus IDCANCEL\n",
                    &out),
              1);
    EXPECT_NE(out.find("steps.drive:6: failed: expect focus IDCANCEL\n"
                       "  found: control IDC_PICKS of \"Tiny\""),
              std::string::npos)
        << out;
    // The complaint about a malformed file goes to standard error, which Drive doesn't capture.
    testing::internal::CaptureStderr();
    EXPECT_EQ(Drive("start\nclick IDC_PICK\n"), 2);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(":2: no control is named IDC_PICK"),
              std::string::npos);
    drive::SetControlNames({});
}

TEST_F(Driver, EndsAProgramStuckInADialogThatIgnoresCancel) {
    g_ignoreCancel = true;
    std::string out;
    int rc = Drive("start\nexpect window \"Stuck\"\n", &out);
    // Running out of steps isn't a failure, so the exit code stays 0 although the driver had to
    // end the program itself.
    EXPECT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("steps ran out"), std::string::npos) << out;
}

TEST_F(Driver, AMenuStepIsRefusedWhileAMessageBoxIsOpen) {
    g_ownerlessBox = true;
    std::string out;
    // The main window is still enabled here, so the refusal has to come from the open box and not
    // from a disabled window.
    EXPECT_EQ(Drive("start\nexpect box \"Alert\" \"Starting\"\nmenu Quit\n", &out), 1);
    EXPECT_NE(out.find(":3: failed: menu Quit"), std::string::npos) << out;
    EXPECT_NE(out.find("a message box is open"), std::string::npos) << out;
}

TEST_F(Driver, ActionsAfterTheEndFail) {
    std::string out;
    // The file is well formed, so acting on an ended program is a failed step with code 1, not 2.
    EXPECT_EQ(Drive("start\nmenu Quit\nmenu Ask\n", &out), 1);
    EXPECT_NE(out.find("the program has ended"), std::string::npos) << out;
}

}  // namespace
