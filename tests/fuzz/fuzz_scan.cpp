// The scanner against a plain line-by-line reading of its rules: which
// lines begin messages (numbers 1..n), their offsets, the end marker, the
// status with the list line's number and mark, the "From " line, the
// Message-ID, and the raw text the reader shows for each message. The date test
// of "From " lines is a regular expression here, not the scanner's matcher.
// Each input is scanned with the 32-byte and the 16-byte searches.
#include <algorithm>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "fuzz_common.h"
#include "headless/headless.h"
#include "mailbox/mailbox.h"
#include "shell/shell.h"
#include "win/internal.h"

namespace {

// One line of the text as a text-mode stream gives it.
struct Line {
    size_t start;      // raw offset
    std::string text;  // without its line feed
    bool lf;           // ends in a line feed
    size_t firstRaw;   // raw bytes of its first piece of at most 79 characters
};

// Cuts the text into lines the way a text-mode read does, stopping at the first Ctrl-Z or, with
// none, at the end of the bytes, because min turns npos into the size. The last line may lack a
// line feed, and then its text is never empty, since each line takes at least one character.
std::vector<Line> Lines(const std::string &raw, size_t &textEnd) {
    textEnd = std::min(raw.find('\x1a'), raw.size());
    std::vector<Line> out;
    size_t at = 0;
    while (at < textEnd) {
        Line l{at, {}, false, 0};
        size_t chars = 0;
        while (at < textEnd) {
            // A CR is folded only when its LF also lies before textEnd; a lone CR stays in the
            // text.
            size_t len = raw[at] == '\r' && at + 1 < textEnd && raw[at + 1] == '\n' ? 2 : 1;
            char c = len == 2 ? '\n' : raw[at];
            at += len;
            // The line feed counts as a character too, so "ab\r\n" has 3 characters and a firstRaw
            // of 4.
            if (++chars <= 79) l.firstRaw += len;
            if (c == '\n') {
                l.lf = true;
                break;
            }
            l.text += c;
        }
        out.push_back(std::move(l));
    }
    return out;
}

// Needs a sender and the start of one more word: "From x" fails, "From someone Mon" passes.
bool HasSenderAndWord(const std::string &s) {
    static const std::regex re("^From +[^ ]+ +[^ ]");
    return std::regex_search(s, re);
}

bool HasDate(const std::string &s) {
    static const std::regex date(
        "[A-Z][a-z]{2},? +[A-Z][a-z]{2} +[0-9]{1,2} +[0-9]{1,2}:[0-9]{2}(:[0-9]{2})?"
        "( +([A-Z]{1,5}|[+-][0-9]{4}))* +[0-9]{4}");
    // Starting at 5 steps over the space after "From", so the sender itself is never tried as a
    // date.
    for (size_t i = 5; i + 1 < s.size(); ++i)
        if (s[i] == ' ' && s[i + 1] != ' ' &&
            std::regex_search(s.begin() + static_cast<long>(i) + 1, s.end(), date,
                              std::regex_constants::match_continuous))
            return true;
    return false;
}

// A header name is one or more printable ASCII characters other than space and colon, followed by
// a colon. Only the first 79 characters count, line feed included, so a colon beyond them is not
// seen.
bool IsHeader(const Line &l) {
    std::string first = (l.text + (l.lf ? "\n" : "")).substr(0, 79);
    static const std::regex re("^[!-9;-~]+:");
    return std::regex_search(first, re);
}

// Only s is lowered, so p must be given in lower case.
bool NoCasePrefix(const std::string &s, const char *p) {
    size_t n = std::strlen(p);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != p[i]) return false;
    return true;
}

// What the scan should hold for one message: from is the raw offset of its "From " line, pos the
// raw offset where the reader's text starts.
struct Message {
    long from, pos;
    int status;
    std::string fromLine, id;
};

// Walks the lines once, keeping the state of the newest message in the flags and in id. A
// message's Message-ID is stored only when the next message begins or the lines run out, since
// continuation lines may still extend it.
std::vector<Message> Reference(const std::string &raw, long &endOffset) {
    size_t textEnd;
    std::vector<Line> lines = Lines(raw, textEnd);
    endOffset = static_cast<long>(textEnd);
    std::vector<Message> out;
    bool inHeaders = false, needDate = false, statusSeen = false, collecting = false;
    std::string id;
    auto finish = [&] {
        if (out.empty()) return;
        size_t b = id.find_first_not_of(" \t");
        out.back().id =
            b == std::string::npos ? "" : id.substr(b, id.find_last_not_of(" \t\r") - b + 1);
    };
    for (size_t k = 0; k < lines.size(); ++k) {
        const Line &l = lines[k];
        bool afterEmpty = k == 0 || (lines[k - 1].lf && lines[k - 1].text.empty());
        // A "From " line counts only at the top or after an empty line, and then needs either a
        // header on the next line or a date of its own. One that fails is skipped as plain text
        // and leaves the open message's state as it was.
        if (afterEmpty && l.text.compare(0, 5, "From ") == 0) {
            bool header = k + 1 < lines.size() && IsHeader(lines[k + 1]);
            if (HasSenderAndWord(l.text) && (header || HasDate(l.text))) {
                finish();
                Message m;
                m.from = static_cast<long>(l.start);
                // The text starts at the line after the "From " line until a Date line moves it.
                m.pos = static_cast<long>(k + 1 < lines.size() ? lines[k + 1].start : textEnd);
                m.status = 0;
                m.fromLine = l.text;
                out.push_back(m);
                id.clear();
                inHeaders = needDate = true;
                statusSeen = collecting = false;
            }
            continue;
        }
        if (out.empty()) continue;
        Message &m = out.back();
        if (inHeaders) {
            if (l.lf && l.text.empty()) {
                inHeaders = collecting = false;
            } else if (collecting && (l.text[0] == ' ' || l.text[0] == '\t')) {
                // Continuations are joined with a blank; finish() trims the ends, so an empty
                // "Message-ID:" followed by "\t<a@x>" gives "<a@x>".
                id += ' ' + l.text;
            } else {
                collecting = false;
                if (!statusSeen && l.text.compare(0, 7, "Status:") == 0) {
                    statusSeen = true;
                    // The R must be at index 8 or 9: "Status: RO" and "Status: OR" give 1,
                    // "Status:R" gives 0. Later Status lines are ignored.
                    m.status = (l.text.size() > 8 && l.text[8] == 'R') ||
                               (l.text.size() > 9 && l.text[9] == 'R');
                } else if (id.empty() && NoCasePrefix(l.text, "message-id:")) {
                    // The first Message-ID header counts, even an empty one.
                    id = l.text.substr(11);
                    // The single blank marks the header as seen, so a second Message-ID cannot
                    // replace it; trimming makes it empty again.
                    if (id.empty()) id = " ";
                    collecting = true;
                }
            }
        }
        // This stands outside the header branch, so without a Date header the first "Date:" line
        // in the body moves pos.
        if (needDate && l.text.compare(0, 5, "Date:") == 0) {
            size_t chars = std::min<size_t>(79, l.text.size() + (l.lf ? 1 : 0));
            // Raw bytes less characters is 1 when the first piece holds a CR LF, otherwise 0. For
            // "Date: x" at offset 100, CR LF gives 100 + 9 - 8 - 1 = 100, and a bare LF gives 100
            // + 8 - 8 - 1 = 99, the byte before the line.
            m.pos = static_cast<long>(l.start + l.firstRaw - chars) - 1;
            needDate = false;
        }
    }
    finish();
    return out;
}

// The reader's text for the raw bytes [from, to): as a text-mode stream
// reads them, with CR LF line ends.
std::string ReaderText(const std::string &raw, long from, long to) {
    std::string t;
    size_t end = std::min(
        {static_cast<size_t>(to), raw.find('\x1a', static_cast<size_t>(from)), raw.size()});
    for (size_t at = static_cast<size_t>(from); at < end; ++at) {
        // Stepping onto the LF of a pair lets the next line write CR LF for both kinds of line
        // end; a lone CR is copied alone.
        if (raw[at] == '\r' && at + 1 < end && raw[at + 1] == '\n') ++at;
        if (raw[at] == '\n') t += '\r';
        t += raw[at];
    }
    return t;
}

LRESULT PlainProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    return DefWindowProc(h, msg, wp, lp);
}

// Builds the main window, list box and index that FillList works on, scans, then compares each
// entry, list line and displayed text with Reference().
void ScanOnce(const std::string &raw) {
    win::ResetForTests();
    front::Headless fe(640, 480);
    win::SetFrontEnd(&fe);
    WNDCLASS wc{};
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = "FuzzMain";
    RegisterClass(&wc);
    hWnd =
        CreateWindow("FuzzMain", "Penstand", WS_OVERLAPPEDWINDOW, 0, 0, 600, 400, 0, 0, 1, nullptr);
    hListBox = CreateWindow("LISTBOX", "", WS_CHILD | LBS_HASSTRINGS, 0, 0, 500, 300, hWnd,
                            static_cast<HMENU>(kListBoxId), 1, nullptr);
    hMemInfo = GlobalAlloc(GHND, kFirstIndexEntries * sizeof(mailinfo));
    minfo = static_cast<mailinfo *>(GlobalLock(hMemInfo));
    readerText.clear();
    Sort = 0;
    RawView = 1;  // the raw text, which the reference reads
    DWORD count = 0;
    int n = FillList(hListBox, hMemInfo, minfo, &count);

    long endOffset;
    std::vector<Message> want = Reference(raw, endOffset);
    // The loop below indexes want by the scanner's n, so the counts are compared first.
    fuzz::Check(
        n == static_cast<int>(want.size()),
        "message count " + std::to_string(n) + ", reference " + std::to_string(want.size()));
    fuzz::Check(MaxItems == n + 1 && count == static_cast<DWORD>(n + 1), "MaxItems and items");
    // Messages sit at 1..n and entry n + 1 closes the index: its pos is 0, while its fromOffset
    // holds the end of the text.
    fuzz::Check(minfo[n + 1].pos == 0, "end marker");
    fuzz::Check(msgmeta[static_cast<size_t>(n) + 1].fromOffset == endOffset, "end offset");
    for (int i = 1; i <= n; ++i) {
        const Message &w = want[static_cast<size_t>(i) - 1];
        const mailmeta &m = msgmeta[static_cast<size_t>(i)];
        std::string which = "message " + std::to_string(i) + ": ";
        fuzz::Check(minfo[i].num == i, which + "number");
        fuzz::Check(minfo[i].pos == w.pos, which + "pos " + std::to_string(minfo[i].pos) +
                                               ", reference " + std::to_string(w.pos));
        fuzz::Check(minfo[i].status == w.status, which + "status");
        fuzz::Check(m.fromOffset == w.from, which + "From line offset");
        fuzz::Check(m.FromLine() == w.fromLine, which + "From line");
        fuzz::Check(m.MessageId() == w.id, which + "Message-ID");
        // The list line's frame: the number and the status mark (the text
        // after it is the headers' decoded values, left to their own tests).
        int k = Sort == 0 ? n - i : i - 1;
        // LB_GETTEXTLEN leaves out the closing zero and gives a negative value on error, hence the
        // clamp and the extra byte.
        LRESULT len = SendMessage(hListBox, LB_GETTEXTLEN, static_cast<WPARAM>(k), 0);
        std::vector<char> text(static_cast<size_t>(std::max<LRESULT>(len, 0)) + 1);
        SendMessage(hListBox, LB_GETTEXT, static_cast<WPARAM>(k),
                    reinterpret_cast<LPARAM>(text.data()));
        const char *line = text.data();
        char frame[16];
        // A read message 12 gives "  12 R ", an unread one the same with a blank for the R.
        std::snprintf(frame, sizeof frame, "%4d %c ", i, w.status == 1 ? 'R' : ' ');
        fuzz::Check(std::strncmp(line, frame, std::strlen(frame)) == 0, which + "list line");
        display_mail(static_cast<DWORD>(i));
        // For the last message this is the end marker's offset, so no special case is needed.
        long to = msgmeta[static_cast<size_t>(i) + 1].fromOffset;
        std::string wantText = ReaderText(raw, w.pos, std::max(to, w.pos));
        // (The text itself may hold zero bytes.)
        fuzz::Check(readerText == wantText, which + "reader text from " + std::to_string(w.pos) +
                                                " to " + std::to_string(to));
    }
    // The front end is a local object, so it is detached before the function returns.
    win::SetFrontEnd(nullptr);
    win::ResetForTests();
    hWnd = hListBox = 0;
    hMemInfo = 0;
    minfo = nullptr;
    readerText = std::string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::EnterScratchDirectory();
    std::string raw(reinterpret_cast<const char *>(data), size);
    fuzz::WriteFile("mbox", raw);
    // Names the scratch mailbox as the mail file and sets order 0, matching the Sort that ScanOnce
    // sets.
    fuzz::WriteFile("quill.sup", "MAILFILE: mbox OUTPATH: out\r\nFOLDER PATH: f\r\nSORT: 0\r\n");
    for (bool wide : {true, false}) {
        crt::UseWideSearchesForTests(wide);
        ScanOnce(raw);
    }
    // The choice of search outlasts this call, and the fuzzer runs many inputs in one process, so
    // the wide one is put back.
    crt::UseWideSearchesForTests(true);
    return 0;
}
