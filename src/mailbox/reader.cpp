// The reader window: one message's text, from its "Date:" line to the
// start of the next message, in a multi-line edit control with a Quit
// button.
#include <algorithm>
#include <cstring>
#include <string>

#include "config/config.h"
#include "mailbox/mailbox.h"
#include "shell/shell.h"

HWND hRd = 0, hRdEdit = 0, hRdQuit = 0;

namespace {

constexpr const char *kReadClass = "Read_Mail";
constexpr int kEditId = 2000;
constexpr int kQuitId = 2001;
constexpr long kReadPiece = 100;  // a piece: at most 99 characters
constexpr DWORD kGrowStep = 100;
// Room a piece needs at the write position: its characters, the CR put
// before its line feed and the closing zero byte.
constexpr DWORD kRoom = static_cast<DWORD>(kReadPiece - 1) + 2;

void NoMemory() {
    MessageBox(hWnd, "There is not enough memory to show this message", "Alert",
               MB_OK | MB_ICONEXCLAMATION);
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

}  // namespace

std::string NotShownNote(long long bytes) {
    return "[The rest of this message, " + std::to_string(bytes) + " bytes, is not shown]\r\n";
}

int16_t display_mail(DWORD indx) {
    crt::FILE *fp = crt::fopen(mailfile, "r");
    if (!fp) return 0;
    long p1, p2;
    TextSpan(indx, &p1, &p2);
    DWORD d = static_cast<DWORD>(p2 - p1);
    DWORD size = std::max<DWORD>(std::min<DWORD>(d + 2 * (d / 30), kShownTextMax), kRoom);
    HGLOBAL block = GlobalAlloc(GHND, size);
    char *text = block ? static_cast<char *>(GlobalLock(block)) : nullptr;
    if (!text) {
        if (block) GlobalFree(block);
        crt::fclose(fp);
        NoMemory();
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
        while (size - j < kRoom) {
            if (!GlobalReAlloc(block, size + kGrowStep, GMEM_MOVEABLE | GMEM_ZEROINIT)) {
                GlobalUnlock(block);
                GlobalFree(block);
                crt::fclose(fp);
                NoMemory();
                return 0;
            }
            size += kGrowStep;
        }
        long got = crt::fgetsn(text + j, static_cast<int>(std::min(kReadPiece, p2 - at + 1)), fp);
        if (got <= 0) break;
        j += static_cast<DWORD>(got);
        if (text[j - 1] == '\n') {
            text[j - 1] = '\r';
            text[j++] = '\n';
        }
    }
    if (!note.empty()) {
        DWORD want = j + static_cast<DWORD>(note.size()) + 1;
        if (size < want && !GlobalReAlloc(block, want, GMEM_MOVEABLE | GMEM_ZEROINIT)) {
            GlobalUnlock(block);
            GlobalFree(block);
            crt::fclose(fp);
            NoMemory();
            return 0;
        }
        std::memcpy(text + j, note.data(), note.size());
        j += static_cast<DWORD>(note.size());
    }
    text[j] = '\0';
    crt::fclose(fp);
    if (hReadMem) {
        GlobalUnlock(hReadMem);
        GlobalFree(hReadMem);
    }
    hReadMem = block;
    readbuff = text;
    GlobalUnlock(hReadMem);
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
    ShowWindow(hRdEdit, SW_SHOW);
    hRdQuit = CreateWindow("BUTTON", "Quit", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 7, 1, 80, 25,
                           hRd, kQuitId, ghInstance, nullptr);
    ShowWindow(hRdQuit, SW_SHOW);
}

LRESULT ReadProc(HWND hwnd, UINT iMessage, WPARAM wParam, LPARAM lParam) {
    switch (iMessage) {
        case WM_COMMAND:
            if (wParam == kQuitId) {
                DestroyWindow(hwnd);
                UnregisterClass(kReadClass, ghInstance);
                IsRead = 0;
            }
            return 0;
        case WM_DESTROY:
            return 0;
        default:
            return DefWindowProc(hwnd, iMessage, wParam, lParam);
    }
}
