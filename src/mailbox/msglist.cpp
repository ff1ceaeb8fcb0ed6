// The message list: the status marks and the place of its lines, the
// reversal of its order, and the text of its lines. A line is the number,
// its status mark and the message's text (mailbox.h); its number is the only
// link to the message's index entry.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "mailbox/mailbox.h"

namespace {

constexpr int kLineBuf = static_cast<int>(kListLineBuf);
// What the envelope form shows of a "From " line: as much as a line holds.
constexpr size_t kEnvelopeSender = kListColumns - 6;

// The message number at the start of a line, or 0 when it has none.
int32_t LineNumber(const char *text) {
    int n;
    return std::sscanf(text, "%d", &n) == 1 ? n : 0;
}

// Where the status mark of a line stands: after the number and its blank.
size_t MarkColumn(const char *text) {
    size_t i = 0;
    while (text[i] == ' ') ++i;
    while (text[i] >= '0' && text[i] <= '9') ++i;
    return i + 1;
}

}  // namespace

int16_t Envelopes = 0;

bool FetchListLine(HWND lb, LRESULT at, char (&buf)[kListLineBuf]) {
    buf[0] = '\0';
    if (at < 0) return false;
    LRESULT len = SendMessage(lb, LB_GETTEXTLEN, static_cast<WPARAM>(at), 0);
    if (len < 0 || len >= kLineBuf) return false;
    return SendMessage(lb, LB_GETTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(buf)) >= 0;
}

bool ParseListLine(const char *line, long &number, size_t &markAt) {
    size_t i = 0;
    while (line[i] == ' ') ++i;
    size_t digits = i;
    while (line[i] >= '0' && line[i] <= '9') ++i;
    if (i == digits) return false;
    number = std::strtol(line + digits, nullptr, 10);
    markAt = i + 1;
    return line[i] == ' ' && line[markAt] != 0;
}

size_t FrameWidth(int32_t n) {
    return n >= 10000 ? 8 : 7;
}

size_t WriteListLine(char *buf, int32_t n, char mark, std::string_view text) {
    // Written out by hand: the scanner writes one for every message.
    char digits[8];
    int nd = 0;
    for (int32_t v = n; v > 0; v /= 10) digits[nd++] = static_cast<char>('0' + v % 10);
    size_t k = 0;
    for (int pad = nd; pad < 4; ++pad) buf[k++] = ' ';
    while (nd > 0) buf[k++] = digits[--nd];
    buf[k++] = ' ';
    buf[k++] = mark;
    buf[k++] = ' ';
    size_t len = std::min(text.size(), kListLineBuf - 1 - k);
    // (An empty text may have no bytes at all.)
    if (len > 0) std::memcpy(buf + k, text.data(), len);
    k += len;
    buf[k] = '\0';
    return k;
}

std::string_view ListTextOf(int32_t n) {
    return ListTextOf(n, Envelopes != 0);
}

std::string_view ListTextOf(int32_t n, bool envelopes) {
    if (n < 1 || static_cast<size_t>(n) >= msgmeta.size()) return {};
    if (!envelopes) return DecodedListText(n);
    const mailmeta &m = msgmeta[static_cast<size_t>(n)];
    std::string_view from = m.fromLine.size() > 5 ? m.fromLine.substr(5) : std::string_view();
    return from.substr(0, std::min(from.size(), kEnvelopeSender));
}

namespace {

// A line's key: its message number (at most 32767) in the low 16 bits, its
// mark in the next 8, and the form in the bit after them.
DWORD ListLineKey(int32_t n, char mark, bool envelopes) {
    return static_cast<DWORD>(n & 0xFFFF) |
           static_cast<DWORD>(static_cast<unsigned char>(mark)) << 16 |
           static_cast<DWORD>(envelopes) << 24;
}

size_t MakeListLine(DWORD key, char *out, size_t max) {
    auto n = static_cast<int32_t>(key & 0xFFFF);
    auto mark = static_cast<char>((key >> 16) & 0xFF);
    char line[kListLineBuf];
    size_t len = std::min(WriteListLine(line, n, mark, ListTextOf(n, (key >> 24) & 1)), max);
    std::memcpy(out, line, len);
    return len;
}

}  // namespace

// An unread message's line, which the list draws in bold: its status mark
// is a blank.
bool UnreadLine(const char *line, size_t length) {
    char text[kListLineBuf];
    if (length >= sizeof text) return false;
    std::memcpy(text, line, length);
    text[length] = '\0';
    long number = 0;
    size_t markAt = 0;
    return ParseListLine(text, number, markAt) && text[markAt] == ' ';
}

void UseListLineKeys(HWND lb) {
    SendMessage(lb, LB_SETKEYSOURCE, 0, reinterpret_cast<LPARAM>(&MakeListLine));
    SendMessage(lb, LB_SETEMPHASIS, 0, reinterpret_cast<LPARAM>(&UnreadLine));
}

void InsertListLine(HWND lb, LRESULT at, int32_t n, char mark) {
    SendMessage(lb, LB_INSERTKEY, static_cast<WPARAM>(at),
                static_cast<LPARAM>(ListLineKey(n, mark, Envelopes != 0)));
}

void ReshowMailList(HWND lb) {
    LRESULT count = SendMessage(lb, LB_GETCOUNT, 0, 0);
    LRESULT sel = SendMessage(lb, LB_GETCURSEL, 0, 0);
    std::vector<std::string> lines;
    lines.reserve(static_cast<size_t>(std::max<LRESULT>(count, 0)));
    char text[kLineBuf];
    for (LRESULT i = 0; i < count; ++i) {
        if (!FetchListLine(lb, i, text)) {
            lines.emplace_back();
            continue;
        }
        int32_t n = LineNumber(text);
        size_t mark = MarkColumn(text);
        if (n < 1 || n >= MaxItems || mark >= std::strlen(text)) {
            lines.emplace_back(text);
            continue;
        }
        char line[kListLineBuf];
        size_t len = WriteListLine(line, n, text[mark], ListTextOf(n));
        lines.emplace_back(line, len);
    }
    SendMessage(lb, LB_RESETCONTENT, 0, 0);
    for (const std::string &line : lines)
        SendMessage(lb, LB_INSERTSTRING, static_cast<WPARAM>(-1),
                    reinterpret_cast<LPARAM>(line.c_str()));
    if (sel >= 0) SendMessage(lb, LB_SETCURSEL, static_cast<WPARAM>(sel), 0);
}

int16_t update_LBstatus(HWND hListBox, char statc, int8_t statn, mailinfo *minfo) {
    char seltxt[kLineBuf];
    LRESULT posLB = SendMessage(hListBox, LB_GETCURSEL, 0, 0);
    if (!FetchListLine(hListBox, posLB, seltxt)) return 0;
    int32_t n = LineNumber(seltxt);
    // Only the numbers of listed messages lead to an entry: 0 and the end
    // marker do not.
    if (n < 1 || n >= MaxItems) return 0;
    LRESULT where = statn == 2 ? -1 : posLB;
    // Reading a message leaves a deleted one deleted and one marked for a
    // folder marked.
    if ((minfo[n].status == 2 || minfo[n].status == 4) && statn == 1)
        return static_cast<int16_t>(n);
    if (statn == -2) statn = 1;
    minfo[n].status = statn;
    size_t mark = MarkColumn(seltxt);
    if (mark < std::strlen(seltxt)) seltxt[mark] = statc;
    SendMessage(hListBox, LB_DELETESTRING, static_cast<WPARAM>(posLB), 0);
    SendMessage(hListBox, LB_INSERTSTRING, static_cast<WPARAM>(where),
                reinterpret_cast<LPARAM>(seltxt));
    SendMessage(hListBox, LB_SETCURSEL, static_cast<WPARAM>(posLB), 0);
    if (!FetchListLine(hListBox, posLB, seltxt)) return 0;
    return static_cast<int16_t>(LineNumber(seltxt));
}

void RedisplayMailList(HWND lb) {
    // Read every line, then put them back from the last to the first: the
    // same order as moving the last line to place 0, 1, 2 ... in turn, in
    // time linear in the number of lines.
    LRESULT count = SendMessage(lb, LB_GETCOUNT, 0, 0);
    if (count <= 1) return;
    std::vector<char> text;
    std::vector<size_t> starts(static_cast<size_t>(count));
    for (LRESULT i = 0; i < count; ++i) {
        LRESULT len = SendMessage(lb, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
        if (len < 0) len = 0;
        starts[static_cast<size_t>(i)] = text.size();
        text.resize(text.size() + static_cast<size_t>(len) + 1);
        char *at = &text[starts[static_cast<size_t>(i)]];
        *at = '\0';
        SendMessage(lb, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(at));
    }
    SendMessage(lb, LB_RESETCONTENT, 0, 0);
    for (LRESULT i = count - 1; i >= 0; --i) {
        SendMessage(lb, LB_INSERTSTRING, static_cast<WPARAM>(-1),
                    reinterpret_cast<LPARAM>(&text[starts[static_cast<size_t>(i)]]));
    }
}
