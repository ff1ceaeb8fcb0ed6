// Mail decoded for reading: header texts, the list line's text, and the
// decoded view of whole messages, each as a table of small fixtures.
#include "mailbox/mimetext.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "support/corpus.h"
#include "win/text.h"

namespace {

// CR LF as the view writes it, LF as the fixtures are written.
std::string Lf(std::string s) {
    // Drops a CR only where an LF follows, so a stray CR in a view survives and makes the
    // comparison fail: "a\r\n\rb" becomes "a\n\rb". The bound on i + 1 keeps a CR at the very end
    // from reading past the string.
    std::string out;
    for (size_t i = 0; i < s.size(); ++i)
        if (!(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')) out.push_back(s[i]);
    return out;
}

// One row of the tables below; `what` is printed when a row fails. Both texts are std::string so
// that rows can be put together from kHead and literals, but a literal is taken only up to its
// first NUL.
struct Case {
    const char *what;
    std::string in;
    std::string want;
};

// Where a blank comes from matters here. White space between two adjacent encoded words vanishes
// ("ab"), while between an encoded word and plain text it stays. In "one two" the blank is the
// underscore of the first word, not the fold after it. Elsewhere a fold and the blanks that follow
// it become one space.
TEST(HeaderText, EncodedWordsAndFolding) {
    const std::vector<Case> cases = {
        {"plain", "  Hello there ", "Hello there"},
        {"Q form, UTF-8", "=?utf-8?q?it=E2=80=99s_here?=", "it\u2019s here"},
        {"B form, UTF-8", "=?UTF-8?B?w6l0w6k=?=", "\u00E9t\u00E9"},
        {"Q form, Latin-1", "=?iso-8859-1?Q?Caf=E9?= au lait", "Caf\u00E9 au lait"},
        {"B form, KOI8-R", "=?koi8-r?B?8NLJ18XU?=", "\u041F\u0440\u0438\u0432\u0435\u0442"},
        {"two words joined", "=?utf-8?q?a?= =?utf-8?q?b?=", "ab"},
        {"folded", "a long\r\n  subject\n\tline", "a long subject line"},
        {"folded between encoded words", "=?utf-8?q?one_?=\n =?utf-8?q?two?=", "one two"},
        {"raw Latin-1 byte", "caf\xE9", "caf\u00E9"},
        {"not an encoded word", "=?broken", "=?broken"},
    };
    // EXPECT rather than ASSERT, so a failing row does not hide the rows after it.
    for (const auto &c : cases) EXPECT_EQ(mimetext::HeaderText(c.in), c.want) << c.what;
}

// The sender is the display name if there is one, else the comment in parentheses, else the bare
// address; in a list of addresses the first one counts. An encoded word is decoded even inside
// quotes, and in the control byte rows a CR turns into a space while ESC and BEL disappear.
TEST(HeaderText, SenderAndDate) {
    const std::vector<Case> senders = {
        {"name and address", "Ann Smith <ann@example.org>", "Ann Smith"},
        {"quoted name", "\"Smith, Ann\" <ann@example.org>", "Smith, Ann"},
        {"address only", "ann@example.org", "ann@example.org"},
        {"angle address only", "<ann@example.org>", "ann@example.org"},
        {"name in a comment", "ann@example.org (Ann Smith)", "Ann Smith"},
        {"encoded name", "=?utf-8?q?Ren=C3=A9e?= <r@example.org>", "Ren\u00E9e"},
        {"encoded quoted name", "\"=?utf-8?b?w4VzYQ==?=\" <a@example.org>", "\u00C5sa"},
        {"folded", "Ann\n Smith <ann@example.org>", "Ann Smith"},
        {"two addresses", "Ann <a@example.org>, Bob <b@example.org>", "Ann"},
        {"empty", "", ""},
        // Control bytes go as in a subject, on every path.
        {"control bytes in an address", "a\r\x1B[2Jb@example.org", "a [2Jb@example.org"},
        {"control bytes in a name", "A\x1B[2J\x07nn <a@example.org>", "A[2Jnn"},
        {"control bytes in a comment", "a@example.org (A\x1Bnn)", "Ann"},
    };
    for (const auto &c : senders) EXPECT_EQ(mimetext::SenderName(c.in), c.want) << c.what;
    // The day is the one written in the header, not converted to UTC: 21 Dec 23:59:59 at -0800 is
    // already the 22nd in UTC, yet 2026-12-21 is wanted. Input that gives no real day, such as
    // month 13, yields an empty string.
    const std::vector<Case> dates = {
        {"usual", "Mon, 3 Jan 1994 10:00:00 +0000", "1994-01-03"},
        {"no day name", "21 Dec 2026 23:59:59 -0800", "2026-12-21"},
        {"odd form the library reads", "Tue Jan  4 11:00:00 1994", "1994-01-04"},
        {"the day alone", "1994-01-03", "1994-01-03"},
        {"not a day", "1994-13-03", ""},
        {"not a date", "yesterday", ""},
        {"empty", "", ""},
    };
    for (const auto &c : dates) EXPECT_EQ(mimetext::ShortDate(c.in), c.want) << c.what;
    // The quick form: the common forms only, each as ShortDate gives it.
    for (const auto &c : dates) {
        // Exactly the ten characters of YYYY-MM-DD with no room for a terminating NUL, so it must
        // be read with an explicit length, as below, and not as a C string.
        char day[10];
        const bool quick = mimetext::QuickShortDate(c.in, day);
        // The quick form has to accept each row that has a date except the one named here. The row
        // is picked out by its label, so rewording that label in the table changes what this
        // expects.
        EXPECT_EQ(quick, !c.want.empty() && c.what != std::string("odd form the library reads"))
            << c.what;
        // The buffer is looked at only after a true result; nothing is expected of its contents
        // otherwise.
        if (quick) {
            EXPECT_EQ(std::string(day, sizeof day), c.want) << c.what;
        }
    }
}

// The fixed part takes 32 columns: 20 for the sender, a space, 10 for the date and a space. The
// subject gets what is left of the width passed in, 40 columns of 72.
TEST(ListText, ColumnsAndCutting) {
    // Sender in 20 columns, date, subject; the whole within the columns.
    EXPECT_EQ(mimetext::ListText("Ann <a@example.org>", "Mon, 3 Jan 1994 10:00:00", "Hello", 72),
              "Ann                  1994-01-03 Hello");
    // The name is longer than its column and is cut after 20 characters, at "Bartholomew
    // Fitzgera". The twelve spaces wanted after it are the separator, the ten columns of the empty
    // date and the second separator.
    std::string longName = "Bartholomew Fitzgerald-Smythe <b@example.org>";
    std::string line = mimetext::ListText(longName, "", std::string(100, 's'), 72);
    EXPECT_EQ(line.substr(0, 32), "Bartholomew Fitzgera            ");
    // The 100 letters of the subject are cut to the 40 columns left, so the line fills the width
    // exactly.
    EXPECT_EQ(mimetext::Columns(line), 72u);
    // Wide characters count two columns and are never cut in half.
    std::string wide = mimetext::ListText("=?utf-8?b?5bGx55Sw5aSq6YOO?= <y@example.jp>", "",
                                          "=?utf-8?b?5pel5pys6Kqe44Gu5Lu25ZCN?=", 40);
    // substr counts bytes, not columns: four characters of three UTF-8 bytes each make 12 bytes,
    // though they take up 8 columns on the screen.
    EXPECT_EQ(wide.substr(0, 12), "\u5C71\u7530\u592A\u90CE");
    // An upper bound, not an exact width: when only one column is left, a wide character has to be
    // left out whole and the line ends a column short.
    EXPECT_LE(mimetext::Columns(wide), 40u);
    // Makes sure the cut leaves the start of the subject in place; the bound above would also hold
    // for a line with no subject at all.
    EXPECT_NE(wide.find("\u65E5\u672C"), std::string::npos);
    // No From: value: the sender column stays, empty.
    EXPECT_EQ(mimetext::ListText("", "", "x", 72), std::string(32, ' ') + "x");
}

// A raw Latin-1 name (no encoded word) is shown through the library's
// fallback charsets, on the quick path that needs no parse; as the first
// thing a process decodes too (run alone, this test is that).
TEST(ListText, RawLatin1SenderFirst) {
    // The single byte FC is not valid UTF-8 by itself. Read as Latin-1 it is U+00FC, which comes
    // out as the two bytes C3 BC.
    EXPECT_EQ(mimetext::SenderName("J\xFCrgen <j@example.org>"), "J\u00FCrgen");
}

// Ends after the Date: line without the blank line that closes a header block, so a fixture can
// add headers and must then supply the blank line itself. The values need no decoding, which lets
// the same text open both the input and the wanted view.
const char kHead[] = "From: Ann <ann@example.org>\nTo: bob@example.org\nDate: Mon, 3 Jan 1994\n";

// The wanted views show the layout rules: MIME headers are left out, shown parts are separated by
// one blank line, and attachments become one line each after the text. Text outside the parts,
// such as a preamble, is not shown.
TEST(DecodedView, Bodies) {
    // Attachment sizes are decoded bytes: 12 base64 characters without padding give 9, and "notes"
    // gives 5 because the line end before a boundary belongs to the boundary. In the flowed rows
    // one leading space is unstuffed, so two become one, and the signature line "-- " is not
    // joined to the next although it ends in a space.
    const std::vector<Case> cases = {
        {"header block decoded, other headers left out",
         "Received: x\nFrom: =?utf-8?q?Ren=C3=A9e?= <r@example.org>\nTo: b@example.org\n"
         "Cc: c@example.org\nDate: Mon, 3 Jan 1994\nSubject: =?utf-8?q?caf=C3=A9?=\n"
         " and more\nX-Other: y\n\nbody\n",
         "From: Ren\u00E9e <r@example.org>\nTo: b@example.org\nCc: c@example.org\n"
         "Date: Mon, 3 Jan 1994\nSubject: caf\u00E9 and more\n\nbody\n"},
        {"quoted-printable with soft breaks",
         std::string(kHead) + "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: "
                              "quoted-printable\n\nit=E2=80=99s a long=\n line=3D\n",
         std::string(kHead) + "\nit\u2019s a long line=\n"},
        {"base64 text in Latin-1",
         std::string(kHead) +
             "Content-Type: text/plain; charset=iso-8859-1\nContent-Transfer-Encoding: "
             "base64\n\nQ2Fm6SBub2lyCmV0IGFwcuhzCg==\n",
         std::string(kHead) + "\nCaf\u00E9 noir\net apr\u00E8s\n"},
        {"unknown charset: each byte as the screen shows it, said once",
         std::string(kHead) +
             "Content-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: text/plain; "
             "charset=x-nonesuch\n\none \xE9\n--b\nContent-Type: text/plain; charset=x-nonesuch\n\n"
             "two\n--b--\n",
         std::string(kHead) +
             "\n[Shown as it is, byte for byte: the charset \"x-nonesuch\" is not known]\n\n"
             "one \u00E9\n\ntwo\n"},
        {"no charset and no MIME at all, Latin-1 bytes", std::string(kHead) + "\nna\xEFve\n",
         std::string(kHead) + "\nna\u00EFve\n"},
        {"format=flowed joined, quotes and signature kept apart",
         std::string(kHead) +
             "Content-Type: text/plain; format=flowed\n\nThis is \none paragraph.\n> quoted \n> "
             "too\n\n  stuffed\n-- \nsig\n",
         std::string(kHead) + "\nThis is one paragraph.\n> quoted too\n\n stuffed\n-- \nsig\n"},
        {"format=flowed with DelSp",
         std::string(kHead) + "Content-Type: text/plain; format=flowed; delsp=yes\n\nab \ncd\n",
         std::string(kHead) + "\nabcd\n"},
        {"multipart/alternative shows the plain text only",
         std::string(kHead) +
             "MIME-Version: 1.0\nContent-Type: multipart/alternative; boundary=\"zz\"\n\n"
             "preamble\n--zz\nContent-Type: text/html\n\n<p>html</p>\n--zz\nContent-Type: "
             "text/plain\n\nplain\n--zz--\n",
         std::string(kHead) + "\nplain\n"},
        {"HTML only, as text",
         std::string(kHead) +
             "Content-Type: text/html; charset=utf-8\n\n<html><head><style>p{x}</style>"
             "<title>T</title></head><body><p>Fish &amp; chips&nbsp;&#8212; <b>now</b></p>"
             "<p>two<br>lines</p><!-- gone --><ul><li>one</li><li>two</li></ul>"
             "<script>alert(1)</script>&bogus; &#x41;</body></html>\n",
         std::string(kHead) +
             "\nT\n\nFish & chips \u2014 now\n\ntwo\nlines\n\n- one\n- two\n&bogus; A\n"},
        {"text then attachments, one line each",
         std::string(kHead) +
             "Content-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: text/plain\n\n"
             "see attached\n--b\nContent-Type: application/pdf; name=\"r.pdf\"\n"
             "Content-Disposition: attachment; filename=\"=?utf-8?q?r=C3=A9sum=C3=A9.pdf?=\"\n"
             "Content-Transfer-Encoding: base64\n\nJVBERi0xLjQK\n--b\nContent-Type: text/plain\n"
             "Content-Disposition: attachment\n\nnotes\n--b--\n",
         std::string(kHead) +
             "\nsee attached\n\n[Attachment: r\u00E9sum\u00E9.pdf, application/pdf, 9 bytes]\n"
             "[Attachment: (no name), text/plain, 5 bytes]\n"},
        {"a forwarded message inside",
         std::string(kHead) +
             "Content-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: text/plain\n\n"
             "fyi\n--b\nContent-Type: message/rfc822\n\nFrom: c@example.org\nSubject: "
             "inner\n\ninner body\n--b--\n",
         std::string(kHead) +
             "\nfyi\n\n[Attached message]\nFrom: c@example.org\nSubject: inner\n\ninner body\n"},
        {"broken structure: no closing boundary, a part without headers",
         std::string(kHead) +
             "Content-Type: multipart/mixed; boundary=b\n\n--b\n\nfirst\n--b\nContent-Type: "
             "text/plain\n\nsecond, never closed\n",
         std::string(kHead) + "\nfirst\n\nsecond, never closed\n"},
        {"multipart without a boundary parameter",
         std::string(kHead) + "Content-Type: multipart/mixed\n\njust text\n",
         std::string(kHead) + "\n"},
    };
    for (const auto &c : cases) EXPECT_EQ(Lf(mimetext::DecodedView(c.in)), c.want) << c.what;
}

// A text part's lines are read a piece at a time (64 KB of its encoded
// bytes): every kind of line end, and line ends cut in two by a piece's end,
// give the same view in each transfer encoding: each LF (and a CR before it)
// one CR LF, a lone CR kept, and a last line without an end given one (a CR
// at its end dropped).
TEST(DecodedView, LineEndsOverReadPieces) {
    // A fixed seed, used without a distribution, gives the same text on each run, so a failure can
    // be repeated.
    std::mt19937 rng(6);
    // Pieces of one to three bytes make the line ends drift against the 64 KB limits, and
    // neighbours can combine, as "\r" then "\n". In "\r\r\n" only the second CR belongs to the
    // line end; the first must stay.
    const std::string pieces[] = {"a", "bc", "\r", "\n", "\r\n", "\r\r\n"};
    std::string text;
    while (text.size() < 300000) text += pieces[rng() % std::size(pieces)];
    // The text ends in a CR with no LF, the case of a last line without an end.
    text += "last\r";
    std::string want;
    for (char c : text) {
        if (c == '\n') {
            // Takes back a CR already copied, so that CR LF does not become CR CR LF. Only one is
            // removed: "a\r\r\n" keeps its first CR.
            if (!want.empty() && want.back() == '\r') want.pop_back();
            want += "\r\n";
        } else {
            want += c;
        }
    }
    // The CR that ends the text is dropped and a line end is added, so "last\r" is wanted as
    // "last\r\n", with a single CR.
    want.back() = '\r';
    want += '\n';
    const char *hex = "0123456789ABCDEF";
    std::string qp;
    for (size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        // Only lower-case letters stay as they are. CR and LF are written as =0D and =0A, so the
        // decoder meets them as data and not as line ends of the encoded body.
        qp += c >= 'a' && c <= 'z' ? std::string(1, static_cast<char>(c))
                                   : std::string{'=', hex[c >> 4], hex[c & 15]};
        // A soft break after every 25 bytes: at three characters each they take at most 75, and
        // the "=" makes 76, the longest line quoted-printable allows.
        if (i % 25 == 24) qp += "=\n";
    }
    const char *b64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string base64;
    // Three bytes are packed into 24 bits and written as four characters of 6 bits each, so "abc"
    // gives "YWJj". Where the text runs out in the last group, "=" stands for the missing bytes.
    for (size_t i = 0; i < text.size(); i += 3) {
        uint32_t v = static_cast<unsigned char>(text[i]) << 16;
        if (i + 1 < text.size()) v |= static_cast<unsigned char>(text[i + 1]) << 8;
        if (i + 2 < text.size()) v |= static_cast<unsigned char>(text[i + 2]);
        base64 += b64[v >> 18];
        base64 += b64[(v >> 12) & 63];
        base64 += i + 1 < text.size() ? b64[(v >> 6) & 63] : '=';
        base64 += i + 2 < text.size() ? b64[v & 63] : '=';
        // i moves in steps of three, so this is true after each 19th group, giving lines of 76
        // characters.
        if (i % 57 == 54) base64 += '\n';
    }
    // The same text in four wrappings, all held to the one `want`: the first two carry its mixed
    // line ends raw, the last two hide them in the encoding.
    const struct {
        const char *what, *headers;
        std::string body;
    } forms[] = {
        {"8bit", "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: 8bit\n",
         text},
        {"no MIME", "", text},
        {"quoted-printable", "Content-Transfer-Encoding: quoted-printable\n", qp},
        {"base64",
         "Content-Type: text/plain; charset=us-ascii\nContent-Transfer-Encoding: base64\n", base64},
    };
    const std::string head = "Subject: s\r\n\r\n";
    for (const auto &f : forms) {
        std::string view =
            mimetext::DecodedView("Subject: s\n" + std::string(f.headers) + "\n" + f.body);
        // ASSERT because the next line cuts the view at head.size(), and substr throws if the view
        // is shorter than that.
        ASSERT_EQ(view.compare(0, head.size(), head), 0) << f.what;
        // Compared inside EXPECT_TRUE so that a failure does not print two texts of some 300 KB.
        EXPECT_TRUE(view.substr(head.size()) == want) << f.what;
    }
}

// Text in a charset of two-byte characters, converted a piece at a time:
// characters cut in two by a piece's end come out whole.
TEST(DecodedView, ConvertedOverReadPieces) {
    // The growing number changes the length of the lines, so characters do not fall at one fixed
    // step against the read limits. In EUC-JP the text is still about 146 KB, more than two reads
    // of 64 KB.
    std::string utf8;
    for (int i = 0; utf8.size() < 200000; ++i)
        utf8 += "\u65E5\u672C\u8A9E\u306E\u30C6\u30AD\u30B9\u30C8 " + std::to_string(i) + "\n";
    iconv_t cd = iconv_open("EUC-JP", "UTF-8");
    // iconv_open reports failure as -1 cast to its handle type, not as null.
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    // More than enough room: the Japanese characters shrink from three bytes to two and ASCII
    // stays at one. iconv moves both pointers on and counts both sizes down, so what is left of
    // outLeft tells how much was written.
    std::string eucjp(utf8.size() * 2, '\0');
    char *in = utf8.data(), *out = eucjp.data();
    size_t inLeft = utf8.size(), outLeft = eucjp.size();
    ASSERT_NE(iconv(cd, &in, &inLeft, &out, &outLeft), static_cast<size_t>(-1));
    iconv_close(cd);
    eucjp.resize(eucjp.size() - outLeft);
    std::string want = "Subject: s\r\n\r\n";
    for (char c : utf8) want += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // Odd pieces of the text in each 64 KB read: the transfer encoding
    // shifts where they fall.
    for (const char *encoding : {"8bit", "quoted-printable"}) {
        std::string body = eucjp;
        // Only "=" and bytes from 80 up are escaped, each growing to three characters, which moves
        // the read limits to other places in the text. A line stays within 53 characters, so no
        // soft breaks are needed.
        if (std::string(encoding) == "quoted-printable") {
            body.clear();
            const char *hex = "0123456789ABCDEF";
            for (unsigned char c : eucjp)
                body += c == '\n'              ? std::string("\n")
                        : c < 0x80 && c != '=' ? std::string(1, static_cast<char>(c))
                                               : std::string{'=', hex[c >> 4], hex[c & 15]};
        }
        std::string view = mimetext::DecodedView(
            "Subject: s\nContent-Type: text/plain; charset=euc-jp\nContent-Transfer-Encoding: " +
            std::string(encoding) + "\n\n" + body);
        EXPECT_TRUE(view == want) << encoding;
    }
}

// Only the body text is wanted, without the header block. The search goes down into nested
// multiparts and stops at the first plain text, so "second" is absent; HTML is converted when it
// is all there is, and a message without text gives an empty string.
TEST(DecodedView, FirstTextPart) {
    const std::vector<Case> cases = {
        {"plain", std::string(kHead) + "\nhello\n", "hello\n"},
        {"inside alternative, quoted-printable",
         std::string(kHead) +
             "Content-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: "
             "multipart/alternative; boundary=c\n\n--c\nContent-Type: text/plain\n"
             "Content-Transfer-Encoding: quoted-printable\n\nsoft=\nbreak\n--c\nContent-Type: "
             "text/html\n\n<p>x</p>\n--c--\n--b\nContent-Type: text/plain\n\nsecond\n--b--\n",
         "softbreak\n"},
        {"HTML only", std::string(kHead) + "Content-Type: text/html\n\n<p>a<br>b</p>\n", "a\nb\n"},
        {"no text part",
         std::string(kHead) +
             "Content-Type: image/png\nContent-Transfer-Encoding: base64\n\nAAAA\n",
         ""},
    };
    for (const auto &c : cases) EXPECT_EQ(Lf(mimetext::FirstText(c.in)), c.want) << c.what;
}

// Two messages back to back, one with CR LF and one with LF, read by byte offsets: the size of the
// first is the offset of the second, and -1 as the end means the end of the file. The "From "
// separator line is not part of the view.
TEST(DecodedView, FromTheMailFile) {
    auto dir = std::filesystem::temp_directory_path() / "mimetext_test";
    std::filesystem::create_directories(dir);
    std::string path = (dir / "mbox").string();
    // The body line looks like an encoded word but must come through untouched, since that
    // decoding is for headers. The empty line before the next separator is dropped from the view.
    const std::string first =
        "From a@example.org Mon Jan  3 10:00:00 1994\r\nSubject: one\r\n\r\n"
        "=?not decoded in a body?=\r\n\r\n";
    const std::string second =
        "From b@example.org Tue Jan  4 10:00:00 1994\nSubject: two\nContent-Transfer-Encoding: "
        "base64\n\ndHdv\n";
    // The stream is a temporary, destroyed at the end of the statement, so the file is flushed and
    // closed before it is read. Binary mode keeps the offsets equal to the string sizes.
    std::ofstream(path, std::ios::binary) << first << second;
    std::string out;
    ASSERT_TRUE(mimetext::DecodedViewOfFile(path.c_str(), 0, static_cast<long>(first.size()), out));
    EXPECT_EQ(out, "Subject: one\r\n\r\n=?not decoded in a body?=\r\n");
    ASSERT_TRUE(
        mimetext::DecodedViewOfFile(path.c_str(), static_cast<long>(first.size()), -1, out));
    EXPECT_EQ(out, "Subject: two\r\n\r\ntwo\r\n");
    ASSERT_TRUE(mimetext::FirstTextOfFile(path.c_str(), static_cast<long>(first.size()), -1, out));
    EXPECT_EQ(out, "two\r\n");
    EXPECT_FALSE(mimetext::DecodedViewOfFile((dir / "none").c_str(), 0, -1, out));
    std::filesystem::remove_all(dir);
}

// Base64 of `bytes` zero bytes in lines of 76 characters ended by `eol`.
std::string Base64Zeros(size_t bytes, const std::string &eol) {
    // "A" stands for six zero bits in base64, so zero bytes encode to nothing but "A" and the text
    // can be made without an encoder.
    std::string line(76, 'A'), out;
    // Each started group of three bytes takes four characters: 9 bytes give 12, and 1000 give 334
    // groups or 1336 characters.
    size_t chars = (bytes + 2) / 3 * 4;
    for (size_t done = 0; done < chars; done += 76)
        out += line.substr(0, std::min<size_t>(76, chars - done)) + eol;
    // Padding replaces the last characters before the final line end. 1000 % 3 is 1, so two of
    // them become "=".
    if (bytes % 3) {
        size_t pad = 3 - bytes % 3;
        out.replace(out.size() - eol.size() - pad, pad, std::string(pad, '='));
    }
    return out;
}

// An attachment's size is the decoded part's, worked out from its length
// where it is large, and the whole part's where the reader's window cuts it.
TEST(DecodedView, AttachmentSizes) {
    // A directory of its own, since each of these tests removes its directory at the end and could
    // otherwise delete a file another one is using.
    auto dir = std::filesystem::temp_directory_path() / "mimetext_sizes_test";
    std::filesystem::create_directories(dir);
    std::string path = (dir / "mbox").string();
    // Hides the Case of the file's other tables inside this test.
    struct Case {
        const char *what;
        size_t bytes;
        const char *eol;
        bool window;  // the window ends a megabyte into the part
        const char *size;
    };
    // Small sizes are given in bytes, large ones in units of 1 << 20, so 3 << 20 reads "3.0 MB".
    // Both line ends are tried because a full line of 57 decoded bytes takes 77 bytes in the file
    // with LF and 78 with CR LF, which a size worked out from the length has to allow for.
    const Case cases[] = {
        {"small, counted", 9, "\n", false, "9 bytes"},
        {"small with padding", 1000, "\r\n", false, "1000 bytes"},
        {"large, LF", 3 << 20, "\n", false, "3.0 MB"},
        {"large, CR LF", 5 << 20, "\r\n", false, "5.0 MB"},
        {"cut by the window", 40 << 20, "\n", true, "40.0 MB"},
    };
    for (const Case &c : cases) {
        const std::string eol = c.eol;
        // Ends with the blank line after the attachment's headers, so head.size() is the offset of
        // the first base64 character; the window below relies on that.
        const std::string head = "From a@example.org Mon Jan  3 10:00:00 1994" + eol +
                                 "Subject: s" + eol + "MIME-Version: 1.0" + eol +
                                 "Content-Type: multipart/mixed; boundary=b" + eol + eol + "--b" +
                                 eol + "Content-Type: text/plain" + eol + eol + "hi" + eol + "--b" +
                                 eol + "Content-Type: application/pdf; name=p.pdf" + eol +
                                 "Content-Transfer-Encoding: base64" + eol + eol;
        const std::string file = head + Base64Zeros(c.bytes, eol) + "--b--" + eol;
        std::ofstream(path, std::ios::binary | std::ios::trunc) << file;
        long whole = static_cast<long>(file.size());
        // The window stops 1 << 20 bytes into the base64, which would decode to only about 0.7 MB.
        // The last argument of the call gives the message's real end, from which the full 40.0 MB
        // can be told.
        long to = c.window ? static_cast<long>(head.size()) + (1 << 20) : whole;
        std::string out;
        ASSERT_TRUE(mimetext::DecodedViewOfFile(path.c_str(), 0, to, out, whole)) << c.what;
        EXPECT_NE(out.find(std::string("[Attachment: p.pdf, application/pdf, ") + c.size + "]"),
                  std::string::npos)
            << c.what << ": " << out.substr(out.find("[Attachment"));
    }
    std::filesystem::remove_all(dir);
}

// Every message of the corpus mailboxes goes through the decoder: each view
// has its header block's end, is valid UTF-8 unless a charset was unknown,
// and is the same read from the mailbox file as from memory.
TEST(DecodedView, CorpusMailboxes) {
    // The environment variable, when set, takes precedence over the directory compiled in under
    // the same name.
    const char *env = std::getenv("PENSTAND_SHARED_DIR");
    std::filesystem::path corpus =
        std::filesystem::path(env ? env : PENSTAND_SHARED_DIR) / "corpus";
    PENSTAND_NEED_CORPUS(corpus);
    int messages = 0;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(corpus)) {
        if (!entry.is_regular_file() || entry.path().extension() == ".md") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string text{std::istreambuf_iterator<char>(in), {}};
        // Only files that open with a "From " line are taken as mailboxes; others in the tree are
        // passed over.
        if (text.compare(0, 5, "From ") != 0) continue;
        size_t start = 0;
        while (start < text.size()) {
            // A message ends after the LF that precedes the next "From " line, or at the end of
            // the text. With "From a\n\nx\nFrom b" the match is at 9, so the first message is
            // bytes 0 to 9 and the next starts at 10.
            size_t next = text.find("\nFrom ", start + 1);
            size_t end = next == std::string::npos ? text.size() : next + 1;
            size_t body = text.find('\n', start);
            // Steps over the separator line, which the in-memory call is not given, while the
            // calls on the file get the range from `start` with that line included. If the line
            // has no end within the message, the message is empty.
            body = body == std::string::npos || body >= end ? end : body + 1;
            std::string_view message(text.data() + body, end - body);
            std::string view = mimetext::DecodedView(message);
            EXPECT_NE(view.find("\r\n"), std::string::npos) << entry.path() << " @" << start;
            if (view.find("is not known]") == std::string::npos) {
                EXPECT_TRUE(win::IsWellFormed(view)) << entry.path() << " @" << start;
            }
            // Read from the file, a message is parsed in parts (its header
            // block first where its body is one part) and comes out the same.
            std::string fromFile;
            ASSERT_TRUE(mimetext::DecodedViewOfFile(entry.path().c_str(), static_cast<long>(start),
                                                    static_cast<long>(end), fromFile));
            EXPECT_TRUE(fromFile == view) << entry.path() << " @" << start;
            ASSERT_TRUE(mimetext::FirstTextOfFile(entry.path().c_str(), static_cast<long>(start),
                                                  static_cast<long>(end), fromFile));
            EXPECT_TRUE(fromFile == mimetext::FirstText(message)) << entry.path() << " @" << start;
            ++messages;
            // `end` is greater than `start`, as the search begins one byte on, so the loop moves
            // forward each time and finishes.
            start = end;
        }
    }
    // Keeps the test from passing when the corpus holds few mailboxes or none and hardly anything
    // was compared.
    EXPECT_GT(messages, 100);
}

}  // namespace
