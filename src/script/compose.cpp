// The compose window: its class, its controls placed by the layout, and
// Send and Quit. Send turns the fields into one compose block of the output
// script; the block's text is made by ComposeBlock.
#include <cstring>
#include <string>

#include "config/config.h"
#include "mailbox/statusline.h"
#include "script/script.h"
#include "script/scriptform.h"
#include "state/boxes.h"
#include "state/state.h"

// Keeps at most one compose window, with these handles and IsSend as the state its functions
// share. create_open_sendwin registers the class, makes the window and its fields and sets IsSend;
// SendProc then passes button presses to Send or Quit. Both end in CloseSendWindow when they
// succeed, which clears IsSend so that the window can be opened again. The handles keep their old
// values after that, so IsSend has to be tested before they are used.
HWND hSend = 0, hSndEdit = 0, hSndTo = 0, hSndCC = 0, hSndSub = 0, hSndButtn = 0, hSndQuit = 0;

namespace {

constexpr const char *kClassName = "Send_Mail";
constexpr const char *kUnsentMailQuestion = "A mail you have not sent will be lost: quit anyway?";

enum : int {
    kSendId = IDC_COMPOSE_SEND,
    kBodyId = IDC_COMPOSE_BODY,
    kToId = IDC_COMPOSE_TO,
    kCcId = IDC_COMPOSE_CC,
    kQuitId = IDC_COMPOSE_QUIT,
    kSubjectId = IDC_COMPOSE_SUBJECT,
};

// The parent is the global hSend, so the compose window must exist first. For a child window the
// menu argument carries the control id.
HWND Control(LPCSTR cls, LPCSTR text, DWORD style, int x, int y, int w, int h, int id) {
    HWND child = CreateWindow(cls, text, style, x, y, w, h, hSend, static_cast<HMENU>(id),
                              ghInstance, nullptr);
    ShowWindow(child, SW_SHOW);
    return child;
}

// A field's whole text, however long.
std::string FieldText(HWND field) {
    LRESULT length = SendMessage(field, WM_GETTEXTLENGTH, 0, 0);
    if (length <= 0) return {};
    // WM_GETTEXT counts the ending null in the buffer size: a text of 5 characters needs 6 bytes,
    // and the resize below drops the sixth again.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    LRESULT got = SendMessage(field, WM_GETTEXT, static_cast<WPARAM>(text.size()),
                              reinterpret_cast<LPARAM>(text.data()));
    text.resize(got > 0 && got <= length ? static_cast<std::size_t>(got) : 0);
    return text;
}

// The window goes before its class, as a class can't be unregistered while a window of it exists,
// and a class left behind would make the next RegisterClass fail.
void CloseSendWindow() {
    DestroyWindow(hSend);
    UnregisterClass(kClassName, ghInstance);
    IsSend = 0;
}

// Writes the compose block, or says why not and leaves the window open with
// its text.
void Send(HWND hwnd) {
    if (ofp == nullptr) {
        NoFileBox(hwnd, "There is no output file. Use the setup menu to redefine the file path");
        return;
    }
    // The mode is read when Send is pressed, not when the window opens. R and A are replies, with
    // the message number from the third character on: "R 12" hands "12" to ReplyNumber.
    const char mode = keyword[0];
    const bool reply = mode == 'R' || mode == 'A';
    ComposeFields fields;
    fields.body = FieldText(hSndEdit);
    int number = 0;
    // A reply takes just the body and the number; whatever stands in To, CC and Subject is not
    // read.
    if (reply) {
        number = ReplyNumber(keyword + 2);
        if (number == 0) {
            AlertBox(hwnd, "Select a message first");
            return;
        }
    } else {
        fields.to = FieldText(hSndTo);
        fields.cc = FieldText(hSndCC);
        fields.subject = FieldText(hSndSub);
        std::string refused = RefusedAddress(fields.to, fields.cc);
        if (!refused.empty()) {
            AlertBox(hwnd, "This address can not be used: " + refused);
            return;
        }
        if (AddressList(fields.to).empty()) {
            AlertBox(hwnd, "Enter at least one address in To");
            return;
        }
    }
    std::string block = ComposeBlock(mode, number, fields);
    // Tested before anything is written, so a refused mail leaves the script as it was. The limit
    // is on the longest line, not the whole block.
    if (LongestLine(block) > kMaxScriptLine) {
        AlertBox(hwnd,
                 "A line may have at most 8000 characters: the C shell on the host stops the "
                 "script at a longer one");
        return;
    }
    // The flush brings out a write error that buffering would hide until later. The window closes
    // only after all three tests pass, so a failure keeps the typed text.
    if (crt::fwrite(block.data(), 1, block.size(), ofp) != block.size() || crt::fflush(ofp) != 0 ||
        crt::ferror(ofp) != 0) {
        ScriptWriteFailedBox(hwnd);
        return;
    }
    std::string said =
        reply ? "Reply to message " + std::to_string(number)
              : std::string(mode == 'F' ? "Forward to " : "Mail to ") + AddressList(fields.to);
    NoteMailSent(said + " put into the script");
    CloseSendWindow();
}

void Quit(HWND hwnd) {
    // Cancel is the default button, so a stray Enter keeps the mail.
    if (MessageBox(hwnd, "Are you sure you want to quit and lose your work?", "Alert",
                   MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) == IDCANCEL)
        return;
    CloseSendWindow();
}

}  // namespace

// Blanks count as text too, since only the lengths are asked for.
bool ComposeHoldsText() {
    if (!IsSend) return false;
    for (HWND field : {hSndEdit, hSndTo, hSndCC, hSndSub})
        if (SendMessage(field, WM_GETTEXTLENGTH, 0, 0) > 0) return true;
    return false;
}

// Only asks; closing the window is left to the caller.
bool QuitLosingUnsentMail(HWND owner) {
    return MessageBox(owner, kUnsentMailQuestion, "Alert",
                      MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) == IDOK;
}

// Does nothing while a window is open. The caller's wndclass is filled in here, so its earlier
// contents don't matter.
void create_open_sendwin(WNDPROC wndproc, WNDCLASS *wndclass) {
    if (IsSend) return;
    wndclass->style = CS_VREDRAW | CS_HREDRAW | CS_PARENTDC;
    wndclass->lpfnWndProc = wndproc;
    wndclass->cbClsExtra = 0;
    wndclass->cbWndExtra = 0;
    wndclass->hInstance = ghInstance;
    wndclass->hIcon = 0;
    wndclass->hCursor = LoadCursor(0, IDC_ARROW);
    wndclass->hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wndclass->lpszMenuName = nullptr;
    wndclass->lpszClassName = kClassName;
    if (!RegisterClass(wndclass)) return;

    // CreateWindow takes a width and a height here, so SD_right and SD_bottom act as sizes, not
    // edges.
    hSend = CreateWindow(
        kClassName, "Sending Mail",
        WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX,
        SD_left, SD_top, SD_right, SD_bottom, hWnd, 0, ghInstance, nullptr);
    ShowWindow(hSend, SW_SHOW);
    IsSend = 1;

    // ES_WANTRETURN lets Enter start a new line in the body, To and CC; the subject field below
    // has its own style and stays on one line.
    const DWORD edit = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_THICKFRAME | WS_TABSTOP |
                       ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
    const DWORD label = WS_CHILD | WS_VISIBLE | SS_LEFT;
    const DWORD button = WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON;
    hSndEdit = Control("EDIT", "", edit, SE_left, SE_top, SE_right, SE_bottom, kBodyId);
    hSndTo = Control("EDIT", "", edit, ST_left, ST_top, ST_right, ST_bottom, kToId);
    Control("STATIC", "To:", label, 85, ST_top + 5, 30, 30, 0);
    hSndCC = Control("EDIT", "", edit, SC_left, SC_top, SC_right, SC_bottom, kCcId);
    Control("STATIC", "CC:", label, 85, SC_top + 5, 30, 30, 0);
    hSndButtn = Control("BUTTON", "Send", button, 5, 10, 70, 25, kSendId);
    hSndQuit = Control("BUTTON", "Quit", button, 5, 50, 70, 25, kQuitId);
    hSndSub =
        Control("EDIT", "", WS_CHILD | WS_VISIBLE | WS_THICKFRAME | WS_TABSTOP | ES_AUTOHSCROLL,
                SS_left, SS_top, SS_right, SS_bottom, kSubjectId);
    Control("STATIC", "Subject:", label, 85, SS_top + 5, 70, 30, 0);
}

// The hWnd parameter hides the global of that name. WM_CREATE arrives before CreateWindow has
// returned and set hSend, so the controls can't be made there.
LRESULT SendProc(HWND hWnd, UINT iMessage, WPARAM wParam, LPARAM lParam) {
    switch (iMessage) {
        case WM_CREATE:
        case WM_DESTROY:
            return 0;
        case WM_COMMAND:
            if (LOWORD(wParam) == kSendId)
                Send(hWnd);
            else if (LOWORD(wParam) == kQuitId)
                Quit(hWnd);
            return 0;
        default:
            return DefWindowProc(hWnd, iMessage, wParam, lParam);
    }
}
