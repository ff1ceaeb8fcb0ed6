// The reader window: one message's text in a multi-line edit control with a
// Quit button; decoded (mimetext.h) or, one key or click away, raw from its
// "Date:" line to the start of the next message.
#include <algorithm>
#include <cstring>
#include <string>

#include "config/config.h"
#include "mailbox/mailbox.h"
#include "mailbox/mimetext.h"
#include "shell/shell.h"

HWND hRd = 0, hRdEdit = 0, hRdQuit = 0, hRdView = 0, hRdShown = 0;
int16_t RawView = 0;
std::string readerText;

namespace {

constexpr const char *kReadClass = "Read_Mail";
constexpr int kEditId = 2000;
constexpr int kQuitId = 2001;
constexpr int kViewId = 2002;
constexpr int kShownId = 2003;
constexpr long kReadPiece = 100;  // a piece: at most 99 characters
// Room a piece needs at the write position: its characters, the CR put
// before its line feed and the closing zero byte.
constexpr DWORD kRoom = static_cast<DWORD>(kReadPiece - 1) + 2;

// Whether readerText holds a text that display_mail made and the reader
// has not been given yet.
bool readerTextNew = false;

WNDPROC editProc = nullptr;

// The reader's text as a page to read: the arrow keys, PgUp, PgDn, Home,
// End and Space move the view, not the caret, and Escape closes the
// window as its Quit button does. Every other key edits as usual.
LRESULT ReaderEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CHAR && wParam == ' ') return 0;  // Space pages down on its key press
    if (msg != WM_KEYDOWN || GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_SHIFT) < 0)
        return CallWindowProc(editProc, hwnd, msg, wParam, lParam);
    static const struct {
        WPARAM key;
        UINT scroll;
        int code;
    } kScroll[] = {{VK_UP, WM_VSCROLL, SB_LINEUP},      {VK_DOWN, WM_VSCROLL, SB_LINEDOWN},
                   {VK_PRIOR, WM_VSCROLL, SB_PAGEUP},   {VK_NEXT, WM_VSCROLL, SB_PAGEDOWN},
                   {VK_SPACE, WM_VSCROLL, SB_PAGEDOWN}, {VK_HOME, WM_VSCROLL, SB_TOP},
                   {VK_END, WM_VSCROLL, SB_BOTTOM},     {VK_LEFT, WM_HSCROLL, SB_LINELEFT},
                   {VK_RIGHT, WM_HSCROLL, SB_LINERIGHT}};
    for (const auto &k : kScroll)
        if (wParam == k.key) return CallWindowProc(editProc, hwnd, k.scroll, k.code, 0);
    if (wParam == VK_ESCAPE) {
        PostMessage(hRd, WM_COMMAND, kQuitId, 0);
        return 0;
    }
    return CallWindowProc(editProc, hwnd, msg, wParam, lParam);
}

void NoMemory() {
    MessageBox(hWnd, "There is not enough memory to show this message", "Alert",
               MB_OK | MB_ICONEXCLAMATION);
}

// Makes text at least `size` bytes long; false (after saying so) when there
// is not the memory for it.
bool Grow(std::string &text, size_t size) {
    try {
        text.resize(size);
        return true;
    } catch (const std::bad_alloc &) {
        NoMemory();
        return false;
    }
}

// Where the text of message indx begins and ends in the mail file; both 0
// for a number that names no listed message.
void TextSpan(DWORD indx, long *from, long *to) {
    *from = *to = 0;
    if (indx < 1 || indx >= static_cast<DWORD>(MaxItems) || indx + 1 >= msgmeta.size()) return;
    auto *index = static_cast<mailinfo *>(GlobalLock(hMemInfo));
    if (!index) return;
    *from = index[indx].pos;
    GlobalUnlock(hMemInfo);
    *to = std::max(*from, msgmeta[indx + 1].fromOffset);
}

// Where message indx begins (its "From " line) and ends in the mail file;
// false for a number that names no listed message.
bool MessageSpan(DWORD indx, long *from, long *to) {
    if (indx < 1 || indx >= static_cast<DWORD>(MaxItems) || indx + 1 >= msgmeta.size())
        return false;
    *from = msgmeta[indx].fromOffset;
    *to = std::max(*from, msgmeta[indx + 1].fromOffset);
    return true;
}

// The decoded view (or the first text part) of the message at [from, to) of
// the mail file, from at most its first kShownTextMax bytes: a longer
// message is decoded from those alone, its text is cut to kShownTextMax at
// a line end and ends with the note of how many bytes of the file are not
// shown.
bool DecodeAtMost(long from, long to, bool firstTextOnly, std::string &text) {
    long stop =
        to - from > static_cast<long>(kShownTextMax) ? from + static_cast<long>(kShownTextMax) : to;
    bool ok = firstTextOnly ? mimetext::FirstTextOfFile(mailfile, from, stop, text)
                            : mimetext::DecodedViewOfFile(mailfile, from, stop, text);
    if (!ok || stop == to) return ok;
    if (text.size() > kShownTextMax) {
        size_t end = text.rfind("\r\n", kShownTextMax - 2);
        text.resize(end == std::string::npos ? kShownTextMax : end + 2);
    }
    if (!text.empty() && text.back() != '\n') text += "\r\n";
    text += NotShownNote(to - stop);
    return true;
}

// The reader text is the decoded view (empty for a number that names no
// message); 0 in every case, as display_mail.
int16_t ShowDecoded(DWORD indx) {
    std::string text;
    long from, to;
    if (MessageSpan(indx, &from, &to)) {
        if (!DecodeAtMost(from, to, false, text)) return 0;
    } else {
        crt::FILE *fp = crt::fopen(mailfile, "r");
        if (!fp) return 0;
        crt::fclose(fp);
    }
    readerText = std::move(text);
    readerTextNew = true;
    return 0;
}

// The caption of the view button and the words that say which view shows.
void ShowViewLabels() {
    if (!IsRead) return;
    SetWindowText(hRdView, RawView ? "&Decoded" : "&Raw text");
    SetWindowText(hRdShown, RawView ? "Raw text" : "Decoded view");
}

}  // namespace

std::string NotShownNote(long long bytes) {
    return "[The rest of this message, " + std::to_string(bytes) + " bytes, is not shown]\r\n";
}

bool DecodedTextOf(DWORD indx, bool firstTextOnly, std::string &text) {
    long from, to;
    text.clear();
    if (!MessageSpan(indx, &from, &to)) return false;
    return DecodeAtMost(from, to, firstTextOnly, text);
}

void SwitchReaderView() {
    RawView = RawView ? 0 : 1;
    ShowViewLabels();
    if (Mpos == 0xFFFFFFFFu) return;
    display_mail(Mpos);
    ShowReaderText();
}

void ShowReaderText() {
    if (!IsRead) return;
    if (readerTextNew) {
        readerTextNew = false;
        SendMessage(hRdEdit, EM_TAKETEXT, 0, reinterpret_cast<LPARAM>(&readerText));
        return;
    }
    // No new text: the reader shows its own again, from the top.
    auto length = static_cast<size_t>(SendMessage(hRdEdit, WM_GETTEXTLENGTH, 0, 0));
    std::string shown(length + 1, '\0');
    SendMessage(hRdEdit, WM_GETTEXT, static_cast<WPARAM>(shown.size()),
                reinterpret_cast<LPARAM>(shown.data()));
    shown.resize(length);
    SendMessage(hRdEdit, EM_TAKETEXT, 0, reinterpret_cast<LPARAM>(&shown));
}

int16_t display_mail(DWORD indx) {
    if (!RawView) return ShowDecoded(indx);
    crt::FILE *fp = crt::fopen(mailfile, "r");
    if (!fp) return 0;
    long p1, p2;
    TextSpan(indx, &p1, &p2);
    DWORD d = static_cast<DWORD>(p2 - p1);
    DWORD size = std::max<DWORD>(std::min<DWORD>(d + 2 * (d / 30), kShownTextMax), kRoom);
    std::string text;
    if (!Grow(text, size)) {
        crt::fclose(fp);
        return 0;
    }
    DWORD j = 0;
    crt::fseek(fp, p1, crt::kSeekSet);
    // Each read is limited to the raw bytes left before p2, so the text
    // ends at the next message's "From " line and never reads into it.
    // Past kShownTextMax bytes of text, the rest is left out and the note
    // that says so takes its place.
    long at = p1;
    std::string note;
    for (; at < p2; at = crt::ftell(fp)) {
        if (j + kRoom > kShownTextMax) {
            note = (j > 0 && text[j - 1] != '\n' ? "\r\n" : "") + NotShownNote(p2 - at);
            break;
        }
        if (size - j < kRoom) {
            // Short lines, their CRs outgrowing the room guessed: grown once
            // to what the text so far says the rest needs, not by doubling.
            double perByte = static_cast<double>(j) / static_cast<double>(at - p1);
            size = static_cast<DWORD>(
                std::min<double>(kShownTextMax, j + perByte * (p2 - at) * 1.05) + kRoom);
            if (!Grow(text, size)) {
                crt::fclose(fp);
                return 0;
            }
        }
        long got =
            crt::fgetsn(text.data() + j, static_cast<int>(std::min(kReadPiece, p2 - at + 1)), fp);
        if (got <= 0) break;
        j += static_cast<DWORD>(got);
        if (text[j - 1] == '\n') {
            text[j - 1] = '\r';
            text[j++] = '\n';
        }
    }
    crt::fclose(fp);
    text.resize(j);
    text += note;
    readerText = std::move(text);
    readerTextNew = true;
    return 0;
}

void create_open_readwin(WNDCLASS *wndclass) {
    if (IsRead) {
        DestroyWindow(hRd);
        UnregisterClass(kReadClass, ghInstance);
        IsRead = 0;
    }
    wndclass->style = CS_HREDRAW | CS_VREDRAW | CS_PARENTDC;
    wndclass->lpfnWndProc = ReadProc;
    wndclass->cbClsExtra = 0;
    wndclass->cbWndExtra = 0;
    wndclass->hInstance = ghInstance;
    wndclass->hIcon = 0;
    wndclass->hCursor = LoadCursor(0, IDC_ARROW);
    wndclass->hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wndclass->lpszMenuName = nullptr;
    wndclass->lpszClassName = kReadClass;
    if (!RegisterClass(wndclass)) return;

    hRd = CreateWindow(
        kReadClass, "Reading Mail",
        WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX,
        RD_left, RD_top, RD_right, RD_bottom, hWnd, 0, ghInstance, nullptr);
    ShowWindow(hRd, SW_SHOW);
    IsRead = 1;
    hRdEdit = CreateWindow("EDIT", "",
                           WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | WS_THICKFRAME |
                               WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN,
                           RE_left, RE_top, RE_right, RE_bottom, hRd, kEditId, ghInstance, nullptr);
    editProc = SubclassWindow(hRdEdit, ReaderEditProc);
    ShowWindow(hRdEdit, SW_SHOW);
    hRdQuit = CreateWindow("BUTTON", "Quit", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 7, 1, 80, 25,
                           hRd, kQuitId, ghInstance, nullptr);
    ShowWindow(hRdQuit, SW_SHOW);
    hRdView = CreateWindow("BUTTON", "", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 95, 1, 96, 25, hRd,
                           kViewId, ghInstance, nullptr);
    ShowWindow(hRdView, SW_SHOW);
    hRdShown = CreateWindow("STATIC", "", WS_CHILD | WS_VISIBLE | SS_LEFT, 199, 5, 112, 16, hRd,
                            kShownId, ghInstance, nullptr);
    ShowWindow(hRdShown, SW_SHOW);
    ShowViewLabels();
}

LRESULT ReadProc(HWND hwnd, UINT iMessage, WPARAM wParam, LPARAM lParam) {
    switch (iMessage) {
        case WM_COMMAND:
            if (wParam == kQuitId) {
                DestroyWindow(hwnd);
                UnregisterClass(kReadClass, ghInstance);
                IsRead = 0;
            } else if (wParam == kViewId) {
                SwitchReaderView();
            }
            return 0;
        case WM_DESTROY:
            return 0;
        default:
            return DefWindowProc(hwnd, iMessage, wParam, lParam);
    }
}
