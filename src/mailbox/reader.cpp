// The reader window: one message's text in a multi-line edit control with a
// Quit button; decoded (mimetext.h) or, one key or click away, raw from its
// "Date:" line to the start of the next message.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "config/config.h"
#include "mailbox/mailbox.h"
#include "mailbox/mimetext.h"
#include "state/state.h"
#include "win/eightbytes.h"

HWND hRd = 0, hRdEdit = 0, hRdQuit = 0, hRdView = 0, hRdShown = 0;
int16_t RawView = 0;
std::string readerText;

namespace {

constexpr const char *kReadClass = "Read_Mail";
constexpr int kEditId = IDC_READER_TEXT;
constexpr int kQuitId = IDC_READER_QUIT;
constexpr int kViewId = IDC_READER_VIEW;
constexpr int kShownId = IDC_READER_SHOWN;
constexpr long kReadPiece = 100;  // a piece: at most 99 characters
// Room a piece needs at the write position: its characters, the CR put
// before its line feed and the closing zero byte.
constexpr DWORD kRoom = static_cast<DWORD>(kReadPiece - 1) + 2;

// Whether readerText holds a text that display_mail made and the reader
// has not been given yet.
bool readerTextNew = false;

WNDPROC editProc = nullptr;

// The reader's text as a page to read, which no key changes (the field is
// read-only): the arrow keys, PgUp, PgDn, Home, End and Space move the
// view, not the caret, and Escape closes the window as its Quit button
// does.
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

// The raw view reads the mail file in chunks of this size where it can take
// the text in bulk.
constexpr size_t kRawChunk = 256 * 1024;
constexpr char kCtrlZ = 0x1A;

// Up to n bytes of the descriptor from offset on; how many were read (fewer
// at the end of the file or on an error).
size_t ReadAt(int fd, long offset, char *buf, size_t n) {
    if (crt::_lseek(fd, offset, crt::kSeekSet) != offset) return 0;
    size_t got = 0;
    while (got < n) {
        int r = crt::_read(fd, buf + got, static_cast<unsigned>(n - got));
        if (r <= 0) break;
        got += static_cast<size_t>(r);
    }
    return got;
}

// The raw view's text of a run of the file's bytes, made in bulk: what the
// piece by piece reading in display_mail makes of them (a text-mode stream
// reads CR LF as one line feed and ends the file at a Ctrl-Z; each line feed
// is then written as CR LF), which is the bytes as they stand but for the CR
// that each LF without one is given. A chunk at a time, from `at` to `to`.
class RawRun {
public:
    RawRun(int fd, long at, long to) : fd_(fd), at_(at), to_(to), buf_(new char[kRawChunk]) {}

    // The next chunk's bytes (none at the end of the run, at a Ctrl-Z or on
    // an error); `cut_at_line` keeps the chunk to whole lines when it holds
    // a line feed. next() is then where the chunk ends.
    std::string_view Next(bool cut_at_line) {
        if (done_ || at_ >= to_) return {};
        size_t want = static_cast<size_t>(std::min<long>(to_ - at_, static_cast<long>(kRawChunk)));
        size_t got = ReadAt(fd_, at_, buf_.get(), want);
        if (got < want) done_ = true;
        if (const void *z = std::memchr(buf_.get(), kCtrlZ, got)) {
            got = static_cast<size_t>(static_cast<const char *>(z) - buf_.get());
            done_ = true;
        }
        std::string_view chunk(buf_.get(), got);
        if (cut_at_line && !done_ && at_ + static_cast<long>(got) < to_) {
            size_t lf = chunk.rfind('\n');
            if (lf != std::string_view::npos) chunk = chunk.substr(0, lf + 1);
        }
        at_ += static_cast<long>(chunk.size());
        return chunk;
    }
    long next() const { return at_; }
    // Whether the run's last byte is a CR that the byte after the run (an LF)
    // makes a line end with: the piece by piece reading takes them together.
    bool EndsInSplitLineEnd() const {
        if (done_ || at_ != to_ || to_ <= 0) return false;
        char two[2];
        return ReadAt(fd_, to_ - 1, two, 2) == 2 && two[0] == '\r' && two[1] == '\n';
    }

private:
    int fd_;
    long at_, to_;
    bool done_ = false;
    std::unique_ptr<char[]> buf_;
};

// How many bytes the raw view's text of a chunk takes; prev_cr says whether
// the byte before it was a CR, and is set to whether its last one is.
size_t RawSize(std::string_view chunk, bool &prev_cr) {
    size_t size = chunk.size(), i = 0;
    bool cr = prev_cr;
    for (; i + 8 <= chunk.size(); i += 8) {
        uint64_t w = win::EightBytes(chunk.data() + i);
        uint64_t crs = win::BytesEqual(w, '\r');
        uint64_t bare = win::BytesEqual(w, '\n') & ~((crs << 8) | (cr ? 0x80u : 0u));
        size += win::HighBits(bare);
        cr = (crs >> 63) != 0;
    }
    for (; i < chunk.size(); ++i) {
        size += chunk[i] == '\n' && !cr;
        cr = chunk[i] == '\r';
    }
    prev_cr = cr;
    return size;
}

// Writes the raw view's text of a chunk at out (RawSize bytes); returns the
// end of what it wrote.
char *PutRaw(std::string_view chunk, bool &prev_cr, char *out) {
    const char *p = chunk.data(), *end = p + chunk.size();
    bool cr = prev_cr;
    // Eight bytes without a line feed are copied as they are; the others a
    // byte at a time, a CR going before each line feed that lacks one.
    auto put = [&](char c) {
        *out = '\r';
        out += c == '\n' && !cr;
        *out++ = c;
        cr = c == '\r';
    };
    for (; p + 8 <= end; p += 8) {
        if (win::BytesEqual(win::EightBytes(p), '\n') == 0) {
            std::memcpy(out, p, 8);
            out += 8;
            cr = p[7] == '\r';
            continue;
        }
        for (int k = 0; k < 8; ++k) put(p[k]);
    }
    for (; p < end; ++p) put(*p);
    prev_cr = cr;
    return out;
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

// A zero byte in a message (an edit control's text ends at one) shown as
// the replacement character, so that the text after it shows too, in the
// reader as in a reply or a forward.
void ShowZeroBytes(std::string &text) {
    size_t zero = text.find('\0');
    if (zero == std::string::npos) return;
    std::string shown;
    shown.reserve(text.size() + 64);
    size_t from = 0;
    for (; zero != std::string::npos; zero = text.find('\0', from)) {
        shown.append(text, from, zero - from);
        shown += "\xEF\xBF\xBD";
        from = zero + 1;
    }
    shown.append(text, from, std::string::npos);
    text = std::move(shown);
}

// The decoded view (or the first text part) of the message at [from, to) of
// the mail file, from at most its first kShownTextMax bytes: a longer
// message is decoded from those alone, its text is cut to kShownTextMax at
// a line end and ends with the note of how many bytes of the file are not
// shown.
bool DecodeAtMost(long from, long to, bool firstTextOnly, std::string &text) {
    long stop =
        to - from > static_cast<long>(kShownTextMax) ? from + static_cast<long>(kShownTextMax) : to;
    bool ok = firstTextOnly ? mimetext::FirstTextOfFile(mailfile, from, stop, text, to)
                            : mimetext::DecodedViewOfFile(mailfile, from, stop, text, to);
    if (ok) ShowZeroBytes(text);
    if (!ok || stop == to) return ok;
    if (text.size() > kShownTextMax) {
        size_t end = text.rfind("\r\n", kShownTextMax - 2);
        text.resize(end == std::string::npos ? kShownTextMax : end + 2);
    }
    if (!text.empty() && text.back() != '\n') text += "\r\n";
    text += NotShownNote(to - stop);
    return true;
}

// Takes the text the reader shows out of its control, once the mail file
// is known to open and a new text is to be made for it: a message of tens of
// megabytes is then not held twice while the next one (or its other view) is
// made. Should that fail, for want of memory, the reader is left empty.
void ReleaseShownText() {
    if (!IsRead) return;
    std::string none;
    SendMessage(hRdEdit, EM_TAKETEXT, 0, reinterpret_cast<LPARAM>(&none));
}

// The reader text is the decoded view (empty for a number that names no
// message); 0 in every case, as display_mail.
int16_t ShowDecoded(DWORD indx) {
    std::string text;
    long from, to;
    if (MessageSpan(indx, &from, &to)) {
        crt::FILE *fp = crt::fopen(mailfile, "r");
        if (!fp) return 0;
        crt::fclose(fp);
        ReleaseShownText();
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

// The decoded view wraps its lines at the window's width; the raw view
// shows the file's lines as they are, with a horizontal scroll bar.
DWORD ReaderEditStyle() {
    return WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_THICKFRAME | WS_TABSTOP | ES_MULTILINE |
           ES_AUTOVSCROLL | ES_WANTRETURN | ES_READONLY | (RawView ? WS_HSCROLL : 0);
}

// The caption of the view button and the words that say which view shows,
// and the text's wrapping.
void ShowViewLabels() {
    if (!IsRead) return;
    SetWindowLong(hRdEdit, GWL_STYLE, static_cast<LONG>(ReaderEditStyle()));
    FitReaderText(true);
    SetWindowText(hRdView, RawView ? "&Decoded" : "&Raw text");
    SetWindowText(hRdShown, RawView ? "Raw text" : "Decoded view");
}

// A decoded view too short to show the message's header block and this
// many lines of its body opens at the body, where the body fills it: the
// header lines are scrolled above it (one page up, or the caret keys,
// show them).
constexpr long kBodyLinesInView = 10;

// Where the body begins: after the empty line that ends the header block.
size_t BodyStartOf(const std::string &text) {
    const size_t at = text.find("\r\n\r\n");
    return at == std::string::npos ? 0 : at + 4;
}

void OpenAtBody(size_t bodyAt) {
    if (RawView || bodyAt == 0) return;
    const auto shown = static_cast<long>(SendMessage(hRdEdit, EM_GETLINESSHOWN, 0, 0));
    const auto total = static_cast<long>(SendMessage(hRdEdit, EM_GETLINECOUNT, 0, 0));
    const auto body = static_cast<long>(SendMessage(hRdEdit, EM_LINEFROMCHAR, bodyAt, 0));
    if (total - body < shown || shown - body >= kBodyLinesInView) return;
    SendMessage(hRdEdit, EM_SETSEL, bodyAt, static_cast<LPARAM>(bodyAt));
    const long first = static_cast<long>(SendMessage(hRdEdit, EM_GETFIRSTVISIBLELINE, 0, 0));
    SendMessage(hRdEdit, EM_LINESCROLL, 0, MAKELONG(body - first, 0));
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
    FitListToReader(true);
    if (readerTextNew) {
        readerTextNew = false;
        ShowZeroBytes(readerText);
        const size_t bodyAt = BodyStartOf(readerText);
        SendMessage(hRdEdit, EM_TAKETEXT, 0, reinterpret_cast<LPARAM>(&readerText));
        OpenAtBody(bodyAt);
        return;
    }
    // No new text: the reader shows its own again, from the top (or its
    // body, as a new text opens).
    auto length = static_cast<size_t>(SendMessage(hRdEdit, WM_GETTEXTLENGTH, 0, 0));
    std::string shown(length + 1, '\0');
    SendMessage(hRdEdit, WM_GETTEXT, static_cast<WPARAM>(shown.size()),
                reinterpret_cast<LPARAM>(shown.data()));
    shown.resize(length);
    const size_t bodyAt = BodyStartOf(shown);
    SendMessage(hRdEdit, EM_TAKETEXT, 0, reinterpret_cast<LPARAM>(&shown));
    OpenAtBody(bodyAt);
}

namespace {

// The raw view's text of [from, to) of the mail file, made in bulk as far as
// no piece of the piece by piece reading can meet the limit of kShownTextMax:
// the whole text when it stays short of the limit, otherwise its lines up to
// a little before the limit. Returns where the text reached in the file; the
// text is sized to what it holds.
long RawInBulk(long from, long to, std::string &text, bool *whole) {
    *whole = false;
    text.clear();
    int fd = crt::_open(mailfile, crt::_O_RDONLY | crt::_O_BINARY);
    if (fd < 0) return from;
    // The text's size, counted no further than the limit.
    size_t size = 0;
    bool cr = false;
    RawRun count(fd, from, to);
    for (std::string_view chunk; size <= kShownTextMax && !(chunk = count.Next(false)).empty();)
        size += RawSize(chunk, cr);
    bool split = count.EndsInSplitLineEnd();
    size += split;
    // No piece can start within kRoom of the limit: the text is taken whole.
    *whole = size + kRoom <= kShownTextMax;
    if (!Grow(text, *whole ? size : kShownTextMax)) {
        crt::_close(fd);
        return -1;
    }
    char *out = text.data(), *stop = text.data() + text.size();
    RawRun run(fd, from, to);
    long at = from;
    cr = false;
    // Once not taken whole, a chunk of lines is taken while the text it adds
    // (at most twice its bytes) leaves kRoom to the limit.
    for (std::string_view chunk; !(chunk = run.Next(!*whole)).empty();) {
        auto room = static_cast<size_t>(stop - out);
        if (!*whole &&
            (chunk.back() != '\n' || text.size() - room + 2 * chunk.size() + kRoom > kShownTextMax))
            break;
        bool probe = cr;
        if (2 * chunk.size() > room && RawSize(chunk, probe) > room) break;  // the file changed
        out = PutRaw(chunk, cr, out);
        at = run.next();
    }
    if (*whole && split && out < stop) *out++ = '\n';
    crt::_close(fd);
    text.resize(static_cast<size_t>(out - text.data()));
    return at;
}

}  // namespace

int16_t display_mail(DWORD indx) {
    if (!RawView) return ShowDecoded(indx);
    crt::FILE *fp = crt::fopen(mailfile, "r");
    if (!fp) return 0;
    long p1, p2;
    TextSpan(indx, &p1, &p2);
    ReleaseShownText();
    std::string text;
    bool whole = false;
    long at = RawInBulk(p1, p2, text, &whole);
    if (at < 0) {
        crt::fclose(fp);
        return 0;
    }
    std::string note;
    if (!whole) {
        // The rest piece by piece, from the line the bulk stopped at, so that
        // the text ends where the pieces meet the limit.
        auto j = static_cast<DWORD>(text.size());
        DWORD size = std::max<DWORD>(static_cast<DWORD>(kShownTextMax), j + kRoom);
        if (!Grow(text, size)) {
            crt::fclose(fp);
            return 0;
        }
        crt::fseek(fp, at, crt::kSeekSet);
        // Each read is limited to the raw bytes left before p2, so the text
        // ends at the next message's "From " line and never reads into it.
        // Past kShownTextMax bytes of text, the rest is left out and the
        // note that says so takes its place.
        for (; at < p2; at = crt::ftell(fp)) {
            if (j + kRoom > kShownTextMax) {
                note = (j > 0 && text[j - 1] != '\n' ? "\r\n" : "") + NotShownNote(p2 - at);
                break;
            }
            long got = crt::fgetsn(text.data() + j,
                                   static_cast<int>(std::min(kReadPiece, p2 - at + 1)), fp);
            if (got <= 0) break;
            j += static_cast<DWORD>(got);
            if (text[j - 1] == '\n') {
                text[j - 1] = '\r';
                text[j++] = '\n';
            }
        }
        text.resize(j);
    }
    crt::fclose(fp);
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
    hRdEdit = CreateWindow("EDIT", "", ReaderEditStyle(), RE_left, RE_top, RE_right, RE_bottom, hRd,
                           kEditId, ghInstance, nullptr);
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
                FitListToReader(false);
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
