// The program's entry point and the main window: start-up in WM_CREATE,
// teardown in WM_DESTROY; the menu commands are in commands.cpp.

#include <csignal>
#include <cstdio>

#include "config/config.h"
#include "mailbox/mailbox.h"
#include "mailbox/statusline.h"
#include "script/script.h"
#include "shell/commands.h"
#include "shell/help.h"
#include "shell/keys.h"
#include "shell/shell.h"
#include "state/boxes.h"
#include "win/frontend.h"

namespace {

void OnEndSignal(int) {
    win::RequestEnd();
}

// SIGTERM and SIGHUP (the terminal went away) end the program as closing
// does, without a question: the handler only tells the message loop, which
// ends and takes the main window down. Writes beyond a file-size limit fail
// with an error the program reports instead of killing it.
void CatchEndSignals() {
    struct sigaction sa {};
    sa.sa_handler = OnEndSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no SA_RESTART: a wait for input returns at once
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    signal(SIGXFSZ, SIG_IGN);
}

LRESULT OnCreate(HWND hWnd) {
    SetWindowText(hWnd, gszAppName);

    RECT rect{100, 100, 200, 200};
    AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE);
    WinOffset = static_cast<int16_t>(100 - rect.top);

    DoneHit = 0;

    NoFile = 0;
    if (crt::FILE *fp = crt::fopen(kSetupFile, "r")) {
        crt::fclose(fp);
    } else if (!CreateDefaultSetupFile()) {
        NoFileBox(hWnd, kCannotOpenSetup);
    } else {
        NoFile = 1;
    }

    // The list's default height leaves room for the status line.
    StatusHgt = kStatusLineHeight;
    MainMenu = GetMenu(hWnd);
    GetWinConfigs();
    MoveWindow(hWnd, MN_left, MN_top, MN_right, MN_bottom, FALSE);

    IsRead = 0;
    IsSend = 0;

    CreateStatusLine(hWnd);
    hListBox = CreateWindow("LISTBOX", "Select Mail",
                            WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_VSCROLL | WS_THICKFRAME |
                                LBS_HASSTRINGS | LBS_SORT | LBS_NOTIFY,
                            LB_left, LB_top, LB_right, LB_bottom, hWnd,
                            static_cast<HMENU>(kListBoxId), ghInstance, nullptr);
    ShowWindow(hListBox, SW_SHOW);

    hMemFoldr = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kFolderSlot);
    folders = static_cast<char *>(GlobalLock(hMemFoldr));
    foldrptr = 0;

    // A run records its work whenever it has a script, also the first run
    // once a script could be made.
    ofp = StartOutput(hWnd);
    if (!ofp)
        NoFileBox(hWnd,
                  "Can not open the output file. Use the setup menu to redefine the file path");
    NoFile = ofp ? 0 : 1;

    hMemInfo = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kFirstIndexEntries * sizeof(mailinfo));
    minfo = static_cast<mailinfo *>(GlobalLock(hMemInfo));
    if (!minfo || !folders) {
        AlertBox(hWnd, "There is not enough memory to start");
        return -1;
    }

    Rescan(hWnd, "Can not open your mail file, execute the setup");

    // (Done, from a box of the scan, may have freed the index already.)
    if (minfo) GlobalUnlock(hMemInfo);
    return 0;
}

// Closing the main window without Done. Marks not yet written and a mail
// still being written would be lost, so the user is asked first (Cancel
// keeps everything); the mail already sent stays in the script, which is
// finished with it and no action lines, so that the host sends that mail
// and acts on no message. When the script cannot be finished the program
// keeps running (the box said so).
void OnClose(HWND hWnd) {
    const bool unsent = ComposeHoldsText();
    if (ofp && (ScriptHoldsMail() || StatusesChangedSinceScan())) {
        const char *text =
            unsent ? "Quit without Done? The mail you have not sent and your marks will be lost; "
                     "the mail you sent stays in the output file"
                   : "Quit without Done? Your marks will be lost; the mail you sent stays in the "
                     "output file";
        if (MessageBox(hWnd, text, "Alert", MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) != IDOK)
            return;
    } else if (unsent && !QuitLosingUnsentMail(hWnd)) {
        return;
    }
    if (ScriptHoldsMail() && !FinishOutPutFileWithoutActions()) return;
    DestroyWindow(hWnd);
}

void OnDestroy() {
    MainMenu = 0;
    // A script that could not be finished is left as written: it does
    // nothing on the host. One that holds no mail says it holds no work.
    if (ofp && !ScriptHoldsMail()) CloseUnusedOutPutFile();
    if (ofp) {
        crt::fclose(ofp);
        ofp = nullptr;
    }
    if (DoneHit == 0) {
        if (minfo) GlobalFree(hMemInfo);
        if (folders) GlobalFree(hMemFoldr);
        minfo = nullptr;
        folders = nullptr;
        readerText = std::string();
    }
    PostQuitMessage(0);
}

}  // namespace

void ShowMailFileCaption(HWND hwnd) {
    char caption[160];
    snprintf(caption, sizeof caption, "%s - %s", gszAppName, mailfile);
    SetWindowText(hwnd, caption);
}

LRESULT WndProc(HWND hWnd, UINT iMessage, WPARAM wParam, LPARAM lParam) {
    switch (iMessage) {
        case WM_CREATE:
            return OnCreate(hWnd);
        case WM_CLOSE:
            OnClose(hWnd);
            return 0;
        case WM_DESTROY:
            OnDestroy();
            return 0;
        case WM_COMMAND:
            DoCommand(hWnd, wParam, lParam);
            return 0;
        case WM_DISPLAYCHANGE:
            FollowScreen(LOWORD(lParam), HIWORD(lParam));
            return 0;
        case WM_SIZE:
            PlaceStatusLine(hWnd);
            FollowMainWindow();
            return 0;
    }
    return DefWindowProc(hWnd, iMessage, wParam, lParam);
}

int16_t WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR, int16_t nCmdShow) {
    ghInstance = hInstance;
    CatchEndSignals();
    if (!hPrevInstance) {
        WNDCLASS wndclass{};
        wndclass.style = CS_HREDRAW | CS_VREDRAW;
        wndclass.lpfnWndProc = WndProc;
        wndclass.cbClsExtra = 0;
        wndclass.cbWndExtra = 0;
        wndclass.hInstance = hInstance;
        wndclass.hIcon = LoadIcon(hInstance, gszAppName);
        wndclass.hCursor = LoadCursor(0, IDC_ARROW);
        wndclass.hbrBackground = GetStockObject(WHITE_BRUSH);
        wndclass.lpszMenuName = gszAppName;
        wndclass.lpszClassName = gszAppName;
        if (!RegisterClass(&wndclass)) return 0;
    }
    hWnd = CreateWindow(gszAppName, gszAppName, WS_OVERLAPPEDWINDOW, 0, 0, 480, 430, 0, 0,
                        hInstance, nullptr);
    if (!hWnd) return 0;
    ShowWindow(hWnd, nCmdShow);
    UpdateWindow(hWnd);
    SetFocus(hListBox);

    MSG msg{};
    while (GetMessage(&msg, 0, 0, 0)) {
        // The program's keys (shell/keys.cpp) before the windows' own.
        if (HelpKey(msg) || KeyCommand(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    // The loop also ends when no more input will come: the terminal went
    // away, or the program was told to end (SIGTERM, SIGHUP). The main
    // window then still stands; it goes as when it is closed, without a
    // question, the mail sent finished in the script.
    if (IsWindow(hWnd)) {
        if (ScriptHoldsMail()) FinishOutPutFileWithoutActions();
        DestroyWindow(hWnd);
    }
    return static_cast<int16_t>(msg.wParam);
}
