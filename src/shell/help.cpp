/*
 * Builds one text from the key table and two fixed paragraphs and shows it in a single read-only
 * window, and puts up the About box. OpenHelp makes the window with its button and text field;
 * PlaceText then fits the field and asks HelpText for the text anew at each size, because the line
 * breaks depend on the width. The two window handles are the shared state: HelpProc clears them
 * when the window goes, and OpenHelp and HelpKey test them. The main loop offers each message to
 * HelpKey before it dispatches it.
 */
#include "shell/help.h"

#include <algorithm>

#include "config/config.h"
#include "shell/keys.h"
#include "shell/shell.h"

namespace {

constexpr const char *kHelpClass = "Penstand_Help";
constexpr int kHelpTextId = IDC_HELP_TEXT;
constexpr int kHelpCloseId = IDC_HELP_CLOSE;
// Both are 0 while no Help window is open.
HWND hHelp = 0, hHelpText = 0;

constexpr const char *kDoneText =
    "Done writes your marks into the output script quill.out and ends the program: a line "
    "for each message you read, deleted or marked to be saved in this run. A message the "
    "copy already had as read, and one you marked unread, get no line. The mail you sent "
    "is in the script already. Closing the window without Done asks first, and leaves the "
    "mail you sent in the script with no action on any message.";

constexpr const char *kHostText =
    "Carry quill.out to the host and run it there with csh quill.out, in the folder where "
    "mail_log is to go. It finds each message again in the host mailbox, then has the "
    "host's mail program (bsd-mailx, s-nail or GNU mail) send your mail, delete, save and "
    "read the messages, and ends with an account of what was done. Reading matters there: "
    "bsd-mailx moves the mail you read into ~/mbox when it quits, unless hold is set. The "
    "script runs once; csh quill.out again runs it once more.";

// Text broken at blanks into lines of at most width columns, CR LF ends.
std::string Paragraph(const std::string &text, size_t width) {
    // With width 10, "aaaa bbbb cc" gives "aaaa bbbb" (9 columns) and then "cc", since 9 + 1 + 2
    // passes 10. A word longer than width is not cut: it gets a line of its own.
    std::string out, line;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(at, end - at);
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            out += line + "\r\n";
            line.clear();
        }
        if (!line.empty()) line += ' ';
        line += word;
        at = end + 1;
    }
    if (!line.empty()) out += line + "\r\n";
    return out;
}

// KeysText ends its lines with LF alone, while the edit control breaks a line at CR LF. The input
// must hold no CR yet, or it would be doubled.
std::string WithCrLf(const std::string &text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// The text fills the window below the Close button, its lines broken to
// the columns it has beside its scroll bar (72 at most, as they read
// best), so that no line wraps under its key column.
void PlaceText(HWND hwnd) {
    RECT c{};
    GetClientRect(hwnd, &c);
    MoveWindow(hHelpText, 0, 32, c.right, std::max<long>(c.bottom - 32, 16), TRUE);
    // One column is kept spare beside the scroll bar. A very narrow window can make this small or
    // negative, so the clamp comes before the cast to an unsigned size.
    const long columns = (c.right - GetSystemMetrics(SM_CXVSCROLL)) / kCharCols - 1;
    const size_t width = static_cast<size_t>(std::clamp<long>(columns, 32, 72));
    SetWindowText(hHelpText, HelpText(width).c_str());
}

// Destroying the window is the one way it closes, by the button or by HelpKey, so the handles are
// reset in one place.
LRESULT HelpProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_COMMAND:
            if (wParam == kHelpCloseId) DestroyWindow(hwnd);
            return 0;
        case WM_SIZE:
            // A size message can come while CreateWindow still runs, before the text field exists.
            if (hHelpText) PlaceText(hwnd);
            return 0;
        case WM_DESTROY:
            hHelp = 0;
            hHelpText = 0;
            return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

// Only the key list goes through WithCrLf; Paragraph already ends its lines with CR LF.
std::string HelpText(size_t width) {
    std::string text = std::string("Penstand ") + PENSTAND_VERSION + "\r\n\r\nKeys\r\n\r\n";
    text += WithCrLf(KeysText(width));
    text += "\r\nDone\r\n\r\n" + Paragraph(kDoneText, width);
    text += "\r\nOn the host\r\n\r\n" + Paragraph(kHostText, width);
    return text;
}

void OpenHelp() {
    if (hHelp && IsWindow(hHelp)) {
        SetActiveWindow(hHelp);
        SetFocus(hHelpText);
        return;
    }
    // The class is registered once in a run; after a failure the next call tries again.
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc{};
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = HelpProc;
        wc.hInstance = ghInstance;
        wc.hCursor = LoadCursor(0, IDC_ARROW);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = kHelpClass;
        registered = RegisterClass(&wc) != 0;
        if (!registered) return;
    }
    // As wide as the text's lines, as high as the screen allows.
    int width = std::min<int>(ScrWth > 0 ? ScrWth : 640, 78 * 8);
    // Where the screen's size is not known, 640 by 480 is assumed. That gives a window of 624 by
    // 400 at left 8, top 40.
    int height = std::min<int>(ScrHgt > 0 ? ScrHgt : 480, 400);
    int left = std::max(0, ((ScrWth > 0 ? ScrWth : 640) - width) / 2);
    int top = std::max(0, ((ScrHgt > 0 ? ScrHgt : 480) - height) / 2);
    hHelp = CreateWindow(kHelpClass, "Penstand Help",
                         WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, left, top,
                         width, height, hWnd, 0, ghInstance, nullptr);
    if (!hHelp) return;
    ShowWindow(hHelp, SW_SHOW);
    HWND close = CreateWindow("BUTTON", "Close", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 7, 1, 80,
                              25, hHelp, static_cast<HMENU>(kHelpCloseId), ghInstance, nullptr);
    ShowWindow(close, SW_SHOW);
    hHelpText = CreateWindow("EDIT", "",
                             WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | ES_MULTILINE |
                                 ES_AUTOVSCROLL | ES_READONLY,
                             0, 32, width, height - 32, hHelp, static_cast<HMENU>(kHelpTextId),
                             ghInstance, nullptr);
    // The field's first height was reckoned from the outer window, and no size message before this
    // could place it, so it is fitted and filled here.
    PlaceText(hHelp);
    ShowWindow(hHelpText, SW_SHOW);
    SetFocus(hHelpText);
}

bool HelpKey(const MSG &msg) {
    if (!hHelp || msg.message != WM_KEYDOWN || msg.wParam != VK_ESCAPE) return false;
    // The focus is usually in the text field or on the button, so children of the Help window
    // count as well. Escape in another window is left alone.
    if (msg.hwnd != hHelp && GetParent(msg.hwnd) != hHelp) return false;
    DestroyWindow(hHelp);
    return true;
}

void AboutBox(HWND hWnd) {
    std::string text = std::string("Penstand ") + PENSTAND_VERSION +
                       "\nWork through a copy of a Unix mailbox away from the host. Nothing is "
                       "sent: Done writes your work into quill.out, which you run on the host "
                       "with csh. F1 lists the keys.";
    MessageBox(hWnd, text.c_str(), "About Penstand", MB_OK | MB_ICONASTERISK);
}
