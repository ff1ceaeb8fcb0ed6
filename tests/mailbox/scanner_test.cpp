// The scanner: how messages are found and numbered, what each entry and
// list line holds, the failures, and the limits of the index.
#include <string>
#include <vector>

#include "fixture.h"
#include "support/corpus.h"

namespace {

using mailtest::MailboxTest;

// Begins with a blank, so it can be joined straight onto a sender: "From a" plus this makes a
// 31-byte line, and the next line then begins at offset 32 with LF ends or 33 with CR LF ends.
const std::string kDate = " Mon Jan  3 10:00:00 1994";

// Builds one whole message with LF ends. Text given in headers has to end its own lines and lands
// between the Date: and Subject: lines. The body has to end with a line end too: the extra one
// added here then forms the empty line that the next message's From line needs above it.
std::string Msg(const std::string &who, const std::string &headers = "",
                const std::string &body = "text\n") {
    return "From " + who + kDate + "\nDate: Mon, 3 Jan 1994\n" + headers + "Subject: " + who +
           "\n\n" + body + "\n";
}

// Puts a CR before every LF and leaves other bytes alone, so the input should have plain LF ends:
// an existing CR LF pair would come out as CR CR LF.
std::string CrLf(const std::string &s) {
    std::string out;
    for (char c : s) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

class Scanner : public MailboxTest {
protected:
    // The sender of each listed message, in number order.
    std::vector<std::string> Senders() const {
        std::vector<std::string> out;
        for (int32_t i = 1; i < MaxItems; ++i) {
            std::string_view f = msgmeta[i].FromLine();
            out.emplace_back(f.substr(5, f.find(' ', 5) - 5));
        }
        return out;
    }
};

struct NumberingCase {
    const char *name;
    std::string mbox;
    // In number order; the size is also the expected count.
    std::vector<std::string> senders;
};

TEST_F(Scanner, FindsMessagesAsTheHostProgramsDo) {
    const std::string lf = Msg("a") + Msg("b");
    const std::vector<NumberingCase> cases = {
        {"empty file", "", {}},
        {"no From line", "hello\nworld\n", {}},
        {"two messages", lf, {"a", "b"}},
        {"CR LF line ends", CrLf(lf), {"a", "b"}},
        {"no final line end", lf.substr(0, lf.size() - 2), {"a", "b"}},
        {"text above, then an empty line", "junk\n\n" + lf, {"a", "b"}},
        {"text right above the first From line", "junk\n" + lf, {"b"}},
        {"empty lines at the top", "\n\n" + lf, {"a", "b"}},
        {"unquoted body line, no header line after it",
         Msg("a", "", "x\n\nFrom another process I'm executing\nsome text\n") + Msg("b"),
         {"a", "b"}},
        {"dated From line not after an empty line",
         Msg("a", "", "x\nFrom c" + kDate + "\n") + Msg("b"),
         {"a", "b"}},
        {"dated From line after an empty body line, a header line after it",
         Msg("a", "", "x\n\nFrom c" + kDate + "\nX-Y: z\n") + Msg("b"),
         {"a", "c", "b"}},
        {"two of three: dated, then no header line",
         Msg("a", "", "x\n\nFrom c" + kDate + "\nsome text\n") + Msg("b"),
         {"a", "c", "b"}},
        {"two of three: undated, then a header line",
         Msg("a", "", "x\n\nFrom the manual\nNote: y\n") + Msg("b"),
         {"a", "the", "b"}},
        {"one of three: undated, then text",
         Msg("a", "", "x\n\nFrom the manual\nsome text\n") + Msg("b"),
         {"a", "b"}},
        {"one of three: no date word, then a header line",
         Msg("a", "", "x\n\nFrom c\nNote: y\n") + Msg("b"),
         {"a", "b"}},
        {"the first line needs no header line after it", "From a" + kDate + "\n\nx\n", {"a"}},
        {"archive form and date forms",
         "From ann at example.org  Mon Jan  3 10:00:00 1994\nX: 1\n\n"
         "From b Tue, Feb 14 09:05 1995\nX: 1\n\n"
         "From c Wed Mar 1 23:59:59 PST 2000\nX: 1\n\n"
         "From d Thu Apr 10 01:02:03 +0100 2001\nX: 1\n\n"
         "From e Fri May  5 1:02 MET DST 2002\nX: 1\n\n"
         "From f Sat Jun  6 10:00:00 1994 remote from host\nX: 1\n",
         {"ann", "b", "c", "d", "e", "f"}},
        {"any word after the sender counts as its date",
         "\nFrom a Mon Jan 3 1994\nX: 1\n\nFrom b Tue Feb 14\nX: 1\n\n"
         "From c words as in a sentence\nNote: 1\n\n",
         {"a", "b", "c"}},
        {"From lines without a date",
         "\nFrom  f\nX: 1\n\nFrom g\nX: 1\n\nFrom\nX: 1\n\nFrom   \nX: 1\n\n",
         {}},
        {"date beyond the first piece of a long line",
         "From " + std::string(150, 'x') + kDate + "\nX: 1\n\n" + Msg("b"),
         {std::string(150, 'x'), "b"}},
        {"From at the start of a later piece of a long line",
         Msg("a", "", "\n" + std::string(79, 'y') + "From c" + kDate + "\n"),
         {"a"}},
        {"a Ctrl-Z ends the file", Msg("a") + "\x1a" + Msg("b"), {"a"}},
        {"NUL bytes, lone CRs and binary data",
         Msg("a", "", std::string("\0\r\x01\xff\n\r\rFrom x\n", 14)) + Msg("b"),
         {"a", "b"}},
        {"a message without a Date line",
         "From a" + kDate + "\nSubject: a\n\nx\n\n" + Msg("b"),
         {"a", "b"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        int n = Scan(c.mbox);
        EXPECT_EQ(n, static_cast<int>(c.senders.size()));
        EXPECT_EQ(MaxItems, n + 1);
        EXPECT_EQ(items, static_cast<DWORD>(n + 1));
        EXPECT_EQ(int64_t{minfo[n + 1].pos}, 0);
        EXPECT_EQ(Senders(), c.senders);
        for (int i = 1; i <= n; ++i) {
            EXPECT_EQ(minfo[i].num, i);
            EXPECT_GT(int64_t{minfo[i].pos}, 0);
        }
    }
}

TEST_F(Scanner, PositionsAndOffsets) {
    const std::string a = Msg("a");
    const std::string nodate = "From n" + kDate + "\nSubject: n\n\nDate: body\n\n";
    const std::string mbox = "\n" + a + nodate + Msg("b");
    ASSERT_EQ(Scan(mbox), 3);
    long fromA = 1, fromN = 1 + static_cast<long>(a.size());
    long fromB = fromN + static_cast<long>(nodate.size());
    EXPECT_EQ(msgmeta[1].fromOffset, fromA);
    EXPECT_EQ(msgmeta[2].fromOffset, fromN);
    EXPECT_EQ(msgmeta[3].fromOffset, fromB);
    EXPECT_EQ(msgmeta[4].fromOffset, static_cast<long>(mbox.size()));
    // LF files: one byte before the "Date:" line.
    EXPECT_EQ(int64_t{minfo[1].pos}, static_cast<int32_t>(mbox.find("Date:")) - 1);
    // The first "Date:" line of a message, body lines included; but not
    // the next message's.
    EXPECT_EQ(int64_t{minfo[2].pos}, static_cast<int32_t>(mbox.find("Date: body")) - 1);
    EXPECT_EQ(int64_t{minfo[3].pos}, static_cast<int32_t>(mbox.find("Date:", fromB)) - 1);

    const std::string lone = "From n" + kDate + "\nSubject: n\n\n";
    const std::string crlf = CrLf(lone + Msg("b"));
    ASSERT_EQ(Scan(crlf), 2);
    // No "Date:": where the line after the "From " line begins.
    EXPECT_EQ(int64_t{minfo[1].pos}, static_cast<int32_t>(crlf.find("Subject")));
    // CR LF files: the offset of the "D".
    EXPECT_EQ(int64_t{minfo[2].pos}, static_cast<int32_t>(crlf.find("Date:")));
    EXPECT_EQ(msgmeta[2].fromOffset, static_cast<long>(crlf.find("From b")));

    // A "Date:" line longer than a piece: one byte before its start, even
    // in a CR LF file; a later piece of a long line is no "Date:" line.
    const std::string longDate = CrLf("From a" + kDate + "\nX: " + std::string(76, 'x') +
                                      "Date: no\nDate: " + std::string(100, 'd') + "\n\n");
    ASSERT_EQ(Scan(longDate), 1);
    EXPECT_EQ(int64_t{minfo[1].pos}, static_cast<int32_t>(longDate.find("\r\nDate: d")) + 1);
}

// In the header cases that give 1, an R stands at offset 8 or 9 of the line. So "Status:OR"
// counts, with its R at 8, but "Status:RO" has it at 7 and "Status: OOR" at 10, and both give 0.
// With two Status: lines the first one decides.
TEST_F(Scanner, StatusFromTheHeaderLinesOnly) {
    struct Case {
        const char *headers;
        const char *body;
        int8_t status;
    };
    // In the last case "Status:" begins at offset 79 of a long X: line, the start of a later
    // piece, and must not be taken for a header line.
    const std::vector<Case> cases = {
        {"Status: RO\n", "", 1},
        {"Status: OR\n", "", 1},
        {"Status: O\n", "", 0},
        {"Status: OOR\n", "", 0},
        {"Status:RO\n", "", 0},
        {"Status:OR\n", "", 1},
        {"Status: R\n", "", 1},
        {"Status:\n", "", 0},
        {"", "Status: RO\n", 0},
        {"Status: O\nStatus: RO\n", "", 0},
        {"X: "
         "0123456789012345678901234567890123456789012345678901234567890123456789012345"
         "Status: RO\n",
         "", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.headers) + "|" + c.body);
        // The second message has no Status: line, so its 0 shows that the first one's mark is not
        // carried over.
        ASSERT_EQ(Scan(Msg("a", c.headers, std::string("x\n") + c.body) + Msg("b")), 2);
        EXPECT_EQ(minfo[1].status, c.status);
        EXPECT_EQ(minfo[2].status, 0);
    }
    // Above the "Date:" line it counts as well.
    ASSERT_EQ(Scan("From a" + kDate + "\nStatus: RO\nDate: x\n\nbody\n", 0, true), 1);
    EXPECT_EQ(minfo[1].status, 1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"   1 R a" + kDate}));
}

TEST_F(Scanner, KeepsFromLinesAndMessageIds) {
    const std::string longFrom = "From " + std::string(2000, 'w') + kDate;
    const std::string mbox =
        longFrom + "\nMessage-ID: <one@x>\nDate: d\n\nMessage-ID: <body@x>\n\n" + "From b" + kDate +
        "\nmessage-id:\n  <folded@x>\n\n" + "From c" + kDate + "\nSubject: none\n\n";
    ASSERT_EQ(Scan(CrLf(mbox), 0, true), 3);
    EXPECT_EQ(msgmeta[1].FromLine(), longFrom);
    EXPECT_EQ(msgmeta[1].MessageId(), "<one@x>");
    EXPECT_EQ(msgmeta[2].MessageId(), "<folded@x>");
    EXPECT_EQ(msgmeta[3].MessageId(), "");
    // The sender text: the first piece's rest, cut to what the longest
    // list line holds.
    std::vector<std::string> lines = Lines();
    EXPECT_EQ(lines.back(), "   1   " + std::string(kListColumns - 6, 'w'));
}

// With Sort 0 the highest number comes first, with 1 the file's order holds. A number belongs to
// the message and not to its row, so it stays the same in both.
TEST_F(Scanner, ListOrder) {
    const std::string mbox = Msg("a", "Status: RO\n") + Msg("b") + Msg("c");
    ASSERT_EQ(Scan(mbox, 0, true), 3);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"   3   c" + kDate, "   2   b" + kDate,
                                                 "   1 R a" + kDate}));
    EXPECT_EQ(Sort, 0);
    ASSERT_EQ(Scan(mbox, 1, true), 3);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"   1 R a" + kDate, "   2   b" + kDate,
                                                 "   3   c" + kDate}));
    EXPECT_EQ(Sort, 1);
}

// The list line of the new form: the frame, then who sent it, when and what
// about, from the header lines the scan reads anyway.
TEST_F(Scanner, ListLineShowsSenderDateAndSubject) {
    const std::string mbox =
        "From list-return-1@example.org" + kDate +
        "\nFrom: =?utf-8?q?Ren=C3=A9e_Dupont?= <r@example.org>\nDate: Tue, 4 Jan 1994 1:00 "
        "+0100\nSubject: =?iso-8859-1?q?caf=E9?=\n  and a folded line that goes on well past the "
        "end of the list box and past a piece of seventy-nine characters\nStatus: RO\n\nbody\n"
        "From: not@the.header\n\n"
        "From bob@example.org" +
        kDate +
        "\nSubject: no sender header\n\n\n"
        "From c@example.org" +
        kDate + "\nfrom: \"Cy\" <c@example.org>\nDATE: yesterday\n\n";
    ASSERT_EQ(Scan(mbox, 1), 3);
    // A line's text is made when the list needs it (here, when it is
    // fetched: the test's list is never painted) and not kept in the index.
    char line[kListLineBuf];
    ASSERT_TRUE(FetchListLine(hListBox, 1, line));
    EXPECT_STREQ(line, "   2   bob@example.org                 no sender header");
    for (int n = 1; n <= 3; ++n) EXPECT_FALSE(msgmeta[static_cast<size_t>(n)].listMade) << n;
    std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0],
              "   1 R Ren\u00E9e Dupont         1994-01-04 caf\u00E9 and a folded line that goes "
              "on well past the end of the list box and past a piece of seventy-nine characters");
    EXPECT_EQ(lines[1], "   2   bob@example.org                 no sender header");
    EXPECT_EQ(lines[2], "   3   Cy");
    // Marks and the number still work on the new line.
    SendMessage(hListBox, LB_SETCURSEL, 0, 0);
    EXPECT_EQ(update_LBstatus(hListBox, 'D', 2, minfo), 2);
    EXPECT_EQ(Lines()[2].substr(0, 8), "   1 D R");

    // The envelope form and back, in place: order, marks and selection kept.
    SendMessage(hListBox, LB_SETCURSEL, 1, 0);
    Envelopes = 1;
    ReshowMailList(hListBox);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"   2   bob@example.org" + kDate,
                                                 "   3   c@example.org" + kDate,
                                                 "   1 D list-return-1@example.org" + kDate}));
    EXPECT_EQ(SendMessage(hListBox, LB_GETCURSEL, 0, 0), 1);
    Envelopes = 0;
    ReshowMailList(hListBox);
    EXPECT_EQ(Lines()[2], "   1 D " + lines[0].substr(7));
    EXPECT_EQ(Lines()[0], lines[1]);
}

// Numbers are padded to four columns, so 10000 and above push the rest of the line one column to
// the right instead of being cut.
TEST_F(Scanner, FiveColumnNumbersAndGrowth) {
    std::string mbox;
    const int n = 10001;
    for (int i = 1; i <= n; ++i) mbox += "From s" + std::to_string(i) + kDate + "\nX: 1\n\n";
    ASSERT_EQ(Scan(mbox, 1, true), n);
    // The index must have grown to hold at least the entries up to the last message.
    EXPECT_GE(GlobalSize(hMemInfo), static_cast<DWORD>(n + 1) * sizeof(mailinfo));
    std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), static_cast<size_t>(n));
    // Rows count from 0, so row 9998 holds message 9999, the last one that fits four columns.
    EXPECT_EQ(lines[9998], "9999   s9999" + kDate);
    EXPECT_EQ(lines[9999], "10000   s10000" + kDate);
    EXPECT_EQ(lines[10000], "10001   s10001" + kDate);
    ASSERT_EQ(Scan(mbox, 0, true), n);
    EXPECT_EQ(Lines().front(), "10001   s10001" + kDate);
    EXPECT_EQ(Lines().back(), "   1   s1" + kDate);
    EXPECT_TRUE(boxes_.empty());
}

// Checks the exact size of the block: 21 entries for 9 messages and 30 for 18, so nine more
// messages add nine entries. A change to the growth step shows up here even when the scan itself
// still works.
TEST_F(Scanner, IndexGrowsBeforeEveryNinthMessage) {
    std::string mbox;
    for (int i = 1; i <= 9; ++i) mbox += Msg("m");
    ASSERT_EQ(Scan(mbox), 9);
    EXPECT_EQ(GlobalSize(hMemInfo), 21 * sizeof(mailinfo));
    ASSERT_EQ(Scan(mbox + mbox), 18);
    EXPECT_EQ(GlobalSize(hMemInfo), 30 * sizeof(mailinfo));
}

// Past the counts that 16 bits hold, signed and unsigned: every message
// listed, numbered and placed, the list in both orders, and no box.
TEST_F(Scanner, ListsEveryMessagePast16BitCounts) {
    const int n = 65537;
    std::string mbox;
    std::vector<long> at(n + 2);
    for (int i = 1; i <= n; ++i) {
        at[i] = static_cast<long>(mbox.size());
        mbox += "From s" + std::to_string(i) + kDate + "\nDate: d\n" +
                (i % 2 == 0 ? "Status: RO\n" : "") + "\n";
    }
    ASSERT_EQ(Scan(mbox, 0, true), n);
    EXPECT_EQ(MaxItems, n + 1);
    EXPECT_EQ(int64_t{minfo[n + 1].pos}, 0);
    EXPECT_GE(GlobalSize(hMemInfo), static_cast<size_t>(n + 2) * sizeof(mailinfo));
    for (int i : {1, 32767, 32768, 32769, 65535, 65536, 65537}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(minfo[i].num, i);
        EXPECT_EQ(msgmeta[i].fromOffset, at[i]);
        EXPECT_EQ(int64_t{minfo[i].pos}, at[i] + static_cast<long>(msgmeta[i].FromLine().size()));
        EXPECT_EQ(minfo[i].status, i % 2 == 0 ? 1 : 0);
    }
    EXPECT_EQ(msgmeta[n + 1].fromOffset, static_cast<long>(mbox.size()));
    std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), static_cast<size_t>(n));
    EXPECT_EQ(lines[0], "65537   s65537" + kDate);
    EXPECT_EQ(lines[n - 32768], "32768 R s32768" + kDate);
    EXPECT_EQ(lines[n - 1], "   1   s1" + kDate);
    ASSERT_EQ(Scan(mbox, 1, true), n);
    EXPECT_EQ(Lines()[65535], "65536 R s65536" + kDate);
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(Scanner, Failures) {
    ASSERT_EQ(Scan(Msg("a") + Msg("b")), 2);
    const std::vector<std::string> before = Lines();
    auto unchanged = [&] {
        EXPECT_EQ(MaxItems, 3);
        EXPECT_EQ(minfo[2].num, 2);
        EXPECT_EQ(int64_t{minfo[3].pos}, 0);
    };

    std::filesystem::remove("quill.sup");
    EXPECT_EQ(FillList(hListBox, hMemInfo, minfo, &items), -1);
    EXPECT_EQ(Lines(), before);
    unchanged();

    Write("quill.sup", "");
    EXPECT_EQ(FillList(hListBox, hMemInfo, minfo, &items), -1);
    EXPECT_TRUE(Lines().empty());
    unchanged();

    ASSERT_EQ(Scan(Msg("a") + Msg("b")), 2);
    Write("quill.sup", "MAILFILE:\nSORT: 1\n");
    EXPECT_EQ(FillList(hListBox, hMemInfo, minfo, &items), -1);
    EXPECT_STREQ(mailfile, "mbox");
    unchanged();

    Write("quill.sup", "MAILFILE: other OUTPATH: o\n");
    EXPECT_EQ(FillList(hListBox, hMemInfo, minfo, &items), -1);
    EXPECT_STREQ(mailfile, "other");
    EXPECT_EQ(Sort, 0);
    unchanged();

    Write("quill.sup", "MAILFILE: nothere OUTPATH: o\nFOLDER PATH: f\nSORT: 1\n");
    EXPECT_EQ(FillList(hListBox, hMemInfo, minfo, &items), -2);
    EXPECT_STREQ(mailfile, "nothere");
    EXPECT_EQ(Sort, 1);
    EXPECT_TRUE(Lines().empty());
    unchanged();

    // A directory is no mail file.
    std::filesystem::create_directory("adir");
    Write("quill.sup", "MAILFILE: adir OUTPATH: o\nSORT: 1\n");
    EXPECT_EQ(FillList(hListBox, hMemInfo, minfo, &items), -2);
    unchanged();
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(Scanner, HugeLinesAndOddBytes) {
    const std::string body = std::string(100000, 'z') + "\n" + std::string(5000, '\r') + "\n" +
                             std::string(3000, '\0') + "\n";
    const std::string mbox = Msg("a", "", body) + Msg("b");
    ASSERT_EQ(Scan(mbox), 2);
    ASSERT_EQ(Scan(CrLf(mbox)), 2);
    std::string bin;
    // The products stay below 1.6 billion and so fit an int. As 251 is prime, each run of 251
    // bytes goes through all values from 0 to 250, the Ctrl-Z included.
    for (int i = 0; i < 200000; ++i) bin += static_cast<char>((i * 7919) % 251);
    // The Ctrl-Z among the bytes can end the file before the message is reached, so the test asks
    // only that the scan does not fail.
    EXPECT_GE(Scan(bin + "\n" + Msg("a")), 0);
}

// An empty line that begins on the last byte of a 64-byte block of the
// stream's search, past the bytes it has checked for a Ctrl-Z: with a Ctrl-Z
// after it, the message after the Ctrl-Z is not listed (and the stream does
// not read past its buffer); without one, both messages are listed. Each is
// scanned with the 32-byte and the 16-byte searches.
// Its own suite: the host programs, which the mailboxes of the Scanner
// tests are also given to, know nothing of Ctrl-Z.
using ScannerSearch = Scanner;

TEST_F(ScannerSearch, EmptyLineAtTheEndOfASearchBlock) {
    struct Case {
        char after;
        std::vector<std::string> senders;
    };
    // Turns the wide searches on again when the test ends, also when the ASSERT below leaves it
    // early, so that later tests do not run with the setting of the last round.
    struct WideAfter {
        ~WideAfter() { crt::UseWideSearchesForTests(true); }
    } restore;
    // The second case is the control: the same layout with a plain letter, where both messages
    // must be found.
    for (const Case &c : {Case{'\x1a', {"a@b"}}, Case{'z', {"a@b", "c@d"}}}) {
        std::string mbox = "From a@b" + kDate + "\nDate: Mon, 3 Jan 1994\n\nx\n";
        for (int i = 0; i < 5; ++i) mbox += std::string(63, 'l') + "\n";
        mbox += std::string("\n") + c.after + "\n\nFrom c@d" + kDate + "\nDate:\n";
        // The empty line has to begin at offset 379: 59 bytes of message, then five lines of 64. A
        // change to the header text would move it and the test would pass without testing
        // anything, so the total size is checked.
        ASSERT_EQ(mbox.size(), 423u);
        for (bool wide : {true, false}) {
            // Shown as a number, since a Ctrl-Z can't be printed.
            SCOPED_TRACE(testing::Message() << "after the empty line " << int{c.after} << ", "
                                            << (wide ? "wide" : "16-byte") << " searches");
            crt::UseWideSearchesForTests(wide);
            Scan(mbox);
            EXPECT_EQ(Senders(), c.senders);
        }
    }
}

}  // namespace

namespace {

using Large = mailtest::MailboxTest;

// A sparse file of 4 GiB and more: one message at the top, one past 2 GB
// and one past 4 GiB, each after a hole of zero bytes. Every message is
// listed at its 64-bit offset, and the reader shows the last one.
TEST_F(Large, MessagesPast2GbAnd4GibAreListed) {
    const long twoGb = 0x80000000L + 100, fourGib = 0x100000000L + 100;
    Write("mbox", "From a" + kDate + "\nSubject: a\n\nx\n");
    auto append = [](long at, const std::string &who) {
        ASSERT_EQ(truncate("mbox", at), 0);
        std::ofstream out("mbox", std::ios::binary | std::ios::app);
        out << "\n\nFrom " << who << kDate << "\nDate: " << who << "\n\n" << who << " text\n";
    };
    append(twoGb, "b");
    append(fourGib, "c");
    Setup("mbox");
    ASSERT_EQ(FillList(hListBox, hMemInfo, minfo, &items), 3);
    EXPECT_EQ(MaxItems, 4);
    EXPECT_EQ(msgmeta[2].fromOffset, twoGb + 2);
    EXPECT_EQ(msgmeta[3].fromOffset, fourGib + 2);
    const long cDate = fourGib + 2 + static_cast<long>(msgmeta[3].FromLine().size()) + 1;
    EXPECT_EQ(int64_t{minfo[3].pos}, cDate - 1);
    EXPECT_EQ(msgmeta[4].fromOffset, static_cast<long>(std::filesystem::file_size("mbox")));
    EXPECT_EQ(Lines().front().substr(0, 8), "   3   c");
    EXPECT_TRUE(boxes_.empty());
    RawView = 1;
    display_mail(3);
    EXPECT_EQ(readerText, "\r\nDate: c\r\n\r\nc text\r\n");
    RawView = 0;
}

}  // namespace

namespace {

using Corpus = mailtest::MailboxTest;

// Every mailbox of the shared corpus: each message's "From " line where the
// index says, its text after it, offsets rising, nothing past the file.
TEST_F(Corpus, IndexIsConsistentForEveryMailbox) {
    const char *env = std::getenv("PENSTAND_SHARED_DIR");
    std::filesystem::path corpus =
        std::filesystem::path(env ? env : PENSTAND_SHARED_DIR) / "corpus";
    PENSTAND_NEED_CORPUS(corpus);
    int files = 0;
    for (const auto &e : std::filesystem::recursive_directory_iterator(corpus)) {
        if (!e.is_regular_file() || e.path().extension() == ".md") continue;
        SCOPED_TRACE(e.path().string());
        ++files;
        const std::string bytes = Read(e.path().string());
        int n = Scan(bytes);
        ASSERT_GE(n, 0);
        long size = static_cast<long>(bytes.size());
        for (int i = 1; i <= n; ++i) {
            long from = msgmeta[i].fromOffset;
            ASSERT_EQ(bytes.compare(static_cast<size_t>(from), 5, "From "), 0) << i;
            EXPECT_EQ(bytes.compare(static_cast<size_t>(from), msgmeta[i].FromLine().size(),
                                    msgmeta[i].FromLine()),
                      0);
            int64_t pos = minfo[i].pos;
            EXPECT_GT(pos, from);
            EXPECT_LE(pos, msgmeta[i + 1].fromOffset);
            EXPECT_LT(from, msgmeta[i + 1].fromOffset);
        }
        EXPECT_LE(msgmeta[n + 1].fromOffset, size);
    }
    EXPECT_GT(files, 40);
}

}  // namespace
