// The message list: the status marks and the place of its lines, and the
// reversal of its order. A line is "%4d %c %s" (number, status mark,
// sender); its number is the only link to the message's index entry.
#include <cstdio>
#include <cstring>
#include <vector>

#include "mailbox/mailbox.h"

namespace {

constexpr int kLineBuf = 82;  // the longest list line, five-digit numbers included

// Fetches line `at` into buf; false when there is no such line or it is
// longer than a list line can be.
bool FetchLine(HWND lb, LRESULT at, char (&buf)[kLineBuf]) {
    buf[0] = '\0';
    if (at < 0) return false;
    LRESULT len = SendMessage(lb, LB_GETTEXTLEN, static_cast<WPARAM>(at), 0);
    if (len < 0 || len >= kLineBuf) return false;
    return SendMessage(lb, LB_GETTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(buf)) >= 0;
}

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

int16_t update_LBstatus(HWND hListBox, char statc, int8_t statn, mailinfo *minfo) {
    char seltxt[kLineBuf];
    LRESULT posLB = SendMessage(hListBox, LB_GETCURSEL, 0, 0);
    if (!FetchLine(hListBox, posLB, seltxt)) return 0;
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
    if (!FetchLine(hListBox, posLB, seltxt)) return 0;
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
