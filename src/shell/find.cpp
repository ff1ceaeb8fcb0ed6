// Find and Go to. The senders and subjects are kept lowercased in one text,
// made at the first find after a scan, so that each later find only
// searches it; the whole text is searched in the mail file itself.
#include "shell/find.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>

#include "mailbox/mailbox.h"
#include "mailbox/statusline.h"
#include "shell/commands.h"
#include "shell/shell.h"

namespace {

// The index: message n's lowercased texts are findText[starts[n], starts[n+1]).
std::string findText;
std::vector<size_t> starts;
bool indexMade = false;

// What was looked for last, as typed and as searched.
std::string wanted;
std::string lowered;
bool wantWhole = false;
// The messages that hold it, and for which text and scan.
std::vector<bool> holding;
bool holdingMade = false;

std::string Lowered(std::string_view s) {
    std::string out(s);
    for (char &c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

void MakeIndex() {
    findText.clear();
    starts.assign(1, 0);
    for (int32_t n = 1; n < MaxItems; ++n) {
        starts.push_back(findText.size());
        // The sender and subject as the list shows them, and the sender's
        // address of the "From " line.
        findText += Lowered(DecodedListTextCopy(n));
        findText += '\n';
        findText += Lowered(ListTextOf(n, true));
        findText += '\n';
    }
    starts.push_back(findText.size());
    indexMade = true;
}

std::vector<bool> InIndex(const std::string &text) {
    if (!indexMade) MakeIndex();
    std::vector<bool> found(starts.size() > 1 ? starts.size() - 1 : 1, false);
    if (text.empty()) return found;
    // One search through the whole findText; a hit belongs to the message
    // whose texts it begins in.
    size_t at = 0;
    while ((at = findText.find(text, at)) != std::string::npos) {
        auto it = std::upper_bound(starts.begin(), starts.end(), at);
        size_t n = static_cast<size_t>(it - starts.begin()) - 1;
        if (n >= 1 && n < found.size()) found[n] = true;
        // On to the next message.
        at = n + 1 < starts.size() ? std::max(at + 1, starts[n + 1]) : findText.size();
    }
    return found;
}

// The mail file read in large pieces, each lowercased and searched; a
// piece keeps the text's length less one of the one before, so that a hit
// across the pieces' border is found. going hears how far the search is
// after each piece and stops it by returning false.
bool InMailFile(const std::string &text, std::vector<bool> &found,
                const std::function<bool(int)> &going) {
    found.assign(MaxItems > 0 ? static_cast<size_t>(MaxItems) : 1, false);
    if (text.empty() || MaxItems < 2) return true;
    int fd = ::open(mailfile, O_RDONLY);
    if (fd < 0) return true;
    const long long end = msgmeta[static_cast<size_t>(MaxItems)].fromOffset;
    std::string piece;
    size_t kept = 0;     // bytes at the start of piece from the one before
    long long base = 0;  // the file offset of piece[0]
    bool stopped = false;
    for (;;) {
        piece.resize(kept + kFindPiece);
        ssize_t got = ::read(fd, piece.data() + kept, kFindPiece);
        if (got <= 0) break;
        piece.resize(kept + static_cast<size_t>(got));
        for (size_t i = kept; i < piece.size(); ++i)
            piece[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(piece[i])));
        for (size_t at = 0; (at = piece.find(text, at)) != std::string::npos; ++at) {
            long long off = base + static_cast<long long>(at);
            if (off >= end) break;
            // The message whose bytes hold the hit.
            auto it =
                std::upper_bound(msgmeta.begin() + 1, msgmeta.begin() + MaxItems, off,
                                 [](long long o, const mailmeta &m) { return o < m.fromOffset; });
            size_t n = static_cast<size_t>(it - msgmeta.begin()) - 1;
            if (n >= 1 && n < found.size()) found[n] = true;
        }
        kept = std::min(piece.size(), text.size() - 1);
        base += static_cast<long long>(piece.size() - kept);
        piece.erase(0, piece.size() - kept);
        if (base >= end) break;
        if (going && !going(static_cast<int>(100 * base / std::max(end, 1LL)))) {
            stopped = true;
            break;
        }
    }
    ::close(fd);
    return !stopped;
}

// While the whole text is searched, the status line says how far it is,
// and Escape stops it; other input that comes while it runs is dropped.
bool Progress(int percent) {
    StatusNote("Looking for " + wanted + ": " + std::to_string(percent) + "%, Escape stops");
    MSG m;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
        if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) return false;
    }
    return IsWindow(hWnd) != FALSE;
}

long LineNumberAt(LRESULT at) {
    return ListLineNumber(hListBox, at);
}

// Selects line `at` and shows its message, not marking it read.
void SelectLine(HWND hWnd, LRESULT at) {
    SendMessage(hListBox, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
    ShowSelection(hWnd, false);
}

// Looks from line `from` (itself included) in the given direction, round
// the list's end.
void Look(HWND hWnd, LRESULT from, bool forward) {
    if (!holdingMade) {
        if (!MessagesHolding(lowered, wantWhole, holding, wantWhole ? Progress : nullptr)) {
            if (IsWindow(hWnd)) StatusNote("Find stopped: " + wanted);
            return;
        }
        holdingMade = true;
    }
    LRESULT count = SendMessage(hListBox, LB_GETCOUNT, 0, 0);
    bool any = std::find(holding.begin(), holding.end(), true) != holding.end();
    if (count > 0 && any) {
        for (LRESULT step = 0; step < count; ++step) {
            LRESULT at = forward ? from + step : from - step;
            bool round = at >= count || at < 0;
            at = (at % count + count) % count;
            long n = LineNumberAt(at);
            if (n < 1 || static_cast<size_t>(n) >= holding.size() ||
                !holding[static_cast<size_t>(n)])
                continue;
            SelectLine(hWnd, at);
            std::string note = "Found: " + wanted;
            if (round) note += forward ? " (from the top)" : " (from the bottom)";
            StatusNote(note);
            return;
        }
    }
    StatusNote("Not found: " + wanted);
}

// The dialog's answer: 1 senders and subjects, 2 whole text, 0 cancelled.
int findAnswer = 0;

}  // namespace

void ForgetFindIndex() {
    indexMade = false;
    holdingMade = false;
    findText.clear();
    starts.clear();
}

bool MessagesHolding(const std::string &text, bool wholeText, std::vector<bool> &found,
                     const std::function<bool(int)> &going) {
    if (wholeText) return InMailFile(text, found, going);
    found = InIndex(text);
    return true;
}

BOOL FindProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            SetDlgItemText(hDlg, IDC_FIND_TEXT, wanted.c_str());
            SendMessage(GetDlgItem(hDlg, IDC_FIND_TEXT), EM_SETSEL, 0, -1);
            SetFocus(GetDlgItem(hDlg, IDC_FIND_TEXT));
            return FALSE;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDC_FIND_HEADERS:
                case IDC_FIND_WHOLE: {
                    char text[120];
                    GetDlgItemText(hDlg, IDC_FIND_TEXT, text, sizeof text);
                    if (!*text) return TRUE;
                    wanted = text;
                    findAnswer = LOWORD(wParam) == IDC_FIND_WHOLE ? 2 : 1;
                    EndDialog(hDlg, findAnswer);
                    return TRUE;
                }
                case IDC_FIND_CANCEL:
                case IDCANCEL:
                    findAnswer = 0;
                    EndDialog(hDlg, 0);
                    return TRUE;
            }
            return TRUE;
    }
    return FALSE;
}

void FindCommand(HWND hWnd) {
    findAnswer = 0;
    DLGPROC proc = MakeProcInstance(FindProc, ghInstance);
    DialogBox(ghInstance, "FIND", hWnd, proc);
    FreeProcInstance(proc);
    if (findAnswer == 0) return;
    lowered = Lowered(wanted);
    wantWhole = findAnswer == 2;
    holdingMade = false;
    LRESULT sel = SendMessage(hListBox, LB_GETCURSEL, 0, 0);
    Look(hWnd, sel < 0 ? 0 : sel, true);
}

void FindAgain(HWND hWnd, bool forward) {
    if (wanted.empty()) {
        FindCommand(hWnd);
        return;
    }
    LRESULT sel = SendMessage(hListBox, LB_GETCURSEL, 0, 0);
    LRESULT from = sel < 0 ? (forward ? 0 : SendMessage(hListBox, LB_GETCOUNT, 0, 0) - 1)
                           : (forward ? sel + 1 : sel - 1);
    Look(hWnd, from, forward);
}

void GoToMessage(HWND hWnd, long number) {
    LRESULT count = SendMessage(hListBox, LB_GETCOUNT, 0, 0);
    for (LRESULT at = 0; number >= 1 && at < count; ++at) {
        if (LineNumberAt(at) != number) continue;
        SelectLine(hWnd, at);
        StatusNote("Message " + std::to_string(number));
        return;
    }
    StatusNote("There is no message " + std::to_string(number));
}

namespace {
long goToAnswer = 0;
}

BOOL GoToProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            SetFocus(GetDlgItem(hDlg, IDC_GOTO_NUMBER));
            return FALSE;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDC_GOTO_OK: {
                    char text[16];
                    GetDlgItemText(hDlg, IDC_GOTO_NUMBER, text, sizeof text);
                    char *end = nullptr;
                    long n = std::strtol(text, &end, 10);
                    if (end == text) return TRUE;
                    goToAnswer = n;
                    EndDialog(hDlg, 1);
                    return TRUE;
                }
                case IDC_GOTO_CANCEL:
                case IDCANCEL:
                    EndDialog(hDlg, 0);
                    return TRUE;
            }
            return TRUE;
    }
    return FALSE;
}

void GoToCommand(HWND hWnd) {
    goToAnswer = 0;
    DLGPROC proc = MakeProcInstance(GoToProc, ghInstance);
    DialogBox(ghInstance, "GOTO", hWnd, proc);
    FreeProcInstance(proc);
    if (goToAnswer != 0) GoToMessage(hWnd, goToAnswer);
}
