// Saving the window layout into the setup file through the temp file, and
// the reset to the screen defaults.
#include <filesystem>
#include <string>
#include <vector>

#include "config/config.h"
#include "fixture.h"
#include "mailbox/mailbox.h"
#include "script/script.h"
#include "shell/shell.h"
#include "state/ids.h"

namespace {

const std::string kHead = "MAILFILE: mbox OUTPATH: out\nFOLDER PATH: /u/f\nSORT: 1\n";

// Gives n placeholder lines. A full setup file has fifteen lines: three of head, three for the
// Main section, six for Send and three for Read, so the tests use 12 for a file with no layout at
// all and 9 for the part after Main.
std::string Placeholders(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "^X\n";
    return s;
}

// Builds the expected line from the live window, so it follows whatever position the window really
// has. The numbers are screen edges, not sizes: the main window made at 30, 40 with 500 x 400
// gives "Main 30 40 530 440".
std::string RectLine(const char *keyword, HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    return std::string(keyword) + " " + std::to_string(r.left) + " " + std::to_string(r.top) + " " +
           std::to_string(r.right) + " " + std::to_string(r.bottom) + "\n";
}

// Sets up real windows for the save to measure. The commands work on the global handles and on the
// flags IsRead and IsSend, so each test starts with the main window and its list present and the
// reader and compose windows closed; OpenReader and OpenCompose add those where a test needs them.
class SaveConfig_ : public cfgtest::InTempDir {
protected:
    void SetUp() override {
        InTempDir::SetUp();
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "CfgTest";
        ASSERT_TRUE(RegisterClass(&wc));
        // The vertical distance from a window's top to its client area, used when saved screen
        // positions are turned back into client ones. The expected tops below depend on it: 230 -
        // 200 - 21 = 9 for the reader's text.
        WinOffset = 21;
        hWnd = CreateWindow("CfgTest", "Main", WS_OVERLAPPEDWINDOW, 30, 40, 500, 400, 0, 0, 0,
                            nullptr);
        hListBox = CreateWindow("LISTBOX", "Select Mail",
                                WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_VSCROLL | WS_THICKFRAME, 10,
                                20, 300, 200, hWnd, 50, 0, nullptr);
        ASSERT_NE(hWnd, 0);
        ASSERT_NE(hListBox, 0);
        // With both flags at 0 the save takes the Send and Read sections from the old file instead
        // of from windows.
        IsRead = IsSend = 0;
        hRd = hRdEdit = hSend = hSndEdit = hSndTo = hSndCC = hSndSub = 0;
    }
    // The handles and flags are globals that outlive the fixture, so they are cleared here lest
    // the next test start with handles of windows from this one.
    void TearDown() override {
        IsRead = IsSend = 0;
        hWnd = hListBox = 0;
        hRd = hRdEdit = hSend = hSndEdit = hSndTo = hSndCC = hSndSub = 0;
        InTempDir::TearDown();
    }
    void OpenReader() {
        // Position and size here, edges in the file: this window is saved as "Main 10 200 610
        // 450".
        hRd = CreateWindow("CfgTest", "Reading Mail", WS_POPUP | WS_CAPTION | WS_THICKFRAME, 10,
                           200, 600, 250, hWnd, 0, 0, nullptr);
        // A child's position is relative to the client area, which begins at 13, 221 on the
        // screen. The control at -1, 9 therefore stands at 12, 230, and reading it back has to
        // give -1, 9 again.
        hRdEdit = CreateWindow("EDIT", "", WS_CHILD | WS_THICKFRAME | ES_MULTILINE, -1, 9, 590, 200,
                               hRd, IDC_READER_TEXT, 0, nullptr);
        IsRead = 1;
    }
    void OpenCompose() {
        hSend = CreateWindow("CfgTest", "Sending Mail", WS_POPUP | WS_CAPTION | WS_THICKFRAME, 100,
                             50, 400, 350, hWnd, 0, 0, nullptr);
        const DWORD style = WS_CHILD | WS_THICKFRAME;
        hSndEdit =
            CreateWindow("EDIT", "", style, 5, 115, 380, 190, hSend, IDC_COMPOSE_BODY, 0, nullptr);
        hSndTo =
            CreateWindow("EDIT", "", style, 115, 10, 190, 30, hSend, IDC_COMPOSE_TO, 0, nullptr);
        hSndCC =
            CreateWindow("EDIT", "", style, 115, 80, 190, 30, hSend, IDC_COMPOSE_CC, 0, nullptr);
        hSndSub = CreateWindow("EDIT", "", style, 155, 45, 150, 30, hSend, IDC_COMPOSE_SUBJECT, 0,
                               nullptr);
        IsSend = 1;
    }
    std::string MainSection() {
        return "^Main:\n" + RectLine("Main", hWnd) + RectLine("List", hListBox);
    }
};

TEST_F(SaveConfig_, ClosedWindowsKeepTheirSectionsAndTheLayoutIsReadBack) {
    const std::string send =
        "^Send:\nMain 100 50 500 400\nEdit 110 190 490 380\nTo 219 88 409 118\n"
        "CC 219 158 409 188\nSubject 259 123 409 153\n";
    struct Case {
        const char *name;
        std::string layout;  // lines 7 to 15: the Send and Read sections
    };
    const Case cases[] = {
        {"first run", Placeholders(9)},
        {"sections saved before", send + "^Read:\nMain 10 200 610 450\nEdit 12 230 602 430\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Write(kSetupFile, Crlf(kHead + Placeholders(3) + c.layout));
        SaveConfigCommand(hWnd);
        EXPECT_EQ(Read(kSetupFile), Crlf(kHead + MainSection() + c.layout));
        // The new content was written to the temp file and renamed over the old.
        EXPECT_FALSE(std::filesystem::exists(kTempFile));
        EXPECT_TRUE(boxes.empty());
        // The main window comes back where it stands, with its size.
        EXPECT_EQ(MN_left, 30);
        EXPECT_EQ(MN_top, 40);
        EXPECT_EQ(MN_right, 500);
        EXPECT_EQ(MN_bottom, 400);
    }
    // The earlier saved sections are now the layout of the closed windows.
    EXPECT_EQ(SD_left, 100);
    // A width, not an edge: the saved 500 less the left edge 100. These checks rely on the case
    // with saved sections being the last one run.
    EXPECT_EQ(SD_right, 400);
    // 219 - 100 - 3, the window's left edge and its frame taken off.
    EXPECT_EQ(ST_left, 116);
    // 88 - 50 - 21, the window's top and WinOffset taken off.
    EXPECT_EQ(ST_top, 17);
    EXPECT_EQ(RD_top, 200);
    EXPECT_EQ(RE_left, -1);
}

TEST_F(SaveConfig_, OpenWindowsAreWrittenAndComeBackWhereTheyStand) {
    OpenReader();
    OpenCompose();
    // With placeholders throughout, nothing but the open windows can supply the Send and Read
    // sections expected below.
    Write(kSetupFile, Crlf(kHead + Placeholders(12)));
    SaveConfigCommand(hWnd);
    EXPECT_EQ(Read(kSetupFile),
              Crlf(kHead + MainSection() + "^Send:\n" + RectLine("Main", hSend) +
                   RectLine("Edit", hSndEdit) + RectLine("To", hSndTo) + RectLine("CC", hSndCC) +
                   RectLine("Subject", hSndSub) + "^Read:\n" + RectLine("Main", hRd) +
                   RectLine("Edit", hRdEdit)));
    // The reader's frame matches its correction exactly.
    EXPECT_EQ((std::vector<int>{RD_left, RD_top, RD_right, RD_bottom}),
              (std::vector<int>{10, 200, 600, 250}));
    EXPECT_EQ((std::vector<int>{RE_left, RE_top, RE_right, RE_bottom}),
              (std::vector<int>{-1, 9, 590, 200}));
    EXPECT_EQ((std::vector<int>{SD_left, SD_top, SD_right, SD_bottom}),
              (std::vector<int>{100, 50, 400, 350}));
    // So do the compose window's controls: read back, each is where it was
    // created.
    EXPECT_EQ((std::vector<int>{SE_left, SE_top, ST_left, ST_top, SC_left, SS_left}),
              (std::vector<int>{5, 115, 115, 10, 115, 155}));
}

TEST_F(SaveConfig_, AShortSetupFileGetsItsFifteenLines) {
    struct Case {
        const char *name;
        std::string before;  // as stored
        std::string head;    // lines 1 to 3 afterwards
        std::string rest;    // lines 7 to 15 afterwards
    };
    const Case cases[] = {
        {"three lines", Crlf(kHead), kHead, Placeholders(9)},
        {"one line", Crlf("MAILFILE: m OUTPATH: o\n"), "MAILFILE: m OUTPATH: o\n^X\n^X\n",
         Placeholders(9)},
        {"empty", "", Placeholders(3), Placeholders(9)},
        // A cut Send section whose last line has no line end.
        {"cut section", Crlf(kHead + Placeholders(3) + "^Send:\nMain 1 2 3 4"), kHead,
         "^Send:\nMain 1 2 3 4\n" + Placeholders(7)},
        // LF line ends are read as well and written as the system's.
        {"LF only", kHead + Placeholders(5), kHead, Placeholders(9)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Written without Crlf, since the kind of line end and a missing last one are part of the
        // case.
        Write(kSetupFile, c.before);
        SaveConfigCommand(hWnd);
        EXPECT_EQ(Read(kSetupFile), Crlf(c.head + MainSection() + c.rest));
    }
    // A short file is no error, so no message may have appeared in any case.
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SaveConfig_, LinesAfterTheFifteenthAreDropped) {
    const std::string layout = Placeholders(9);
    Write(kSetupFile, Crlf(kHead + Placeholders(3) + layout + "extra\nmore\n"));
    SaveConfigCommand(hWnd);
    EXPECT_EQ(Read(kSetupFile), Crlf(kHead + MainSection() + layout));
}

TEST_F(SaveConfig_, AFileThatCannotBeOpenedChangesNothing) {
    const std::string flags = std::to_string(MB_OK | MB_ICONEXCLAMATION);
    // No setup file.
    MN_left = 77;
    SaveConfigCommand(hWnd);
    EXPECT_FALSE(std::filesystem::exists(kTempFile));
    EXPECT_EQ(MN_left, 77);

    // A temp file that cannot be written.
    const std::string before = Crlf(kHead + Placeholders(12));
    Write(kSetupFile, before);
    // A directory under the temp file's name makes opening it for writing fail, whatever rights
    // the user running the test has.
    std::filesystem::create_directory(kTempFile);
    SaveConfigCommand(hWnd);
    EXPECT_EQ(Read(kSetupFile), before);
    // The marker value is still there, so a failed save does not go on to read the layout again.
    EXPECT_EQ(MN_left, 77);

    // Each message is recorded as title, text and flags joined by bars, in the order shown. One
    // message per failed save is expected.
    EXPECT_EQ(boxes, (std::vector<std::string>{
                         "No File|Can not open the setup file|" + flags,
                         "No File|Can not open the temp file|" + flags,
                     }));
}

TEST_F(SaveConfig_, OrigConfigMovesTheOpenWindowsToTheDefaults) {
    OpenReader();
    Write(kSetupFile, Crlf(kHead + Placeholders(12)));
    OrigConfigCommand(hWnd);
    EXPECT_EQ(RectLine("Main", hWnd), "Main 0 0 640 480\n");
    // The default reader is 340 high from 137 down, so its bottom edge is 477.
    EXPECT_EQ(RectLine("Main", hRd), "Main 0 137 640 477\n");
    RECT r;
    GetWindowRect(hListBox, &r);
    // The main window's 640 less its two frames of 3 pixels.
    EXPECT_EQ(r.right - r.left, 634);
    // Above the reader: its bottom frame under the reader's caption.
    EXPECT_EQ(r.bottom, 137 + 16);
    // The setup file is not touched.
    EXPECT_EQ(Read(kSetupFile), Crlf(kHead + Placeholders(12)));
    EXPECT_EQ(boxes,
              (std::vector<std::string>{
                  "Alert|You must make the 3 windows visible and do a SaveConfig to retain this "
                  "setup|" +
                  std::to_string(MB_OK | MB_ICONEXCLAMATION)}));
}

}  // namespace
