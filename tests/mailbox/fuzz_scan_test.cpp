// The scanner on random and mutated mailboxes (fixed seeds): whatever the
// bytes, the scan ends, reads nothing out of bounds (the sanitizer build
// reports that) and leaves an index whose shape the rest of the program
// relies on; the reader then loads every listed message's text.
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "fixture.h"

namespace {

using mailtest::MailboxTest;

class FuzzScan : public MailboxTest {
protected:
    // Scans `mbox` and checks the index, what is kept beside it and the list.
    // Adds the number of messages listed to `listed`.
    void ScanAndCheck(const std::string &mbox, int sort, const std::string &label, long &listed) {
        SCOPED_TRACE(label);
        boxes_.clear();
        int16_t n = Scan(mbox, sort);
        ASSERT_GE(n, 0);
        listed += n;
        ASSERT_EQ(MaxItems, n + 1);
        ASSERT_EQ(items, static_cast<DWORD>(n + 1));
        ASSERT_GE(GlobalSize(hMemInfo), static_cast<DWORD>(n + 2) * sizeof(mailinfo));
        // The entries are packed: their fields are copied out before they are
        // compared.
        for (int i = 1; i <= n; ++i) {
            const int num = minfo[i].num, status = minfo[i].status;
            const long pos = minfo[i].pos;
            ASSERT_EQ(num, i);
            ASSERT_GT(pos, 0) << "message " << i;
            ASSERT_LE(static_cast<size_t>(pos), mbox.size()) << "message " << i;
            ASSERT_TRUE(status == 0 || status == 1) << "message " << i;
        }
        const long endPos = minfo[n + 1].pos;
        ASSERT_EQ(endPos, 0);

        ASSERT_EQ(msgmeta.size(), static_cast<size_t>(n) + 2);
        for (int i = 1; i <= n; ++i) {
            const mailmeta &m = msgmeta[static_cast<size_t>(i)];
            ASSERT_EQ(m.FromLine().compare(0, 5, "From "), 0) << "message " << i;
            ASSERT_EQ(mbox.compare(static_cast<size_t>(m.fromOffset), 5, "From "), 0)
                << "message " << i;
            ASSERT_LT(m.fromOffset, msgmeta[static_cast<size_t>(i) + 1].fromOffset)
                << "message " << i;
            const long pos = minfo[i].pos;
            ASSERT_LT(m.fromOffset, pos) << "message " << i;
        }
        ASSERT_LE(static_cast<size_t>(msgmeta[static_cast<size_t>(n) + 1].fromOffset), mbox.size());

        std::vector<std::string> lines = Lines();
        ASSERT_EQ(lines.size(), static_cast<size_t>(n));
        for (int k = 0; k < n; ++k) {
            int want = sort == 0 ? n - k : k + 1;
            int got = 0;
            ASSERT_EQ(std::sscanf(lines[static_cast<size_t>(k)].c_str(), "%d", &got), 1);
            ASSERT_EQ(got, want) << "line " << k;
            ASSERT_LE(lines[static_cast<size_t>(k)].size(), 81u) << "line " << k;
        }
        EXPECT_TRUE(boxes_.empty());

        for (int i = 1; i <= n; ++i) {
            display_mail(static_cast<DWORD>(i));
            // Every line of the reader text ends in CR LF, as the edit
            // control breaks its lines.
            for (size_t lf = readerText.find('\n'); lf != std::string::npos;
                 lf = readerText.find('\n', lf + 1))
                ASSERT_TRUE(lf > 0 && readerText[lf - 1] == '\r') << "message " << i;
        }
    }
};

// The kinds of line a mailbox is made of, good and bad.
std::string RandomLine(std::mt19937 &rng) {
    static const char *const kLines[] = {
        "From ann@example.org Mon Jan  3 10:00:00 1994",
        "From bob at example.org  Tue Feb 14 09:05 +0100 2023",
        "From ",
        "From x",
        "From someone Mon",
        "Date: Mon, 3 Jan 1994 10:00:00",
        "Date:",
        "Status: RO",
        "Status: O",
        "Status:",
        "Message-ID: <1@example.org>",
        "Message-ID:",
        "\t<continued@example.org>",
        "Subject: hello",
        "X-Header: value",
        "",
        "",
        "",
        ">From quoted",
        "body text",
        ".",
        "~",
    };
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_int_distribution<size_t> pick(0, std::size(kLines) - 1);
    std::uniform_int_distribution<int> byte(0, 255);
    switch (kind(rng)) {
        case 0: {  // binary bytes
            std::string s(std::uniform_int_distribution<size_t>(1, 200)(rng), '\0');
            for (char &c : s) c = static_cast<char>(byte(rng));
            return s;
        }
        case 1: {  // a long line, now and then 100 KB, sometimes a "From " line
            size_t len = std::uniform_int_distribution<int>(0, 20)(rng) == 0
                             ? 100000
                             : std::uniform_int_distribution<size_t>(70, 3000)(rng);
            std::string s = byte(rng) < 64 ? "From " : "";
            while (s.size() < len) s += "abcdefghij Mon Jan  3 10:00:00 1994 ";
            return s;
        }
        default:
            return kLines[pick(rng)];
    }
}

std::string RandomMailbox(std::mt19937 &rng) {
    static const char *const kEnds[] = {"\n", "\n", "\r\n", "\r", "\n\r", "\x1a\n", ""};
    std::uniform_int_distribution<int> lines(0, 60);
    std::uniform_int_distribution<size_t> end(0, std::size(kEnds) - 1);
    bool crlf = std::uniform_int_distribution<int>(0, 2)(rng) == 0;
    std::string out;
    for (int i = lines(rng); i > 0; --i) {
        out += RandomLine(rng);
        size_t e = end(rng);
        out += e < 2 ? (crlf ? "\r\n" : "\n") : kEnds[e];
    }
    return out;
}

// A well-formed mailbox, then bytes flipped, inserted, deleted or cut.
std::string MutatedMailbox(std::mt19937 &rng) {
    std::string mbox;
    int count = std::uniform_int_distribution<int>(1, 12)(rng);
    for (int i = 0; i < count; ++i) {
        mbox += "From m" + std::to_string(i) + "@example.org Mon Jan  3 10:00:00 1994\n";
        mbox += "Date: Mon, 3 Jan 1994 10:00:00\nStatus: RO\nMessage-ID: <" + std::to_string(i) +
                "@x>\nSubject: s\n\nbody\nFrom inside the body\n\n";
    }
    static const char kSpecial[] = {'\0', '\r', '\n', '\x1a', ' ', 'F', ':', '\xff'};
    std::uniform_int_distribution<int> byte(0, 255);
    int edits = std::uniform_int_distribution<int>(1, 20)(rng);
    for (int k = 0; k < edits && !mbox.empty(); ++k) {
        size_t at = std::uniform_int_distribution<size_t>(0, mbox.size() - 1)(rng);
        char c = byte(rng) < 128 ? kSpecial[static_cast<size_t>(byte(rng)) % sizeof kSpecial]
                                 : static_cast<char>(byte(rng));
        switch (std::uniform_int_distribution<int>(0, 3)(rng)) {
            case 0:
                mbox[at] = c;
                break;
            case 1:
                mbox.insert(at, 1, c);
                break;
            case 2:
                mbox.erase(at, std::uniform_int_distribution<size_t>(1, 40)(rng));
                break;
            default:
                mbox.resize(at);
                break;
        }
    }
    return mbox;
}

TEST_F(FuzzScan, RandomMailboxesKeepTheIndexWhole) {
    long listed = 0;
    for (unsigned seed = 1; seed <= 200; ++seed) {
        std::mt19937 rng(seed);
        std::string mbox = RandomMailbox(rng);
        ScanAndCheck(mbox, static_cast<int>(seed % 2), "random seed " + std::to_string(seed),
                     listed);
        if (HasFatalFailure()) return;
    }
    // The generator does make messages the scanner lists.
    EXPECT_GE(listed, 10);
}

TEST_F(FuzzScan, MutatedMailboxesKeepTheIndexWhole) {
    long listed = 0;
    for (unsigned seed = 1; seed <= 200; ++seed) {
        std::mt19937 rng(seed);
        std::string mbox = MutatedMailbox(rng);
        ScanAndCheck(mbox, static_cast<int>(seed % 2), "mutated seed " + std::to_string(seed),
                     listed);
        if (HasFatalFailure()) return;
    }
    EXPECT_GE(listed, 100);
}

}  // namespace
