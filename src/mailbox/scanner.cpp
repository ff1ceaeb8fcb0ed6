// The mailbox scanner: one pass over the mail file fills the message index,
// what is kept of each message beside it (msgmeta) and the message list.
//
// Messages are numbered as the host's mail programs number them: a message
// begins at a line that begins with "From ", comes first in the file or
// after an empty line, and passes two of three tests: a sender and a word
// after it, a header line after it, a date as transfer agents write it. The file is read
// in text mode in pieces of at most 79 characters; only a piece that begins
// a line can begin a message or be a "Date:", "Status:" or "Message-ID:"
// line.
#include <algorithm>
#include <cstring>
#include <exception>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "config/config.h"
#include "mailbox/mailbox.h"
#include "mailbox/mailcheck.h"
#include "mailbox/mimetext.h"
#include "state/boxes.h"
#include "state/state.h"

int32_t MaxItems = 0;
char mailfile[kPathBuf] = {};
std::vector<mailmeta> msgmeta;

namespace {

constexpr int kPieceBuf = 80;                    // a piece: at most 79 characters
constexpr int32_t kMaxMessages = INT32_MAX - 1;  // num, with the end marker after it
constexpr int32_t kGrowEvery = 9;                // the index grows before every 9th message
constexpr int32_t kGrowAhead = 12;               // to hold that message's number plus this many
constexpr size_t kSenderMax = 73;
constexpr size_t kListValueMax = 1024;  // what is kept of a From:, Date: or Subject: value
// What is kept of a Message-ID: the whole of any real one. The output script
// names a message by it, so a cut one would name no message on the host.
constexpr size_t kIdMax = 1 << 20;

constexpr const char *kTooMany =
    "The mail file has more than 2147483646 messages: only the first 2147483646 are listed";
constexpr const char *kNoMemory =
    "There is not enough memory for the message index: not all messages are listed";

bool Upper(unsigned char c) {
    return c >= 'A' && c <= 'Z';
}
bool Lower(unsigned char c) {
    return c >= 'a' && c <= 'z';
}
bool Digit(unsigned char c) {
    return c >= '0' && c <= '9';
}

// Matches, at s[i] on, what follows the blank before the date:
// [A-Z][a-z]{2},? +[A-Z][a-z]{2} +[0-9]{1,2} +[0-9]{1,2}:[0-9]{2}(:[0-9]{2})?
// ( +([A-Z]{1,5}|[+-][0-9]{4}))* +[0-9]{4}
// Each element is followed by a blank or ends the match, so taking each
// greedily decides the match without backtracking.
bool DateAt(const unsigned char *s, size_t n, size_t i) {
    auto blanks = [&]() {
        size_t from = i;
        while (i < n && s[i] == ' ') ++i;
        return i > from;
    };
    auto digits = [&](size_t lo, size_t hi) {
        size_t k = 0;
        while (k < hi && i < n && Digit(s[i])) ++i, ++k;
        return k >= lo;
    };
    auto name = [&]() {  // [A-Z][a-z]{2}
        if (i + 3 > n || !Upper(s[i]) || !Lower(s[i + 1]) || !Lower(s[i + 2])) return false;
        i += 3;
        return true;
    };
    if (!name()) return false;
    if (i < n && s[i] == ',') ++i;
    if (!blanks() || !name() || !blanks()) return false;
    if (!digits(1, 2) || !blanks()) return false;
    if (!digits(1, 2) || i >= n || s[i] != ':') return false;
    ++i;
    if (!digits(2, 2)) return false;
    if (i + 2 < n && s[i] == ':' && Digit(s[i + 1]) && Digit(s[i + 2])) i += 3;
    for (;;) {
        if (!blanks()) return false;
        if (i + 4 <= n && Digit(s[i]) && Digit(s[i + 1]) && Digit(s[i + 2]) && Digit(s[i + 3]))
            return true;
        if (i < n && (s[i] == '+' || s[i] == '-')) {
            ++i;
            size_t from = i;
            if (!digits(4, 4) || i - from != 4) return false;
        } else {
            size_t k = 0;
            while (k < 5 && i < n && Upper(s[i])) ++i, ++k;
            if (k == 0) return false;
        }
        if (i < n && s[i] != ' ') return false;
    }
}

// Whether a whole "From " line carries a date after the sender.
bool HasFromDate(const std::string &line) {
    const auto *s = reinterpret_cast<const unsigned char *>(line.data());
    size_t n = line.size();
    // The time's colon is the cheap test: most lines are passed on it.
    if (n < 6 || !std::memchr(s + 5, ':', n - 5)) return false;
    for (size_t i = 5; i + 1 < n; ++i) {
        if (s[i] == ' ' && s[i + 1] != ' ' && DateAt(s, n, i + 1)) return true;
    }
    return false;
}

// Whether a whole "From " line has a sender and at least one word after it.
bool HasSenderAndWord(const std::string &line) {
    size_t i = 5, n = line.size();
    while (i < n && line[i] == ' ') ++i;
    if (i == n) return false;
    while (i < n && line[i] != ' ') ++i;
    while (i < n && line[i] == ' ') ++i;
    return i < n;
}

// A header line: a name of printable characters other than blank and colon,
// then a colon.
bool IsHeaderLine(const char *s, long n) {
    long i = 0;
    while (i < n && s[i] > ' ' && s[i] < 127 && s[i] != ':') ++i;
    return i > 0 && i < n && s[i] == ':';
}

bool StartsWithNoCase(const char *s, long n, const char *prefix) {
    for (long k = 0; prefix[k]; ++k) {
        if (k >= n) return false;
        char c = s[k];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[k]) return false;
    }
    return true;
}

void AppendNoLineEnd(std::string &to, const char *piece, long got) {
    if (got > 0 && piece[got - 1] == '\n') --got;
    to.append(piece, static_cast<size_t>(got));
}

void Trim(std::string &s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) {
        s.clear();
        return;
    }
    size_t e = s.find_last_not_of(" \t\r");
    s.assign(s, b, e - b + 1);
}

// The texts that msgmeta's views point into: blocks that never move,
// emptied when a scan begins.
class TextStore {
public:
    std::string_view Keep(std::string_view s) { return Keep({s}); }
    // Keeps the texts one after the other, as one.
    std::string_view Keep(std::initializer_list<std::string_view> parts) {
        size_t n = 0;
        for (std::string_view s : parts) n += s.size();
        if (n == 0) return {};
        if (n > room_) {
            size_t size = std::max(kBlock, n);
            blocks_.emplace_back(new char[size]);
            next_ = blocks_.back().get();
            room_ = size;
        }
        std::string_view kept(next_, n);
        for (std::string_view s : parts) {
            std::memcpy(next_, s.data(), s.size());
            next_ += s.size();
        }
        room_ -= n;
        return kept;
    }
    void Clear() {
        blocks_.clear();
        next_ = nullptr;
        room_ = 0;
    }

private:
    static constexpr size_t kBlock = 64 * 1024;
    std::vector<std::unique_ptr<char[]>> blocks_;
    char *next_ = nullptr;
    size_t room_ = 0;
};

TextStore g_metaText;

// The scan of one open mail file.
class FileScan {
public:
    FileScan(crt::FILE *fp, HGLOBAL hinfo, mailinfo *index)
        : fp_(fp), hinfo_(hinfo), index_(index) {}

    // Returns the number of the end marker (messages plus one).
    int32_t Run();
    const char *Stopped() const { return stopped_; }
    long EndOffset() const { return endOffset_; }

private:
    // Reads the next piece. The raw offset of a line is asked for only
    // after an empty line, since only the line after one (or the first
    // line) can begin a message.
    bool Read() {
        if (atStart_) thisLine_ = lineStart_;
        got_ = crt::fgetsn(piece_, kPieceBuf, fp_);
        if (got_ < 0) return false;
        pieceStart_ = atStart_;
        atStart_ = got_ > 0 && piece_[got_ - 1] == '\n';
        if (atStart_ && got_ == 1 && pieceStart_) lineStart_ = crt::ftell(fp_);
        return true;
    }
    bool Begin(long fromOffset, long afterFrom);
    void Finish();
    void Header(bool empty);
    void Collect(const char *piece, long got) {
        if (collecting_ && collecting_->size() < Cap()) AppendNoLineEnd(*collecting_, piece, got);
    }
    size_t Cap() const { return collecting_ == &id_ ? kIdMax : kListValueMax; }

    crt::FILE *fp_;
    HGLOBAL hinfo_;
    mailinfo *index_;
    char piece_[kPieceBuf] = {};
    long got_ = 0;
    bool pieceStart_ = true;  // the piece in piece_ begins a line
    bool atStart_ = true;     // the next piece begins a line
    long lineStart_ = 0;      // raw offset of the line after the last empty line
    long thisLine_ = 0;       // raw offset of the piece's line, when it follows one
    long endOffset_ = 0;      // where the last listed message ends

    int32_t n_ = 0;  // the message being read; 0 before the first
    bool inHeaders_ = false;
    bool needDate_ = false;
    bool statusSeen_ = false;
    std::string *collecting_ = nullptr;  // the header value whose folded lines are read
    int8_t status_ = 0;
    long pos_ = 0;
    long afterFrom_ = 0;
    char sender_[kSenderMax + 1] = {};
    std::string candidate_;
    std::string id_;                     // message n_'s Message-ID as it is read
    std::string from_, date_, subject_;  // and its From:, Date: and Subject: values
    const char *stopped_ = nullptr;
};

// Starts message n_ + 1 at a "From " line whose whole text is in candidate_
// and whose next line begins at afterFrom; false when it cannot be listed
// (stopped_ then says why).
bool FileScan::Begin(long fromOffset, long afterFrom) {
    int32_t i = n_ + 1;
    if (i > kMaxMessages) {
        stopped_ = kTooMany;
        return false;
    }
    if (i % kGrowEvery == 0) {
        size_t want = static_cast<size_t>(i + kGrowAhead) * sizeof(mailinfo);
        if (GlobalSize(hinfo_) < want && !GlobalReAlloc(hinfo_, want, GMEM_MOVEABLE)) {
            stopped_ = kNoMemory;
            return false;
        }
    }
    n_ = i;
    if (msgmeta.size() <= static_cast<size_t>(i)) msgmeta.resize(static_cast<size_t>(i) + 1);
    mailmeta &m = msgmeta[static_cast<size_t>(i)];
    m.fromOffset = fromOffset;
    m.fromLine = g_metaText.Keep(candidate_);
    m.messageId = {};
    id_.clear();
    from_.clear();
    date_.clear();
    subject_.clear();
    inHeaders_ = true;
    needDate_ = true;
    statusSeen_ = false;
    collecting_ = nullptr;
    status_ = 0;
    afterFrom_ = afterFrom;
    return true;
}

// Writes the entry and the list line of message n_.
void FileScan::Finish() {
    if (n_ == 0) return;
    long pos = needDate_ ? afterFrom_ : pos_;
    mailmeta &m = msgmeta[static_cast<size_t>(n_)];
    if (!id_.empty()) {
        Trim(id_);
        m.messageId = g_metaText.Keep(id_);
    }
    mailinfo &e = index_[n_];
    e.num = n_;
    e.pos = pos;
    e.status = status_;
    // Without a From: value the envelope's sender stands in its place.
    if (from_.find_first_not_of(" \t") == std::string::npos)
        from_.assign(sender_, std::strcspn(sender_, " \t\r\n"));
    // The list text is made from these when the list first shows it. It
    // shows a date by its day: a date of the common form is kept as that.
    char day[10];
    if (mimetext::QuickShortDate(date_, day)) date_.assign(day, sizeof day);
    m.listText = g_metaText.Keep({from_, date_, subject_});
    m.rawFrom = static_cast<uint16_t>(from_.size());
    m.rawDate = static_cast<uint16_t>(date_.size());
    m.listMade = false;
}

// A line-start piece of message n_'s header lines.
void FileScan::Header(bool empty) {
    if (empty) {
        inHeaders_ = false;
        collecting_ = nullptr;
        return;
    }
    if (collecting_) {
        if (piece_[0] == ' ' || piece_[0] == '\t') {
            if (collecting_->size() < Cap()) collecting_->push_back(' ');
            Collect(piece_, got_);
            return;
        }
        collecting_ = nullptr;
    }
    // The first of each header is taken; the cheap test on the first
    // character passes most lines by.
    auto take = [&](std::string &value, const char *name, long len) {
        if (!value.empty() || !StartsWithNoCase(piece_, got_, name)) return false;
        collecting_ = &value;
        Collect(piece_ + len, got_ - len);
        // An empty value still counts as found.
        if (value.empty()) value.push_back(' ');
        return true;
    };
    switch (piece_[0] | 0x20) {
        case 's':
            if (!statusSeen_ && got_ >= 7 && std::memcmp(piece_, "Status:", 7) == 0) {
                statusSeen_ = true;
                status_ = (got_ > 8 && piece_[8] == 'R') || (got_ > 9 && piece_[9] == 'R') ? 1 : 0;
            } else {
                take(subject_, "subject:", 8);
            }
            break;
        case 'm':
            take(id_, "message-id:", 11);
            break;
        case 'f':
            take(from_, "from:", 5);
            break;
        case 'd':
            take(date_, "date:", 5);
            break;
        default:
            break;
    }
}

int32_t FileScan::Run() {
    bool afterEmpty = true;  // the line before was empty, or there was none
    bool held = false;       // piece_ holds a piece not yet looked at
    for (;;) {
        if (held)
            held = false;
        else if (!Read())
            break;
        if (!pieceStart_) {
            Collect(piece_, got_);
            continue;
        }
        bool empty = got_ == 1 && piece_[0] == '\n';
        bool mayBegin = afterEmpty;
        afterEmpty = empty;
        if (mayBegin && got_ >= 5 && std::memcmp(piece_, "From ", 5) == 0) {
            long fromOffset = thisLine_;
            candidate_.clear();
            AppendNoLineEnd(candidate_, piece_, got_);
            // The sender text is that of the first piece (copied whole, a
            // fixed size being quicker to copy, and then cut).
            char sender[kSenderMax + 1];
            size_t len = std::min(candidate_.size() - 5, kSenderMax);
            static_assert(5 + sizeof sender <= sizeof piece_);
            std::memcpy(sender, piece_ + 5, sizeof sender);
            sender[len] = '\0';
            while (!atStart_ && Read()) AppendNoLineEnd(candidate_, piece_, got_);
            // The host programs differ: one takes any word after the sender
            // as a date, one wants a header line after the "From " line,
            // one a date of the form that transfer agents write. A message
            // begins where two of the three tests hold; since such a date
            // is a word after the sender, that is the first test and one of
            // the other two.
            long afterFrom = crt::ftell(fp_);
            held = Read();
            if (HasSenderAndWord(candidate_) &&
                ((held && IsHeaderLine(piece_, got_)) || HasFromDate(candidate_))) {
                Finish();
                if (!Begin(fromOffset, afterFrom)) {
                    endOffset_ = fromOffset;
                    return n_ + 1;
                }
                std::memcpy(sender_, sender, len + 1);
            }
            continue;
        }
        if (n_ == 0 || !inHeaders_) {
            // Past the header lines (or before the first message) only the
            // line after an empty one can matter, unless a "Date:" line is
            // still wanted: read on to it at once.
            if (!needDate_ && !empty && atStart_) {
                long next = crt::fskipparagraph(fp_);
                if (next < 0) break;
                lineStart_ = next;
                afterEmpty = true;
            }
            if (n_ == 0) continue;
        }
        if (inHeaders_) Header(empty);
        if (needDate_ && got_ >= 5 && std::memcmp(piece_, "Date:", 5) == 0) {
            long after = crt::ftell(fp_);
            pos_ = after - got_ - 1;
            needDate_ = false;
        }
    }
    Finish();
    endOffset_ = crt::ftell(fp_);
    return n_ + 1;
}

// Room in msgmeta for as many messages as the file holds at one for every
// kBytesPerMessage bytes, so that it seldom moves while it fills: a move
// holds the old and the new array at once. Pages not yet written take
// address space only. Where that much cannot be had it grows as it goes.
void ReserveMeta(const char *path) {
    constexpr size_t kBytesPerMessage = 256;
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error) return;
    try {
        msgmeta.reserve(static_cast<size_t>(size / kBytesPerMessage) + 2);
    } catch (const std::exception &) {
    }
}

}  // namespace

int32_t FillList(HWND lhLst, HGLOBAL hinfo, mailinfo *minfo, DWORD *items) {
    int r = ReadMailFileSetting(mailfile, &Sort, &Envelopes, &MarkOnSelect);
    if (r == 0) return -1;
    HMENU menu = GetMenu(GetParent(lhLst));
    CheckMenuItem(menu, IDM_ENVELOPES, Envelopes ? MF_CHECKED : MF_UNCHECKED);
    CheckMenuItem(menu, IDM_MARKONSELECT, MarkOnSelect ? MF_CHECKED : MF_UNCHECKED);
    SendMessage(lhLst, LB_RESETCONTENT, 0, 0);
    if (r < 0) return -1;
    crt::FILE *fp = crt::fopen(mailfile, "r");
    if (!fp) return -2;

    if (GlobalSize(hinfo) < kFirstIndexEntries * sizeof(mailinfo))
        GlobalReAlloc(hinfo, kFirstIndexEntries * sizeof(mailinfo), GMEM_MOVEABLE);
    msgmeta.clear();
    g_metaText.Clear();
    ReserveMeta(mailfile);
    BeginScanDigest(crt::_fileno(fp));
    FileScan scan(fp, hinfo, minfo);
    int32_t end = scan.Run();
    EndScanDigest();
    crt::fclose(fp);

    minfo[end].pos = 0;
    msgmeta.resize(static_cast<size_t>(end) + 1);
    msgmeta[static_cast<size_t>(end)].fromOffset = scan.EndOffset();
    msgmeta[static_cast<size_t>(end)].fromLine = {};
    msgmeta[static_cast<size_t>(end)].messageId = {};
    msgmeta[static_cast<size_t>(end)].listText = {};
    msgmeta[static_cast<size_t>(end)].listMade = true;
    MaxItems = end;
    *items = static_cast<DWORD>(end);

    // Newest on top (Sort 0) is the lines appended from the last message up:
    // the same list as inserting each line at the top, without moving every
    // line already there. Otherwise the lines are appended in number order,
    // which their text order is not from 10000 on.
    // The lines go in by their keys: the list makes the text of those it
    // shows or is asked for.
    UseListLineKeys(lhLst);
    for (int32_t k = 1; k < end; ++k) {
        int32_t n = Sort == 0 ? end - k : k;
        InsertListLine(lhLst, -1, n, minfo[n].status == 1 ? 'R' : ' ');
    }
    if (scan.Stopped()) {
        AlertBox(hWnd, scan.Stopped());
        // The box's loop runs the program on: the run may have ended and
        // freed the index meanwhile, so nothing here has been scanned.
        if (::minfo != minfo) return -1;
    }
    return end - 1;
}

namespace {

std::string MadeListText(int32_t n, const mailmeta &m) {
    std::string_view raw = m.listText;
    return mimetext::ListText(raw.substr(0, m.rawFrom), raw.substr(m.rawFrom, m.rawDate),
                              raw.substr(size_t{m.rawFrom} + m.rawDate),
                              kListColumns - FrameWidth(n));
}

}  // namespace

std::string_view DecodedListText(int32_t n) {
    if (n < 1 || static_cast<size_t>(n) >= msgmeta.size()) return {};
    mailmeta &m = msgmeta[static_cast<size_t>(n)];
    if (!m.listMade) {
        m.listText = g_metaText.Keep(MadeListText(n, m));
        m.listMade = true;
    }
    return m.listText;
}

std::string DecodedListTextCopy(int32_t n) {
    if (n < 1 || static_cast<size_t>(n) >= msgmeta.size()) return {};
    const mailmeta &m = msgmeta[static_cast<size_t>(n)];
    return m.listMade ? std::string(m.listText) : MadeListText(n, m);
}
