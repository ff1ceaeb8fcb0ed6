// The reader's raw text: from the message's "Date:" line to where the next
// message begins, with CR LF line ends; and its decoded view.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <random>
#include <string>

#include "config/config.h"
#include "fixture.h"
#include "mailbox/mailcheck.h"
#include "mailbox/message.h"
#include "state/ids.h"
#include "win/crt.h"

namespace {

using mailtest::MailboxTest;
using ReaderText = MailboxTest;

const std::string kDate = " Mon Jan  3 10:00:00 1994";

TEST_F(ReaderText, FromTheDateLineToTheNextMessage) {
    const std::string longLine(250, 'q');
    const std::string a = "From a" + kDate + "\nSubject: a\nDate: d1\n\nbody\n\nFrom me, a line\n" +
                          longLine + "\nlast line\n";
    const std::string b = "From b" + kDate + "\nSubject: b\n\nno date\n";
    const std::string mbox = "\n" + a + "\n" + b;
    ASSERT_EQ(Scan(mbox), 2);
    RawView = 1;
    display_mail(1);
    EXPECT_EQ(readerText, "\r\nDate: d1\r\n\r\nbody\r\n\r\nFrom me, a line\r\n" + longLine +
                              "\r\nlast line\r\n\r\n");
    // No "Date:": from the line after the "From " line to the end of the file.
    display_mail(2);
    EXPECT_EQ(readerText, "Subject: b\r\n\r\nno date\r\n");

    // Not a listed message: an empty text.
    display_mail(0);
    EXPECT_EQ(readerText, "");
    display_mail(3);
    EXPECT_EQ(readerText, "");

    // The mail file gone: the previous text stays.
    display_mail(2);
    std::filesystem::remove("mbox");
    display_mail(1);
    EXPECT_EQ(readerText, "Subject: b\r\n\r\nno date\r\n");
    EXPECT_TRUE(boxes_.empty());
}

// A message of 40 MB: the reader holds its first 32 MB and then a line that
// says how many bytes of the file are left out; a reply takes the same
// first part of the body and says the same. The message after it is whole.
TEST_F(ReaderText, AHugeMessageIsShownByItsFirst32Mb) {
    const std::string head = "From a" + kDate + "\nDate: d\nSubject: big\n\n";
    std::string body;
    while (body.size() < (size_t{40} << 20)) body += std::string(63, 'x') + "\n";
    const std::string next = "From b" + kDate + "\nDate: e\n\nsmall\n";
    const std::string mbox = head + body + "\n" + next;
    ASSERT_EQ(Scan(mbox), 2);
    const long p1 = minfo[1].pos, p2 = msgmeta[2].fromOffset;

    // The raw view.
    RawView = 1;
    display_mail(1);
    std::string text(readerText);
    const size_t cut = text.rfind("[The rest");
    ASSERT_NE(cut, std::string::npos);
    EXPECT_LE(cut, kShownTextMax);
    EXPECT_GT(cut, kShownTextMax - 200);
    // Every LF of the file became CR LF: the raw bytes shown are the text's
    // bytes less its CRs.
    const std::string shown = text.substr(0, cut);
    const long raw = static_cast<long>(shown.size() - std::count(shown.begin(), shown.end(), '\r'));
    std::string want = mbox.substr(static_cast<size_t>(p1), static_cast<size_t>(raw));
    std::string crlf;
    for (char c : want) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(shown, crlf);
    EXPECT_EQ(text.substr(cut), NotShownNote(p2 - p1 - raw));

    display_mail(2);
    EXPECT_EQ(readerText, "\r\nDate: e\r\n\r\nsmall\r\n");

    MessageParts parts;
    ASSERT_TRUE(ReadMessageParts(1, parts));
    EXPECT_EQ(parts.subject, "big");
    EXPECT_LE(parts.body.size(), kShownTextMax);
    EXPECT_GT(parts.body.size(), kShownTextMax - 200);
    // The body's lines are the file's, CR LF for LF; a line cut short is
    // ended with a CR LF of its own.
    ASSERT_GE(parts.body.size(), 2u);
    std::string taken = parts.body.substr(0, parts.body.size() - 2);
    const size_t lastLine = taken.size() - (taken.rfind('\n') + 1);
    if (lastLine == 63) taken += "\r\n";
    const size_t rawBody =
        taken.size() - static_cast<size_t>(std::count(taken.begin(), taken.end(), '\r'));
    std::string wantBody;
    for (char c : body.substr(0, rawBody))
        wantBody += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(taken, wantBody);
    EXPECT_EQ(parts.notShown,
              static_cast<long long>(p2) - static_cast<long long>(head.size() + rawBody));

    MessageParts small;
    ASSERT_TRUE(ReadMessageParts(2, small));
    EXPECT_EQ(small.body, "small\r\n");
    EXPECT_EQ(small.notShown, 0);

    // The decoded view, and the text Forward and the replies take, are made
    // from the message's first 32 MB and end with the same kind of note.
    RawView = 0;
    const long notRead = p2 - msgmeta[1].fromOffset - static_cast<long>(kShownTextMax);
    const std::string note = NotShownNote(notRead);
    display_mail(1);
    std::string decoded(readerText);
    ASSERT_GT(decoded.size(), note.size());
    EXPECT_LE(decoded.size(), kShownTextMax + note.size());
    EXPECT_EQ(decoded.substr(decoded.size() - note.size()), note);
    EXPECT_NE(decoded.find("\r\n" + std::string(63, 'x') + "\r\n"), std::string::npos);
    for (bool firstText : {false, true}) {
        std::string taken;
        ASSERT_TRUE(DecodedTextOf(1, firstText, taken));
        EXPECT_LE(taken.size(), kShownTextMax + note.size());
        EXPECT_EQ(taken.substr(taken.size() - note.size()), note);
    }
    display_mail(2);
    EXPECT_EQ(readerText.find("[The rest"), std::string::npos);
}

// The raw view is what a text-mode stream reads from the message's first
// shown line to the next message (CR LF as one line feed, a lone CR or LF as
// it stands, the file ending at a Ctrl-Z), each line feed written as CR LF:
// for line ends of every kind, where the file is read in chunks of 256 KB
// and lines run over them, and for a line longer than a chunk.
TEST_F(ReaderText, RawTextIsTheTextModeStreamsReading) {
    std::mt19937 rng(18);
    const std::string pieces[] = {"x", "yy ", "\r", "\n", "\r\n", "\r\r\n", std::string(1, '\0')};
    std::string mixed;
    while (mixed.size() < 700000) mixed += pieces[rng() % std::size(pieces)];
    const std::string longLine = "short\n" + std::string(300000, 'L') + "\r\nafter\n";
    const std::string withCtrlZ = "before\r\nstop\x1A after the end\n";
    const std::string mbox = "From a" + kDate + "\nDate: d\n\n" + mixed + "\n\nFrom b" + kDate +
                             "\nDate: e\n\n" + longLine + "\nFrom c" + kDate + "\nDate: f\n\n" +
                             withCtrlZ;
    ASSERT_EQ(Scan(mbox), 3);
    RawView = 1;
    for (DWORD n = 1; n <= 3; ++n) {
        SCOPED_TRACE("message " + std::to_string(n));
        const long p1 = minfo[n].pos, p2 = msgmeta[n + 1].fromOffset;
        crt::FILE *fp = crt::fopen("mbox", "r");
        ASSERT_NE(fp, nullptr);
        crt::fseek(fp, p1, crt::kSeekSet);
        std::string want;
        for (int c; crt::ftell(fp) < p2 && (c = crt::fgetc(fp)) != crt::kEOF;)
            want += c == '\n' ? std::string("\r\n") : std::string(1, static_cast<char>(c));
        crt::fclose(fp);
        display_mail(n);
        ASSERT_EQ(readerText.size(), want.size());
        EXPECT_TRUE(readerText == want);
    }
    EXPECT_EQ(readerText, "\r\nDate: f\r\n\r\nbefore\r\nstop");
}

TEST_F(ReaderText, CrLfFileAndManyShortLines) {
    std::string body;
    for (int i = 0; i < 3000; ++i) body += "\r\n";
    const std::string mbox =
        "From a" + kDate + "\r\nDate: d\r\n\r\n" + body + "From b" + kDate + "\r\nDate: e\r\n\r\nx";
    ASSERT_EQ(Scan(mbox), 2);
    RawView = 1;
    display_mail(1);
    EXPECT_EQ(readerText, "Date: d\r\n\r\n" + body);
    display_mail(2);
    EXPECT_EQ(readerText, "Date: e\r\n\r\nx");
}

}  // namespace

namespace {

// The decoded view is the default; the view button switches to the raw text
// and back, says which one shows and keeps the choice for the next message.
TEST_F(ReaderText, DecodedByDefaultRawOneClickAway) {
    const std::string a = "From a" + kDate +
                          "\nFrom: =?utf-8?q?Ren=C3=A9e?= <r@example.org>\nSubject: a\nDate: d1\n"
                          "Content-Transfer-Encoding: quoted-printable\n\nit=E2=80=99s=\n one\n\n";
    const std::string b = "From b" + kDate + "\nDate: d2\n\nplain\n";
    ASSERT_EQ(Scan(a + b), 2);
    // (A file with bare line feeds: the raw text begins with an empty line.)
    display_mail(1);
    EXPECT_EQ(readerText,
              "From: Ren\u00E9e <r@example.org>\r\nDate: d1\r\nSubject: a\r\n\r\nit\u2019s "
              "one\r\n");
    display_mail(0);
    EXPECT_EQ(readerText, "");

    create_open_readwin(&Rwndclass);
    char text[64];
    auto shown = [&] {
        GetWindowText(hRdEdit, text, sizeof text);
        return std::string(text);
    };
    GetWindowText(hRdShown, text, sizeof text);
    EXPECT_STREQ(text, "Decoded view");
    Mpos = 2;
    display_mail(Mpos);
    SendMessage(hRd, WM_COMMAND, IDC_READER_VIEW, 0);
    EXPECT_EQ(RawView, 1);
    GetWindowText(hRdShown, text, sizeof text);
    EXPECT_STREQ(text, "Raw text");
    GetWindowText(hRdView, text, sizeof text);
    EXPECT_STREQ(text, "&Decoded");
    EXPECT_EQ(shown(), "\r\nDate: d2\r\n\r\nplain\r\n");
    display_mail(1);
    EXPECT_EQ(readerText.substr(0, 12), "\r\nDate: d1\r\n");
    SendMessage(hRd, WM_COMMAND, IDC_READER_VIEW, 0);  // back to the decoded view
    EXPECT_EQ(shown(), "Date: d2\r\n\r\nplain\r\n");

    // The mail file gone: the text shown stays.
    std::filesystem::remove("mbox");
    for (DWORD n : {1, 0}) {
        display_mail(n);
        ShowReaderText();
        EXPECT_EQ(shown(), "Date: d2\r\n\r\nplain\r\n");
    }
    Mpos = 0xFFFFFFFFu;
    EXPECT_TRUE(boxes_.empty());
}

}  // namespace

namespace {

using ReaderWindow = mailtest::MailboxTest;

TEST_F(ReaderWindow, BuiltAnewAtTheLayoutAndClosedByQuit) {
    RD_left = 30, RD_top = 40, RD_right = 300, RD_bottom = 200;
    RE_left = 2, RE_top = 30, RE_right = 250, RE_bottom = 120;
    create_open_readwin(&Rwndclass);
    ASSERT_EQ(IsRead, 1);
    HWND first = hRd;
    char text[40];
    GetClassName(hRd, text, sizeof text);
    EXPECT_STREQ(text, "Read_Mail");
    GetWindowText(hRd, text, sizeof text);
    EXPECT_STREQ(text, "Reading Mail");
    EXPECT_EQ(GetWindow(hRd, GW_OWNER), hWnd);
    RECT r;
    GetWindowRect(hRd, &r);
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.top, 40);
    EXPECT_EQ(r.right - r.left, 300);
    EXPECT_EQ(r.bottom - r.top, 200);
    EXPECT_EQ(GetDlgCtrlID(hRdEdit), IDC_READER_TEXT);
    EXPECT_EQ(GetDlgCtrlID(hRdQuit), IDC_READER_QUIT);
    GetWindowText(hRdQuit, text, sizeof text);
    EXPECT_STREQ(text, "Quit");
    EXPECT_EQ(Rwndclass.style, CS_HREDRAW | CS_VREDRAW | CS_PARENTDC);

    // A second call closes the first window and builds a new one (which
    // may reuse the freed handle).
    SetWindowText(first, "moved by the user");
    create_open_readwin(&Rwndclass);
    EXPECT_EQ(IsRead, 1);
    int readers = 0;
    for (HWND w = GetTopWindow(0); w; w = GetWindow(w, GW_HWNDNEXT)) {
        GetClassName(w, text, sizeof text);
        readers += std::string(text) == "Read_Mail";
    }
    EXPECT_EQ(readers, 1);
    GetWindowText(hRd, text, sizeof text);
    EXPECT_STREQ(text, "Reading Mail");

    // The edit control's notifications do nothing; Quit closes the window.
    SendMessage(hRd, WM_COMMAND, IDC_READER_TEXT, 0);
    EXPECT_TRUE(IsWindow(hRd));
    SendMessage(hRd, WM_COMMAND, IDC_READER_QUIT, 0);
    EXPECT_EQ(IsRead, 0);
    EXPECT_FALSE(IsWindow(hRd));
    EXPECT_TRUE(RegisterClass(&Rwndclass));
}

// Every line of the text is quoted once: no line is added after a final
// CR LF, a last line without one gains it, and a bare LF stays inside its line.
TEST(QuotedForReply, QuotesEachLineOnce) {
    const struct {
        const char *text, *quoted;
    } cases[] = {
        {"", ""},
        {"\r\n", "> \r\n"},
        {"a\r\nb\r\n", "> a\r\n> b\r\n"},
        {"a\r\n\r\nb", "> a\r\n> \r\n> b\r\n"},
        {"a\nb\r\n", "> a\nb\r\n"},
    };
    for (const auto &c : cases) EXPECT_EQ(QuotedForReply(c.text), c.quoted) << c.text;
}

// Whether the mail file still holds what the scan read, once it was
// written to since: each rewrite is given a later time, as a clock would.
TEST_F(MailboxTest, ARewriteOfTheSameSizeIsNoticed) {
    const std::string mbox =
        "From a@x.org Mon Jan  3 10:00:00 1994\nDate: one\n\nfirst\n\n"
        "From b@x.org Tue Jan  4 10:00:00 1994\nDate: two\n\nsecond\n";
    struct Case {
        const char *what;
        std::string now;
        bool changed;
    };
    const Case cases[] = {
        {"only its time", mbox, false},
        {"mail added", mbox + "\nFrom c@x.org Wed Jan  5 10:00:00 1994\nDate: 3\n\nthird\n", false},
        {"a body rewritten, every size kept",
         std::string(mbox).replace(mbox.find("second"), 6, "SECOND"), true},
        {"a header rewritten", std::string(mbox).replace(mbox.find("one"), 3, "uno"), true},
        {"another file of the same bytes put in its place", mbox, false},
        {"another file of other bytes", std::string(mbox).replace(mbox.find("first"), 5, "FIRST"),
         true},
    };
    int later = 0;
    for (const Case &c : cases) {
        ASSERT_GT(Scan(mbox), 0);
        NoteMailFileScanned();
        EXPECT_FALSE(MailFileChanged(2)) << c.what;
        // The last two cases are written beside it and renamed over it.
        const bool replaced = std::string(c.what).starts_with("another file");
        Write(replaced ? "mbox.new" : "mbox", c.now);
        if (replaced) {
            ASSERT_EQ(std::rename("mbox.new", "mbox"), 0);
        }
        timespec times[2] = {{0, UTIME_OMIT}, {1000000 + ++later, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, "mbox", times, 0), 0);
        EXPECT_EQ(MailFileChanged(2), c.changed) << c.what;
        EXPECT_EQ(MailFileChanged(1), c.changed) << c.what;
    }
}

}  // namespace
