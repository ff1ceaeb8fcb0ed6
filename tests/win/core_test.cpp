// The window core's promises: WM_CREATE before CreateWindow returns, modal
// boxes and dialogs that return only once closed, notifications only for
// the user's selections, owned windows going with their owner, focus and
// activation, dialog keys, menu keys, the geometry a saved layout relies on.

#include "win/core.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "headless/headless.h"
#include "win/frontend.h"
#include "win/internal.h"
#include "win/resource.h"
#include "win/windows.h"

namespace {

// Builds windows, menus and dialogs on a headless screen and checks what messages they get, in
// what order, and where focus and windows end up. The fixture parses this script, installs it and
// registers a window class whose procedure writes a log; the dialog procedures write another, and
// the tests compare these logs with the lines they expect. Input is pushed as events. When none
// are left the front end's onIdle is asked: true means go on, as it has pushed more, and false
// ends the input. Since a message box or dialog doesn't return while it is open, onIdle is also
// where a test looks at it and acts on it.
const char *kScript = R"(
TINY MENU
BEGIN
    POPUP "&File"
    BEGIN
        MENUITEM "&Open", 101
        MENUITEM "E&xit", 102
    END
    MENUITEM "&Go", 103
    MENUITEM "&Gone", 104
END
ASK DIALOG 10, 10, 120, 60
STYLE WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME
CAPTION "Ask"
BEGIN
    CONTROL "", 201, "EDIT", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 4, 4, 80, 12
    CONTROL "Add", 202, "BUTTON", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 90, 4, 28, 12
    CONTROL "", 203, "EDIT", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 4, 24, 80, 12
    CONTROL "OK", 204, "BUTTON", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 90, 24, 28, 12
END
PICK DIALOG 10, 10, 120, 60
STYLE WS_POPUP | WS_CAPTION | DS_MODALFRAME
CAPTION "Pick"
BEGIN
    CONTROL "", 201, "EDIT", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 4, 4, 80, 12
END
)";

struct Log {
    std::vector<std::string> lines;
    void Add(const std::string &s) { lines.push_back(s); }
};
Log g_log;
// Lets the window procedure tell the main window from others. It is set once CreateWindow has
// returned, so WM_CREATE can't rely on it.
HWND g_main = 0;

LRESULT TinyProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_CREATE:
            g_log.Add("create");
            return 0;
        case WM_DESTROY:
            // The main window is logged as 0 and others by their handle, so a test can tell them
            // apart.
            g_log.Add("destroy " + std::to_string(h == g_main ? 0 : h));
            // Just the main window ends the program; 7 is a code a test can recognise as coming
            // from here.
            if (h == g_main) PostQuitMessage(7);
            return 0;
        case WM_COMMAND:
            // The second number is the notification code: 0 for a menu item, and the control's
            // code for a control.
            g_log.Add("command " + std::to_string(wp) + " " + std::to_string(HIWORD(lp)));
            return 0;
    }
    return DefWindowProc(h, msg, wp, lp);
}

std::vector<std::string> g_dlgLog;
// Logs each command it gets, but 204 alone closes the dialog, with 42 as DialogBox's result.
// Escape's IDCANCEL is logged and leaves the dialog open.
BOOL AskProc(HWND h, UINT msg, WPARAM wp, LPARAM) {
    // TRUE leaves it to the dialog to put the focus on its first control.
    if (msg == WM_INITDIALOG) return TRUE;
    if (msg != WM_COMMAND) return FALSE;
    g_dlgLog.push_back("command " + std::to_string(wp));
    if (wp == 204) EndDialog(h, 42);
    return TRUE;
}

class Core : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes before the rest because it clears what an earlier test registered; "Tiny" could
        // not be registered a second time.
        win::ResetForTests();
        std::string err;
        ASSERT_TRUE(win::res::ParseScript(kScript, nullptr, set_, err)) << err;
        // A pointer to the member is handed over, so TearDown has to take it back before the
        // fixture goes, just as with the front end.
        win::res::Install(&set_);
        win::SetFrontEnd(&fe_);
        g_log = Log{};
        g_dlgLog.clear();
        WNDCLASS wc{};
        wc.lpfnWndProc = TinyProc;
        wc.lpszClassName = "Tiny";
        // Written in small letters while the script says TINY: resource names are matched without
        // regard to case. The menu adds 16 pixels above the client area, which the geometry test
        // counts on.
        wc.lpszMenuName = "tiny";
        ASSERT_TRUE(RegisterClass(&wc));
    }
    void TearDown() override {
        win::SetFrontEnd(nullptr);
        win::res::Install(nullptr);
        win::ResetForTests();
    }
    HWND MakeMain() {
        g_main =
            CreateWindow("Tiny", "Tiny", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, 0, 0, 1, nullptr);
        // The style has no WS_VISIBLE, so the window has to be shown before it can take keys.
        ShowWindow(g_main, SW_SHOW);
        return g_main;
    }
    // Runs the message loop; script is called each time the program waits
    // for input and returns false to end.
    int Loop(std::function<bool()> script) {
        fe_.onIdle = std::move(script);
        MSG m;
        while (GetMessage(&m, 0, 0, 0)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
        return static_cast<int>(m.wParam);
    }
    win::res::ResourceSet set_;
    front::Headless fe_{640, 480};
};

TEST_F(Core, CreateIsHandledBeforeCreateWindowReturns) {
    HWND h = MakeMain();
    ASSERT_NE(h, 0);
    // No message loop has run yet, so the line can come just from a message sent straight to the
    // procedure during creation.
    ASSERT_EQ(g_log.lines.size(), 1u);
    EXPECT_EQ(g_log.lines[0], "create");
}

TEST_F(Core, RegisterClassRefusesANameTwice) {
    WNDCLASS wc{};
    wc.lpfnWndProc = TinyProc;
    // Differs from the registered "Tiny" in case alone and still counts as the same name. Once
    // that one is unregistered the name is free.
    wc.lpszClassName = "TINY";
    EXPECT_FALSE(RegisterClass(&wc));
    EXPECT_TRUE(UnregisterClass("Tiny", 1));
    EXPECT_TRUE(RegisterClass(&wc));
}

TEST_F(Core, HandlesAreReusedAndNeverZero) {
    HWND a = CreateWindow("Tiny", "a", WS_POPUP, 0, 0, 10, 10, 0, 0, 1, nullptr);
    ASSERT_NE(a, 0);
    DestroyWindow(a);
    EXPECT_FALSE(IsWindow(a));
    std::vector<HWND> seen;
    bool reused = false;
    // The handle need not come back at once, so a few tries are allowed. Each window is destroyed
    // before the next is made, which leaves the old handle free throughout.
    for (int i = 0; i < 4 && !reused; ++i) {
        HWND b = CreateWindow("Tiny", "b", WS_POPUP, 0, 0, 10, 10, 0, 0, 1, nullptr);
        ASSERT_NE(b, 0);
        reused = (b == a);
        DestroyWindow(b);
    }
    EXPECT_TRUE(reused);
}

TEST_F(Core, OverlappedWindowGeometryGivesTheLayoutOffsets) {
    RECT r{100, 100, 200, 200};
    // Grows the client rectangle to the window around it: 3 pixels of frame at the left, and frame
    // plus caption, 21, at the top.
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
    EXPECT_EQ(100 - r.top, 21);
    EXPECT_EQ(r.left, 97);
    HWND main = MakeMain();
    // Moved off the origin, so that a mix-up of client and screen coordinates would show.
    MoveWindow(main, 10, 20, 400, 300, FALSE);
    HWND child = CreateWindow("LISTBOX", "List", WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_THICKFRAME,
                              5, 6, 100, 80, main, static_cast<HMENU>(50), 1, nullptr);
    RECT wr;
    GetWindowRect(child, &wr);
    // The client area of a window with a menu begins 3 px in and 21 + 16 px down.
    EXPECT_EQ(wr.left, 10 + 3 + 5);
    EXPECT_EQ(wr.top, 20 + 21 + 16 + 6);
    // The size given at creation is that of the whole window, its caption and frame included.
    EXPECT_EQ(wr.right - wr.left, 100);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 480);
}

TEST_F(Core, DestroyWindowTakesChildrenAndOwnedWindows) {
    HWND main = MakeMain();
    HWND owned = CreateWindow("Tiny", "owned", WS_POPUP | WS_VISIBLE | WS_CAPTION, 0, 0, 50, 50,
                              main, 0, 1, nullptr);
    HWND child =
        CreateWindow("Tiny", "child", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, main, 0, 1, nullptr);
    // Drops the lines from the creation of the three windows, so that the count below is of
    // destructions alone.
    g_log = Log{};
    DestroyWindow(main);
    EXPECT_FALSE(IsWindow(owned));
    EXPECT_FALSE(IsWindow(child));
    // The owned window first, then the window, then its child.
    ASSERT_EQ(g_log.lines.size(), 3u);
    EXPECT_EQ(g_log.lines[0], "destroy " + std::to_string(owned));
    EXPECT_EQ(g_log.lines[1], "destroy 0");
}

TEST_F(Core, OwnedWindowsStayAboveTheirOwner) {
    HWND main = MakeMain();
    HWND reader = CreateWindow("Tiny", "reader", WS_POPUP | WS_VISIBLE | WS_CAPTION, 0, 0, 50, 50,
                               main, 0, 1, nullptr);
    // A popup created visible becomes the active window.
    EXPECT_EQ(GetActiveWindow(), reader);
    // Activating the owner doesn't lift it over the window it owns: activation and stacking order
    // are separate here.
    SetFocus(main);
    EXPECT_EQ(GetActiveWindow(), main);
    EXPECT_EQ(GetTopWindow(0), reader);
}

TEST_F(Core, MessageBoxReturnsOnlyOnceClosedAndDisablesItsOwner) {
    HWND main = MakeMain();
    bool ranInsideBox = false, ownerDisabledWhileOpen = false;
    std::string seen;
    fe_.onBox = [&](HWND, const char *caption, const char *text, UINT) {
        seen = std::string(caption) + "|" + text;
    };
    // Runs inside MessageBox, the one moment when the box exists and its owner can be seen
    // disabled. The click is queued, and true sends the box's loop to read it.
    fe_.onIdle = [&] {
        ranInsideBox = true;
        ownerDisabledWhileOpen = !IsWindowEnabled(main);
        HWND cancel = GetDlgItem(GetActiveWindow(), IDCANCEL);
        RECT r = win::ClientRectOnScreen(cancel);
        front::Click(fe_, cancel, r.left + 2, r.top + 2);
        fe_.onIdle = [] { return false; };
        return true;
    };
    int answer = MessageBox(main, "Sure?", "Alert", MB_OKCANCEL | MB_ICONQUESTION);
    EXPECT_TRUE(ranInsideBox);
    EXPECT_EQ(answer, IDCANCEL);
    EXPECT_TRUE(ownerDisabledWhileOpen);
    // The owner has to be enabled again and active once the box is gone, or the program would be
    // stuck behind it.
    EXPECT_TRUE(IsWindowEnabled(main));
    EXPECT_EQ(GetActiveWindow(), main);
    EXPECT_EQ(seen, "Alert|Sure?");
}

TEST_F(Core, EscapeOnAnOkBoxAnswersOk) {
    MakeMain();
    // Queued before the box opens; its own loop reads it. The box has no Cancel button for Escape
    // to press, so the answer is IDOK.
    fe_.Push(front::KeyPress(VK_ESCAPE));
    fe_.onIdle = [] { return false; };
    EXPECT_EQ(MessageBox(0, "Gone", "No File", MB_OK | MB_ICONEXCLAMATION), IDOK);
}

TEST_F(Core, DialogReturnsOnlyAfterEndDialogAndHandlesItsKeys) {
    HWND main = MakeMain();
    HWND focusAfterTab = 0, focusAfterBackTab = 0, first = 0, add = 0;
    // One step for each wait for input. A step looks at what the key before it did and then pushes
    // the next key.
    std::vector<std::function<void()>> steps = {
        [&] {
            HWND dlg = GetActiveWindow();
            first = GetDlgItem(dlg, 201);
            add = GetDlgItem(dlg, 202);
            // The dialog opens with the focus on its first tab stop, and its owner is disabled by
            // then.
            EXPECT_EQ(GetFocus(), first);
            EXPECT_FALSE(IsWindowEnabled(main));
            fe_.Push(front::KeyPress(VK_TAB));
        },
        [&] {
            focusAfterTab = GetFocus();
            fe_.Push(front::KeyPress(VK_TAB, true));
        },
        [&] {
            // Shift+Tab leads back to 201. The field 203 has no WS_TABSTOP and is left out of the
            // round.
            focusAfterBackTab = GetFocus();
            fe_.Push(front::KeyPress(VK_ESCAPE));  // IDCANCEL: the dialog ignores it
        },
        [&] {
            // Escape has been handled by now, and a dialog that closed on it by itself would fail
            // here.
            EXPECT_TRUE(IsWindowVisible(GetActiveWindow()));
            fe_.Push(front::KeyPress(VK_RETURN));  // the default push button, OK
        },
    };
    size_t next = 0;
    // If Enter failed to close the dialog, the false after the last step would end it anyway, and
    // the check for 42 would report it instead of the test hanging.
    fe_.onIdle = [&] {
        if (next < steps.size()) {
            steps[next++]();
            return true;
        }
        return false;
    };
    // The script's name is ASK; small letters find it as well.
    EXPECT_EQ(DialogBox(1, "ask", main, AskProc), 42);
    EXPECT_EQ(focusAfterTab, add);
    EXPECT_EQ(focusAfterBackTab, first);
    // 2 is IDCANCEL, sent for Escape, and 204 is the OK button pressed by Enter.
    std::vector<std::string> want = {"command 2", "command 204"};
    EXPECT_EQ(g_dlgLog, want);
    EXPECT_TRUE(IsWindowEnabled(main));
}

TEST_F(Core, EnterOnAFocusedPushButtonPressesIt) {
    HWND main = MakeMain();
    fe_.onIdle = [&] {
        HWND dlg = GetActiveWindow();
        // 202 is a plain push button. With the focus on it Enter presses that button and not the
        // default one, and the dialog stays open.
        SetFocus(GetDlgItem(dlg, 202));
        fe_.Push(front::KeyPress(VK_RETURN));
        fe_.onIdle = [&] {
            // Back on an edit field, Enter goes to the default button again, 204, which closes the
            // dialog.
            SetFocus(GetDlgItem(GetActiveWindow(), 201));
            fe_.Push(front::KeyPress(VK_RETURN));
            fe_.onIdle = [] { return false; };
            return true;
        };
        return true;
    };
    EXPECT_EQ(DialogBox(1, "ASK", main, AskProc), 42);
    std::vector<std::string> want = {"command 202", "command 204"};
    EXPECT_EQ(g_dlgLog, want);
}

// Controls of a class the core has never heard of, which say what they are
// by WM_GETDLGCODE alone: 301 keeps a selection, 302 is the default push
// button.
LRESULT SelfTellingProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    // Both controls share this procedure, and the id alone decides what each says of itself.
    int id = GetDlgCtrlID(h);
    if (msg == WM_GETDLGCODE) return id == 301 ? DLGC_HASSETSEL : DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    if (msg == WM_SETFOCUS) g_dlgLog.push_back("focus " + std::to_string(id));
    // lParam is printed as a signed number, so that the end of a "select all" reads as -1.
    if (msg == EM_SETSEL)
        g_dlgLog.push_back("setsel " + std::to_string(id) + " " + std::to_string(wp) + " " +
                           std::to_string(static_cast<long>(lp)));
    return DefWindowProc(h, msg, wp, lp);
}

BOOL PickProc(HWND h, UINT msg, WPARAM wp, LPARAM) {
    if (msg == WM_INITDIALOG) {
        // Created while the dialog is being set up, after the script's own field 201, so Tab goes
        // from that field to 301. The two stand at y 40 and 80.
        for (int id : {301, 302})
            CreateWindow("SelfTelling", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 40 * (id - 300),
                         80, 20, h, static_cast<HMENU>(id), 1, nullptr);
        return TRUE;
    }
    if (msg != WM_COMMAND) return FALSE;
    g_dlgLog.push_back("command " + std::to_string(wp));
    if (wp == 302) EndDialog(h, 42);
    return TRUE;
}

TEST_F(Core, DialogKeysFollowWhatControlsSayOfThemselves) {
    HWND main = MakeMain();
    WNDCLASS wc{};
    wc.lpfnWndProc = SelfTellingProc;
    wc.lpszClassName = "SelfTelling";
    // Must come before DialogBox, as the controls are created from within WM_INITDIALOG.
    ASSERT_TRUE(RegisterClass(&wc));
    // Tab reaches 301 and, because it said it keeps a selection, its whole text is selected with 0
    // and -1.
    fe_.Push(front::KeyPress(VK_TAB));
    // 301 is not a button, so Enter looks for the default one and finds 302 by its answer alone.
    fe_.Push(front::KeyPress(VK_RETURN));
    fe_.onIdle = [] { return false; };
    EXPECT_EQ(DialogBox(1, "PICK", main, PickProc), 42);
    // 302 is pressed without ever getting the focus: there is no "focus 302" among the lines.
    std::vector<std::string> want = {"focus 301", "setsel 301 0 -1", "command 302"};
    EXPECT_EQ(g_dlgLog, want);
}

TEST_F(Core, DialogEndsWhenNoMoreInputComes) {
    HWND main = MakeMain();
    fe_.onIdle = [] { return false; };
    // With no input left nothing could call EndDialog, so the dialog gives up with -1, which can't
    // be mistaken for the 42 of a proper end. The program is then marked as ending.
    EXPECT_EQ(DialogBox(1, "ASK", main, AskProc), -1);
    EXPECT_TRUE(win::Ending());
}

TEST_F(Core, MenuKeysChooseItems) {
    MakeMain();
    // After each choice the menu has to be closed again, or the next keys would go to the wrong
    // place. Two Escapes are needed in the fourth group: one closes the popup and one leaves the
    // menu bar.
    std::vector<win::InputEvent> keys = {
        // Alt+F opens File; Down, Enter: Exit (102).
        front::KeyPress('F', false, false, true), front::KeyPress(VK_DOWN),
        front::KeyPress(VK_RETURN),
        // Alt+G only selects Go, since Gone shares its letter; Enter: Go (103).
        front::KeyPress('G', false, false, true), front::KeyPress(VK_RETURN),
        // F10, Right, Enter: Go again.
        front::KeyPress(VK_F10), front::KeyPress(VK_RIGHT), front::KeyPress(VK_RETURN),
        // Opened and closed again: nothing.
        front::KeyPress(VK_F10), front::KeyPress(VK_RETURN), front::KeyPress(VK_ESCAPE),
        front::KeyPress(VK_ESCAPE),
        // Open by its mnemonic within File (101).
        front::KeyPress('F', false, false, true), front::Typed("o"),
        // A second Alt+G takes the next item with G: Gone (104).
        front::KeyPress('G', false, false, true), front::KeyPress('G', false, false, true),
        front::KeyPress(VK_RETURN)};
    for (auto &k : keys) fe_.Push(k);
    fe_.onIdle = [] { return false; };
    MSG m;
    while (GetMessage(&m, 0, 0, 0)) DispatchMessage(&m);
    // Menu commands carry the code 0. The group that opens and closes File adds no line, and
    // "create" is left from making the window.
    std::vector<std::string> want = {"create",        "command 102 0", "command 103 0",
                                     "command 103 0", "command 101 0", "command 104 0"};
    EXPECT_EQ(g_log.lines, want);
}

TEST_F(Core, ListSelectionNotifiesOnlyForTheUser) {
    HWND main = MakeMain();
    HWND lb = CreateWindow("LISTBOX", "", WS_CHILD | WS_VISIBLE | LBS_NOTIFY | LBS_HASSTRINGS, 0, 0,
                           200, 160, main, static_cast<HMENU>(50), 1, nullptr);
    for (const char *s : {"one", "two", "three"})
        SendMessage(lb, LB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(s));
    // Drops the "create" line, so an empty log after LB_SETCURSEL means that the program's
    // selection wasn't notified.
    g_log = Log{};
    SendMessage(lb, LB_SETCURSEL, 1, 0);
    EXPECT_TRUE(g_log.lines.empty());
    RECT c = win::ClientRectOnScreen(lb);
    // 2 * 16 + 8 is the middle of the third line, so the click selects index 2. It also gives the
    // list the focus, which sends the Up key there, to index 1.
    front::Click(fe_, lb, c.left + 4, c.top + 2 * 16 + 8);
    fe_.Push(front::KeyPress(VK_UP));
    fe_.onIdle = [] { return false; };
    MSG m;
    while (GetMessage(&m, 0, 0, 0)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    // One line for the click and one for the key, both from control 50 with the code 1, a changed
    // selection.
    std::vector<std::string> want = {"command 50 1", "command 50 1"};
    EXPECT_EQ(g_log.lines, want);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 1);
}

TEST_F(Core, AltF4ClosesOnlyAWindowWithASystemMenu) {
    HWND main = MakeMain();
    // Owned by the main window, and active once created, so the first Alt+F4 goes to it.
    HWND popup = CreateWindow("Tiny", "p", WS_POPUP | WS_VISIBLE | WS_CAPTION, 0, 0, 80, 80, main,
                              0, 1, nullptr);
    fe_.Push(front::KeyPress(VK_F4, false, false, true));
    fe_.onIdle = [&] {
        EXPECT_TRUE(IsWindow(popup));  // no system menu: nothing happens
        // The main window's style includes the system menu, so the same key now closes it.
        SetFocus(main);
        fe_.Push(front::KeyPress(VK_F4, false, false, true));
        fe_.onIdle = [] { return false; };
        return true;
    };
    MSG m;
    int code = 0;
    while (GetMessage(&m, 0, 0, 0)) DispatchMessage(&m);
    code = static_cast<int>(m.wParam);
    EXPECT_FALSE(IsWindow(main));
    // The code its window procedure posts on being destroyed, so the loop ended by the window's
    // closing and not by the end of the input.
    EXPECT_EQ(code, 7);
}

}  // namespace

namespace {

TEST_F(Core, SystemMenuMovesAndClosesTheWindow) {
    HWND main = MakeMain();
    // Alt+Space opens the system menu and M picks Move. Each arrow then shifts the window by 8
    // pixels, so two to the right and one down give 16 and 8, and Enter keeps the new place.
    for (auto &k : {front::KeyPress(VK_SPACE, false, false, true), front::KeyPress('M'),
                    front::KeyPress(VK_RIGHT), front::KeyPress(VK_RIGHT), front::KeyPress(VK_DOWN),
                    front::KeyPress(VK_RETURN)})
        fe_.Push(k);
    RECT moved{};
    fe_.onIdle = [&] {
        // Read while the window still exists; the keys pushed next choose Close from the same
        // menu.
        GetWindowRect(main, &moved);
        fe_.Push(front::KeyPress(VK_SPACE, false, false, true));
        fe_.Push(front::Typed("c"));
        fe_.onIdle = [] { return false; };
        return true;
    };
    MSG m;
    while (GetMessage(&m, 0, 0, 0)) DispatchMessage(&m);
    EXPECT_EQ(moved.left, 16);
    EXPECT_EQ(moved.top, 8);
    EXPECT_EQ(moved.right - moved.left, 400);
    EXPECT_FALSE(IsWindow(main));
}

}  // namespace

namespace {

TEST_F(Core, TabMovesAmongTheFieldsOfAWindowThatIsNotADialog) {
    HWND main = MakeMain();
    HWND w = CreateWindow("Tiny", "compose", WS_POPUP | WS_VISIBLE | WS_CAPTION, 0, 0, 300, 200,
                          main, 0, 1, nullptr);
    // A multi-line field that keeps Enter for itself would be the likeliest to take Tab as text
    // too.
    HWND to =
        CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN,
                     0, 0, 100, 40, w, static_cast<HMENU>(1), 1, nullptr);
    CreateWindow("STATIC", "To:", WS_CHILD | WS_VISIBLE, 0, 50, 40, 16, w, 0, 1, nullptr);
    // Has no WS_TABSTOP, yet Tab reaches it: in such a window a button counts as a stop without
    // it, while the static before it is passed over.
    HWND send = CreateWindow("BUTTON", "Send", WS_CHILD | WS_VISIBLE, 0, 80, 60, 24, w,
                             static_cast<HMENU>(2), 1, nullptr);
    // The window itself has the focus at first, so the first Tab has to find the first stop with
    // no field to start from.
    EXPECT_EQ(GetFocus(), w);
    std::vector<HWND> seen;
    fe_.Push(front::KeyPress(VK_TAB));
    int step = 0;
    fe_.onIdle = [&] {
        seen.push_back(GetFocus());
        if (++step == 3) return false;
        // The second wait pushes Shift+Tab, the first a plain Tab. The focus seen at each wait is
        // the work of the key before it: the field, the button, the field again.
        fe_.Push(front::KeyPress(VK_TAB, step == 2));
        return true;
    };
    MSG m;
    while (GetMessage(&m, 0, 0, 0)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    EXPECT_EQ(seen, (std::vector<HWND>{to, send, to}));
    EXPECT_EQ(GetWindowTextLength(to), 0);  // no tab character was typed
}

}  // namespace

namespace {

// A smaller screen moves each top-level window that no longer fits onto it,
// shrinking it only where it is larger than the screen, and its controls
// with it; a window that fits, and every window on a larger screen, stays.
TEST_F(Core, ResizedScreenBringsEveryWindowBackOntoIt) {
    // For the second case the window is 200 by 100, so on 480 by 240 its corner goes to 480 - 200
    // = 280 and 240 - 100 = 140. The third is too large both ways and takes the screen's own size.
    struct Case {
        RECT before;  // x, y, right, bottom of the window
        int width, height;
        RECT after;
        const char *what;
    } cases[] = {
        {{10, 10, 210, 110}, 480, 240, {10, 10, 210, 110}, "fits: stays"},
        {{400, 200, 600, 300}, 480, 240, {280, 140, 480, 240}, "off right and bottom: moved"},
        {{0, 0, 640, 384}, 480, 240, {0, 0, 480, 240}, "larger than the screen: shrunk"},
        {{300, 300, 500, 400}, 800, 600, {300, 300, 500, 400}, "a larger screen: stays"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with no windows at all, so the class and the resources have to be set
        // up again.
        win::ResetForTests();
        win::res::Install(&set_);
        WNDCLASS wc{};
        wc.lpfnWndProc = TinyProc;
        wc.lpszClassName = "Plain";
        ASSERT_TRUE(RegisterClass(&wc));
        HWND w = CreateWindow("Plain", "w", WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_THICKFRAME,
                              c.before.left, c.before.top, c.before.right - c.before.left,
                              c.before.bottom - c.before.top, 0, 0, 1, nullptr);
        RECT client;
        // A client rectangle starts at 0,0, so its right and bottom are the width and height to
        // give the control.
        GetClientRect(w, &client);
        // A control filling the client area, as the reader's text does.
        HWND text = CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0,
                                 client.right, client.bottom, w, static_cast<HMENU>(1), 1, nullptr);
        // The front end takes the new size first; the call after it tells the window layer, which
        // does the moving and shrinking.
        fe_.SetSize(c.width, c.height);
        win::ScreenResized(c.width, c.height);
        RECT got, inner, field;
        GetWindowRect(w, &got);
        EXPECT_EQ(got.left, c.after.left);
        EXPECT_EQ(got.top, c.after.top);
        EXPECT_EQ(got.right, c.after.right);
        EXPECT_EQ(got.bottom, c.after.bottom);
        GetClientRect(w, &inner);
        GetWindowRect(text, &field);
        // Compares sizes, as the control starts at the client area's corner. In the case that
        // shrinks the window the control has to shrink with it.
        EXPECT_LE(field.right - field.left, inner.right) << "the control sticks out";
        EXPECT_LE(field.bottom - field.top, inner.bottom) << "the control sticks out";
    }
}

// Tab in a window goes through the fields, then the buttons, each as they
// stand on the screen: controls whose tops lie within half a line stand in
// one row, read from the left, whatever order they were made in.
TEST_F(Core, TabFollowsTheOrderOnTheScreen) {
    HWND main = MakeMain();
    HWND w = CreateWindow("Tiny", "compose", WS_POPUP | WS_VISIBLE | WS_CAPTION, 0, 0, 400, 300,
                          main, 0, 1, nullptr);
    auto field = [&](int x, int y, int id) {
        return CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, x, y, 80, 24, w,
                            static_cast<HMENU>(id), 1, nullptr);
    };
    // Created in an order unlike that on the screen, body first and Quit before Send, so that
    // going by creation would fail.
    HWND body = field(5, 115, 1);
    HWND to = field(115, 10, 2);
    HWND subject = field(155, 45, 3);
    HWND quit = CreateWindow("BUTTON", "Quit", WS_CHILD | WS_VISIBLE, 5, 50, 70, 25, w,
                             static_cast<HMENU>(4), 1, nullptr);
    HWND send = CreateWindow("BUTTON", "Send", WS_CHILD | WS_VISIBLE, 5, 10, 70, 25, w,
                             static_cast<HMENU>(5), 1, nullptr);
    // The tops 10, 45 and 115 order the fields, then 10 and 50 the buttons. Quit stands left of
    // the subject in nearly the same row, but as a button it still comes after the fields.
    EXPECT_EQ(win::ScreenTabStops(w, false), (std::vector<HWND>{to, subject, body, send, quit}));
    // With true the list stops at the fields and the buttons are left out.
    EXPECT_EQ(win::ScreenTabStops(w, true), (std::vector<HWND>{to, subject, body}));
}

}  // namespace
