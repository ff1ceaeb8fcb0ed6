// The message list: the status marks and the place of its lines, the
// reversal of its order, and the text of its lines. A line is the number,
// its status mark and the message's text (mailbox.h); its number is the only
// link to the message's index entry.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "mailbox/mailbox.h"

namespace {

constexpr int kLineBuf = static_cast<int>(kListLineBuf);
// What the envelope form shows of a "From " line: as much as a line holds.
constexpr size_t kEnvelopeSender = kListColumns - 6;

}  // namespace

int16_t Envelopes = 0;
int16_t MarkOnSelect = 1;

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
    size_t digits = 4;
    for (int32_t v = n; v >= 10000; v /= 10) ++digits;
    return digits + 3;
}

size_t WriteListLine(char *buf, int32_t n, char mark, std::string_view text) {
    // Written out by hand: the scanner writes one for every message.
    char digits[10];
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
    // A control byte (an envelope's sender is shown as the mailbox has it)
    // is shown as a blank, so that no front end draws or obeys it.
    for (size_t i = k; i < k + len; ++i) {
        auto u = static_cast<unsigned char>(buf[i]);
        if (u < 0x20 || u == 0x7F) buf[i] = ' ';
    }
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

// A line's key: its message number in the low 32 bits, its mark in the
// next 8, and the form in the bit after them.
constexpr ListKey kEnvelopeBit = ListKey{1} << 40;

int32_t KeyNumber(ListKey key) {
    return static_cast<int32_t>(key & 0x7FFFFFFF);
}

ListKey ListLineKey(int32_t n, char mark, bool envelopes) {
    return static_cast<ListKey>(static_cast<uint32_t>(n)) |
           static_cast<ListKey>(static_cast<unsigned char>(mark)) << 32 |
           (envelopes ? kEnvelopeBit : 0);
}

size_t MakeListLine(ListKey key, char *out, size_t max) {
    const int32_t n = KeyNumber(key);
    auto mark = static_cast<char>((key >> 32) & 0xFF);
    char line[kListLineBuf];
    size_t len =
        std::min(WriteListLine(line, n, mark, ListTextOf(n, (key & kEnvelopeBit) != 0)), max);
    std::memcpy(out, line, len);
    return len;
}

// The key of the same line in the form Envelopes now chooses.
ListKey InFormNow(ListKey key) {
    return (key & ~kEnvelopeBit) | (Envelopes != 0 ? kEnvelopeBit : 0);
}

}  // namespace

long ListLineNumber(HWND lb, LRESULT at) {
    ListKey key = 0;
    if (at >= 0 && SendMessage(lb, LB_GETKEY, static_cast<WPARAM>(at),
                               reinterpret_cast<LPARAM>(&key)) == LB_OKAY)
        return KeyNumber(key);
    char line[kListLineBuf];
    if (!FetchListLine(lb, at, line)) return -1;
    long number = 0;
    size_t markAt = 0;
    return ParseListLine(line, number, markAt) ? number : -1;
}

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
    // Every line of the list is one of InsertListLine's: only the form in
    // their keys changes, and the list makes the texts it shows anew.
    SendMessage(lb, LB_MAPKEYS, 0, reinterpret_cast<LPARAM>(&InFormNow));
}

int32_t update_LBstatus(HWND hListBox, char statc, int8_t statn, mailinfo *minfo) {
    // The lines' numbers are read from their keys: marking a line makes no
    // text but for the lines shown.
    LRESULT posLB = SendMessage(hListBox, LB_GETCURSEL, 0, 0);
    const long number = ListLineNumber(hListBox, posLB);
    // Only the numbers of listed messages lead to an entry: 0 and the end
    // marker do not.
    if (number < 1 || number >= MaxItems) return 0;
    const auto n = static_cast<int32_t>(number);
    LRESULT where = statn == 2 ? -1 : posLB;
    // Reading a message leaves a deleted one deleted and one marked for a
    // folder marked.
    if ((minfo[n].status == 2 || minfo[n].status == 4) && statn == 1) return n;
    if (statn == -2) statn = 1;
    minfo[n].status = statn;
    SendMessage(hListBox, LB_DELETESTRING, static_cast<WPARAM>(posLB), 0);
    InsertListLine(hListBox, where, n, statc);
    SendMessage(hListBox, LB_SETCURSEL, static_cast<WPARAM>(posLB), 0);
    return static_cast<int32_t>(std::max(ListLineNumber(hListBox, posLB), 0L));
}

void RedisplayMailList(HWND lb) {
    // The list reverses itself: the same order as moving the last line to
    // place 0, 1, 2 ... in turn, in time linear in the number of lines, and
    // its lines keep their keys, so that it makes no text it does not show.
    SendMessage(lb, LB_REVERSE, 0, 0);
}
