#include "script/hostblock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <fstream>
#include <string>
#include <vector>

#include "script/scriptform.h"
#include "script/scriptparts.h"

namespace {

std::vector<std::string_view> Views(const std::vector<std::string> &lines) {
    return {lines.begin(), lines.end()};
}

// The entry's texts stay for the whole test program, as the scanner keeps
// them until the next scan.
mailmeta Meta(std::string from, std::string id) {
    static std::deque<std::string> texts;
    mailmeta m;
    m.SetTexts(texts.emplace_back(from + id), from.size(), id.size());
    return m;
}

// A finished script as the script writer leaves it, with these here-document
// lines.
std::string Finished(const std::vector<std::string> &hereDoc, const std::string &word = "'@@@@'") {
    std::string s =
        "# !/bin/csh\necho 'the mail_log file will contain the log of this mail session'\n"
        "if (-f mail_log) then\necho removing old mail_log file\n/usr/bin/rm mail_log\nendif\n"
        "echo executing mail......\nmail > mail_log <<" +
        word + "\n";
    for (const std::string &l : hereDoc) s += l + "\n";
    return s + word + "\necho Done\n";
}

// The parts of a script with its host block, as its readers take them.
ScriptParts Parts(const std::string &script) {
    const std::optional<ScriptParts> parts = ReadScriptParts(script);
    if (!parts || parts->form != ScriptParts::Form::kHosted) {
        ADD_FAILURE() << "not a script with its host block";
        return {};
    }
    return *parts;
}

TEST(GuardedNumbers, ActionsAndRepliesButNotMailText) {
    const std::vector<std::string> hereDoc = {
        "mail ann@example.org ",
        "~s 7",
        "~c d 8",
        "3",
        "d 1",
        "s 6 /x",
        "r 2",
        "~~.",
        "~.",
        "r 2",
        "9",
        "~.",
        "R 12",
        "~.",
        "1",
        "d 4",
        "s 5 /home/u/Mail/projects",
        "4",
        "q",
    };
    EXPECT_EQ(GuardedNumbers(Views(hereDoc)), (std::vector<int>{1, 2, 4, 5, 12}));
    EXPECT_TRUE(GuardedNumbers(Views({"mail x ", "~s", "1", "~.", "q"})).empty());
    // Numbers of any width a message number has, and none wider.
    EXPECT_EQ(GuardedNumbers(Views({"32768", "d 327680", "s 1000000 /x", "r 2147483647", "~.",
                                    "2147483648", "d 99999999999", "q"})),
              (std::vector<int>{32768, 327680, 1000000, 2147483647}));
}

// Messages 2 and 5 share their "From " line and Message-ID: each carries a
// header digest; so does 3, which has no Message-ID, on a "g" line, as no
// other message has its "From " line; 1 shares only its
// "From " line and is told apart by its Message-ID. A long Message-ID is a
// digest; a number the scanner kept nothing for names no message.
TEST(IdentityData, KeysDigestsAndHeaderDigestsWhereNeeded) {
    const std::string same = "From twin@example.org Mon Jan  8 10:00:00 2024";
    const std::string longId = "<" + std::string(1200, 'x') + "@example.org>";
    std::vector<mailmeta> meta = {{},
                                  Meta(same, "<a@example.org>"),
                                  Meta(same, "<b@\t example.org>"),
                                  Meta("From c@example.org Tue Jan  9 10:00:00 2024\r", ""),
                                  Meta("From d@example.org Tue Jan  9 10:00:00 2024", longId),
                                  Meta(same, "<b@example.org>")};
    auto headers = [](int n) {
        return n == 3 ? std::string("Subject: c\r\nStatus: RO\r\n\tmore\r\nX-UID: 4\r\n\r\nbody\n")
                      : "Subject: " + std::to_string(n) + "\n\n";
    };
    const std::string c = "From c@example.org Tue Jan  9 10:00:00 2024";
    const std::string d = "From d@example.org Tue Jan  9 10:00:00 2024";
    const std::vector<std::string> flat = {"m 1 L<a@example.org> L" + same,
                                           "m 2 L<b@example.org> L" + same,
                                           "h 2 LSubject: 2\\n",
                                           "m 3 L L" + c,
                                           "g 3 LSubject: c\\n",
                                           "m 4 " + Digest(longId) + " L" + d,
                                           "m 5 L<b@example.org> L" + same,
                                           "h 5 LSubject: 5\\n",
                                           "m 9 L L"};
    const std::vector<int> numbers = {1, 2, 3, 4, 5, 9};
    const Identities got = IdentityData(numbers, meta, headers);
    EXPECT_EQ(IdentityLines(numbers, meta, got), flat);
    EXPECT_EQ(got.alike, (std::vector<int>{1, 1, 1, 1, 1, 1}));
}

// Messages the host cannot tell apart: 2 and 3 alike in every header line
// but Status, 4 the same "From " line without a Message-ID but another
// subject.
TEST(IdentityData, CountsTheMessagesAlike) {
    const std::string same = "From twin@example.org Mon Jan  8 10:00:00 2024";
    std::vector<mailmeta> meta = {{},
                                  Meta("From a@b Mon Jan  8 09:00:00 2024", "<a@b>"),
                                  Meta(same, ""),
                                  Meta(same, ""),
                                  Meta(same, ""),
                                  {}};
    auto headers = [](int n) {
        return n == 4 ? std::string("Subject: other\n\n")
                      : "Subject: twin\nStatus: " + std::string(n == 2 ? "RO" : "O") + "\n\n";
    };
    EXPECT_EQ(IdentityData({1, 2, 3, 4}, meta, headers).alike, (std::vector<int>{1, 2, 2, 1}));
}

// The digest as the script's awk program computes it: checked against
// values worked out by hand, so that the two sides cannot drift together.
TEST(Digest, RemaindersOfTheBytes) {
    EXPECT_EQ(Digest(""), "H0:0:0");
    EXPECT_EQ(Digest("a"), "H1:97:97");
    EXPECT_EQ(Digest("ab"), "H2:25027:25609");  // 97*257+98, 97*263+98
    EXPECT_EQ(Digest("\xff"), "H1:255:255");
    EXPECT_EQ(IdentityKey(std::string(1000, 'a')), "L" + std::string(1000, 'a'));
    EXPECT_EQ(IdentityKey(std::string(1001, 'a')).substr(0, 6), "H1001:");
}

// The key of header lines: the text itself, backslashes doubled and line
// breaks written as a backslash and "n", up to 1,000 bytes; past that its
// digest.
TEST(HeaderKey, TheTextEscapedOrItsDigest) {
    EXPECT_EQ(HeaderKey("Subject: a\\n\nX: b\n"), "LSubject: a\\\\n\\nX: b\\n");
    EXPECT_EQ(HeaderKey(""), "L");
    const std::string long1 = std::string(998, 'a') + "\n";
    EXPECT_EQ(HeaderKey(long1), "L" + std::string(998, 'a') + "\\n");
    EXPECT_EQ(HeaderKey(long1 + "b"), Digest(long1 + "b"));
}

TEST(HelperWord, NoLineEqualsIt) {
    EXPECT_EQ(HelperWord("QUILL_GUARD", Views({"n 1", "f From x"})), "'QUILL_GUARD'");
    EXPECT_EQ(HelperWord("QUILL_GUARD", Views({"'QUILL_GUARD'", "x", "'QUILL_GUARD1'"})),
              "'QUILL_GUARD2'");
    // A line that only contains the word, or lacks its quotes, does not count.
    EXPECT_EQ(HelperWord("W", Views({"'W' ", "W", "''W''"})), "'W'");
}

std::string NoHeaders(int) {
    return {};
}

TEST(AddHostBlock, KeepsTheMailLinesAndPutsTheIdentitiesAfterTheLastCommand) {
    const std::string hostile =
        "From `touch /tmp/pwned` $HOME 'QUILL_AWK' Mon Jan  1 10:00:00 2024";
    std::vector<mailmeta> meta = {{},
                                  Meta(hostile, "<$x@example.org>"),
                                  Meta("From b@example.org Mon Jan  1 10:00:00 2024", "<b@x>")};
    const std::vector<std::string> hereDoc = {"mail bob@example.org ",
                                              "~s Hi",
                                              "@DATA@",
                                              "@DATALINE@ @NAMED@",
                                              "'QUILL_AWK'",
                                              "~.",
                                              "R 2",
                                              "ok",
                                              "~.",
                                              "d 1",
                                              "q"};
    auto out = AddHostBlock(Finished(hereDoc, "'@@@@1'"), meta, "20240101-1-2", NoHeaders);
    ASSERT_TRUE(out);

    EXPECT_TRUE(out->starts_with("# !/bin/csh\n"));
    EXPECT_NE(out->find("\nset qid = '20240101-1-2'\n"), std::string::npos);
    // The mail here-document holds exactly the program's lines.
    const ScriptParts parts = Parts(*out);
    EXPECT_EQ(parts.mailLines, hereDoc);
    EXPECT_EQ(parts.mailWord, "'@@@@1'");
    EXPECT_NE(out->find("\n'@@@@1'\nif ($qcheck) goto qafter\n"), std::string::npos);
    EXPECT_NE(out->find("\n\\awk -v task=$qtask -v boxdone=$qboxdone -v prog=$qp -v "
                        "tmpdir=\"$qtmp\" -v dataline="),
              std::string::npos);
    // The identities, and only there, after the shell's last line.
    const std::size_t last =
        out->find("\nif (\"$qok\" != \"quill: everything was done\") exit 1\necho Done\nexit\n");
    ASSERT_NE(last, std::string::npos);
    EXPECT_EQ(parts.dataLines, (std::vector<std::string>{
                                   "W", "m 1 L<$x@example.org> L" + hostile,
                                   "m 2 L<b@x> LFrom b@example.org Mon Jan  1 10:00:00 2024"}));
    EXPECT_GT(out->find("touch /tmp/pwned"), last);
    for (const char *p : {"@HEREDOC@", "@AWK@", "@MAIL@", "@ID@"})
        EXPECT_EQ(out->find(p), std::string::npos) << p;
    EXPECT_NE(out->find("@DATALINE@ @NAMED@"), std::string::npos);
    EXPECT_NE(out->find("if ($qc[2] == 0 && \"$qheld\" == \"\" && 2 > 0)"), std::string::npos);
    // Every line of the script fits the C shell's line.
    EXPECT_LE(LongestLine(*out), kMaxScriptLine);
}

TEST(WorkSummary, SaysWhatTheWorkDoesInShortCommentLines) {
    static std::deque<std::string> texts;
    auto listed = [&](std::string from, std::string date, std::string subject) {
        mailmeta m;
        m.rawFrom = static_cast<uint16_t>(from.size());
        m.rawDate = static_cast<uint16_t>(date.size());
        m.SetTexts(texts.emplace_back(from + date + subject), 0, 0);
        return m;
    };
    std::vector<mailmeta> meta = {
        {},
        listed("Ann Smith <ann@x.org>", "Mon, 1 Jan 2024", "=?utf-8?q?caf=C3=A9?="),
        listed("bob@x.org", "", "a\r\x1b[2Jb `id` " + std::string(100, 'x')),
        {},
        listed("carl@x.org", "", "minutes"),
    };
    const std::vector<std::string> hereDoc = {"mail bob@x.org",
                                              "~s Hello",
                                              "~c carl@x.org",
                                              "r 9 in a body",
                                              "~.",
                                              "r 1",
                                              "thanks",
                                              "~.",
                                              "R 2",
                                              "~.",
                                              "1",
                                              "2",
                                              "3",
                                              "d 4",
                                              "s 4 ~/Mail/notes",
                                              "q"};
    const std::vector<std::string> want = {
        "# The work of this script, as Penstand wrote it:",
        "#   a mail to bob@x.org, cc carl@x.org, subject \"Hello\"",
        "#   a reply to the sender of message 1 (Ann Smith 2024-01-01 caf\xc3\xa9)",
        "#   a reply to the sender and every recipient of message 2 (bob@x.org a [2Jb `id` " +
            std::string(28, 'x') + ")",
        "#   save message 4 (carl@x.org minutes) into ~/Mail/notes",
        "#   mark read, messages:",
        "#     1-3",
        "#   delete, messages:",
        "#     4",
        "# The numbers are the copy's; the check finds each message on the host first.",
        "# To see what a run would do now, and change nothing: csh quill.out check"};
    EXPECT_EQ(WorkSummary(Views(hereDoc), meta), want);

    EXPECT_EQ(WorkSummary(Views({"q"}), {})[1], "#   nothing: no mail, and no message is acted on");

    // A work of many messages stays a few short lines.
    std::vector<std::string> many;
    for (int n = 1; n <= 20000; n += 2) many.push_back(std::to_string(n));
    for (int n = 1; n <= 500; ++n) many.push_back("s " + std::to_string(n) + " /f");
    const std::vector<std::string> summary = WorkSummary(Views(many), {});
    EXPECT_LT(summary.size(), kSummaryItems + 30);
    EXPECT_EQ(summary[kSummaryItems + 1], "#   and 300 more mails, replies and saves");
    for (const std::string &l : summary) {
        EXPECT_EQ(l[0], '#');
        EXPECT_LE(l.size(), 200u) << l;
    }
}

TEST(AddHostBlock, TheHelperProgramEndsAtItsOwnWord) {
    auto out = AddHostBlock(Finished({"q"}), {}, "x", NoHeaders);
    ASSERT_TRUE(out);
    const ScriptParts parts = Parts(*out);
    std::ifstream in(PENSTAND_SOURCE_DIR "/src/script/host/helper.awk");
    std::vector<std::string> helper;
    for (std::string line; std::getline(in, line);) helper.push_back(line);
    EXPECT_GT(helper.size(), 50u);
    EXPECT_EQ(parts.helperLines, helper);
    EXPECT_EQ(parts.dataLines, (std::vector<std::string>{"W"}));
}

// A copy of three messages: the second's header lines run into the third's
// "From " line, and the third's to the end.
constexpr std::string_view kCopy =
    "From a@b Mon\nSubject: 1\n\nbody\n\nFrom c@d Tue\nSubject: 2\nFrom e@f Wed\nSubject: 3\n";

CopyShape ShapeOf(std::string_view bytes, std::size_t piece) {
    CopyShape copy;
    for (std::size_t at = 0; at < bytes.size(); at += piece) copy.Feed(bytes.substr(at, piece));
    return copy;
}

TEST(CopyShape, FromLinesAndTheCksumOfTheBytes) {
    // Fed whole or a byte at a time, the same.
    for (std::size_t piece : {kCopy.size(), std::size_t{1}, std::size_t{7}}) {
        const CopyShape copy = ShapeOf(kCopy, piece);
        EXPECT_EQ(copy.Size(), 79);
        EXPECT_EQ(copy.Lines(), 9);
        EXPECT_EQ(copy.Cksum(), 236345948u);  // as cksum prints it
        EXPECT_TRUE(copy.EndsLine());
        EXPECT_FALSE(copy.EndsEmpty());
        const std::vector<CopyShape::FromLine> f = copy.FromLines();
        ASSERT_EQ(f.size(), 3u);
        EXPECT_EQ(copy.FromCount(), 3u);
        EXPECT_EQ((std::vector<long long>{f[0].line, f[1].line, f[2].line}),
                  (std::vector<long long>{1, 6, 8}));
        EXPECT_EQ((std::vector<long long>{f[0].offset, f[1].offset, f[2].offset}),
                  (std::vector<long long>{0, 31, 55}));
        EXPECT_EQ((std::vector<bool>{f[0].emptyBefore, f[1].emptyBefore, f[2].emptyBefore}),
                  (std::vector<bool>{false, true, false}));
        EXPECT_EQ((std::vector<long long>{f[0].openTo, f[1].openTo, f[2].openTo}),
                  (std::vector<long long>{0, 8, -1}));
    }
    EXPECT_EQ(ShapeOf("", 1).Cksum(), 4294967295u);
    EXPECT_EQ(ShapeOf("a", 1).Cksum(), 1220704766u);
    EXPECT_FALSE(ShapeOf("From a\nx", 1).EndsLine());
    EXPECT_TRUE(ShapeOf("From a\r\n\r\nFrom b\n", 3).FromLines()[0].cr);
    EXPECT_EQ(ShapeOf("From a\r\n\r\nFrom b\n", 3).FromLines()[0].openTo, 0);
}

// The CRC against cksum itself, over bytes of every value in pieces that
// do not fall on the eight-byte steps.
TEST(CopyShape, CksumAgreesWithTheHostsCksum) {
    std::string bytes;
    for (int i = 0; i < 70000; ++i) bytes += static_cast<char>((i * 7919 + i / 255) & 0xff);
    const std::string path = ::testing::TempDir() + "/cksum-input";
    {
        std::FILE *f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    std::FILE *p = ::popen(("cksum < '" + path + "'").c_str(), "r");
    ASSERT_NE(p, nullptr);
    char said[64] = {};
    ASSERT_NE(std::fgets(said, sizeof said, p), nullptr);
    ::pclose(p);
    const CopyShape copy = ShapeOf(bytes, 1013);
    EXPECT_EQ(std::to_string(copy.Cksum()) + " " + std::to_string(bytes.size()) + "\n",
              std::string(said));
}

TEST(PlaceData, EachFromLineAndTheMessageOfTheWorkAtIt) {
    std::vector<mailmeta> meta = {
        {}, Meta("From a@b Mon", "<a>"), Meta("From c@d Tue", ""), Meta("From e@f Wed", ""), {}};
    meta[2].fromOffset = 31;
    meta[3].fromOffset = 55;
    meta[4].fromOffset = 79;
    const CopyShape copy = ShapeOf(kCopy, 5);
    EXPECT_EQ(PlaceData(copy, {1, 3}, {1, 2}, meta),
              (std::vector<std::string>{"F 79 236345948 9 0 5 0", "S 5 2 2", "A 3 2", "1 1 0 0 1",
                                        "6 0 1 8 0", "8 3 0 -1 2"}));
    // A message of the work whose header lines run into a "From " line.
    const std::vector<std::string> open = PlaceData(copy, {2}, {1}, meta);
    EXPECT_NE(std::find(open.begin(), open.end(), "O 2"), open.end());
    // A message of the work that does not begin at a "From " line, a copy
    // that does not begin with one, ends inside a line or has CR LF "From "
    // lines: no place data.
    meta[3].fromOffset = 54;
    EXPECT_TRUE(PlaceData(copy, {3}, {1}, meta).empty());
    meta[3].fromOffset = 55;
    EXPECT_TRUE(PlaceData(ShapeOf("x\n" + std::string(kCopy), 9), {1}, {1}, meta).empty());
    EXPECT_TRUE(PlaceData(ShapeOf(kCopy.substr(0, 78), 9), {1}, {1}, meta).empty());
    EXPECT_TRUE(PlaceData(ShapeOf("From a@b Mon\r\n\r\n", 9), {1}, {1}, meta).empty());
    // With it, the script's data begin with the copy's size and cksum, after
    // which the script reads what follows the copy.
    auto out = AddHostBlock(Finished({"d 1", "3", "q"}), meta, "x", NoHeaders,
                            [&] { return std::optional<CopyShape>(copy); });
    ASSERT_TRUE(out);
    const std::vector<std::string> data = Parts(*out).dataLines;
    ASSERT_GE(data.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(data.begin(), data.begin() + 6),
              (std::vector<std::string>{"F 79 236345948 9 0 4 0", "S 5 2 2", "1 1 0 0 1",
                                        "6 0 1 8 0", "8 3 0 -1 1", "W"}));
}

// The "F" line's last field: the count of the copy's messages where every
// host program numbers them as the scan did, else 0. Each copy is given
// with the offsets where the scan began its messages.
TEST(PlaceData, SaysWhereEveryProgramNumbersTheCopyAsTheScanDid) {
    const std::string d = " Mon Jan  3 10:00:00 1994";
    auto msg = [&](const std::string &from, const std::string &body) {
        return "From " + from + d + "\nSubject: s\n\n" + body + "\n\n";
    };
    const std::string two = msg("a@b", "x") + msg("c@d", "y");
    const std::size_t second = msg("a@b", "x").size();
    struct Case {
        const char *what;
        std::string copy;
        std::vector<std::size_t> starts;
        long long want;
    } cases[] = {
        {"plain messages", two, {0, second}, 2},
        {"a day of two digits",
         "From a" + std::string(" Mon Jan 13 10:00:00 1994") + "\n\nx\n\n",
         {0},
         1},
        {"a body line the scan took for none",
         msg("a@b", "x\n\nFrom c@d" + d) + msg("e@f", "y"),
         {0, msg("a@b", "x\n\nFrom c@d" + d).size()},
         0},
        {"a day with no blank before it",
         msg("a@b", "x") + "From c@d Mon Jan 3 10:00:00 1994\nSubject: s\n\ny\n\n",
         {0, second},
         0},
        {"a time zone",
         msg("a@b", "x") + "From c@d Mon Jan  3 10:00:00 PST 1994\nSubject: s\n\ny\n\n",
         {0, second},
         0},
        {"a blank after the year",
         msg("a@b", "x") + "From c@d" + d + " \nSubject: s\n\ny\n\n",
         {0, second},
         0},
        {"a sender with a blank", "From a b" + d + "\n\nx\n\n", {0}, 0},
        {"a message with no body",
         "From a@b" + d + "\nSubject: s\n\n" + msg("c@d", "y"),
         {0, ("From a@b" + d + "\nSubject: s\n\n").size()},
         0},
        {"the last message with no body",
         msg("a@b", "x") + "From c@d" + d + "\nSubject: s\n\n",
         {0, second},
         0},
        {"header lines into the next From line",
         "From a@b" + d + "\nSubject: s\n" + msg("c@d", "y"),
         {0, ("From a@b" + d + "\nSubject: s\n").size()},
         0},
        {"no empty line before a message",
         msg("a@b", "x").substr(0, second - 1) + msg("c@d", "y"),
         {0, second - 1},
         0},
        {"no empty line at the end", two.substr(0, two.size() - 1), {0, second}, 0},
    };
    for (const Case &c : cases) {
        std::vector<mailmeta> meta(1);
        for (std::size_t at : c.starts) {
            meta.push_back(Meta(c.copy.substr(at, c.copy.find('\n', at) - at), "<x>"));
            meta.back().fromOffset = static_cast<long>(at);
        }
        meta.emplace_back().fromOffset = static_cast<long>(c.copy.size());
        const std::vector<std::string> data = PlaceData(ShapeOf(c.copy, 7), {1}, {1}, meta);
        ASSERT_FALSE(data.empty()) << c.what;
        EXPECT_EQ(data[0].substr(data[0].rfind(' ') + 1), std::to_string(c.want)) << c.what;
    }
}

// A copy of 200,000 messages gives a script of megabytes: written in pieces,
// it is the same script; a write that fails ends the writing.
TEST(WriteHostScript, ThePiecesAreTheScript) {
    std::string bytes;
    std::vector<mailmeta> meta = {{}};
    for (int i = 1; i <= 200000; ++i) {
        mailmeta m = Meta("From m" + std::to_string(i) + "@x Mon", "<" + std::to_string(i) + ">");
        m.fromOffset = static_cast<long>(bytes.size());
        meta.push_back(m);
        bytes += std::string(m.FromLine()) + "\nSubject: s\n\nbody\n\n";
    }
    meta.push_back({});
    meta.back().fromOffset = static_cast<long>(bytes.size());
    const CopyShape copy = ShapeOf(bytes, 1 << 16);
    auto copyOf = [&] { return std::optional<CopyShape>(copy); };
    const std::string finished = Finished({"d 1", "199999", "d 200000", "q"});
    const std::optional<std::string> whole = AddHostBlock(finished, meta, "x", NoHeaders, copyOf);
    ASSERT_TRUE(whole);
    ASSERT_GT(whole->size(), std::size_t{3} << 20);
    std::string joined;
    int pieces = 0;
    EXPECT_TRUE(WriteHostScript(finished, meta, "x", NoHeaders, copyOf, [&](std::string_view p) {
        joined += p;
        return ++pieces > 0;
    }));
    EXPECT_GT(pieces, 2);
    EXPECT_EQ(joined, *whole);
    pieces = 0;
    EXPECT_FALSE(WriteHostScript(finished, meta, "x", NoHeaders, copyOf,
                                 [&](std::string_view) { return ++pieces < 2; }));
    EXPECT_EQ(pieces, 2);
    pieces = 0;
    EXPECT_FALSE(WriteHostScript("not a script\n", meta, "x", NoHeaders, copyOf,
                                 [&](std::string_view) { return ++pieces > 0; }));
    EXPECT_EQ(pieces, 0);
}

TEST(AddHostBlock, RefusesWhatIsNotAFinishedScript) {
    const std::string good = Finished({"q"});
    const std::vector<std::string> bad = {
        "",
        good.substr(0, good.size() - 1),
        Finished({"q", "'@@@@'"}),
        "# !/bin/sh\n" + good.substr(good.find('\n') + 1),
        good.substr(0, good.find("q\n")) + "q\n'@@@@1'\necho Done\n",
    };
    for (const std::string &s : bad) EXPECT_FALSE(AddHostBlock(s, {}, "x", NoHeaders)) << s;
    EXPECT_TRUE(AddHostBlock(good, {}, "x", NoHeaders));
    EXPECT_FALSE(AddHostBlock(good, {}, "", NoHeaders));
    EXPECT_FALSE(AddHostBlock(good, {}, "a'b", NoHeaders));
}

}  // namespace

// A reply's addresses come from the message's From, To and Cc fields (never
// its Reply-To), folded lines joined, display names dropped, each address
// once; a message with an address a program would read otherwise, or a
// From field of two addresses, gets no lines; "Re: " is not doubled.
TEST(ReplyData, AddressesSubjectAndReferences) {
    const std::vector<std::string> heads = {
        "",
        "From: Dan <dan@example.org>\nTo: me@example.org,\n Carl <carl@example.org>\n"
        "Cc: DAN@example.org\nReply-To: list@example.org\nSubject: four\n\tfolded\n"
        "Message-ID: <4@example.org>\n\nbody\nTo: x@example.org\n",
        "from: eve@example.org\nSubject: Re: again\n",
        "From: eve@example.org\nTo: \"b$(x)\"@example.org\nSubject: s\n",
        "From: a@example.org, b@example.org\nSubject: s\n",
        "From: |cmd@example.org\nSubject: s\n",
    };
    const std::vector<std::string> hereDoc = {"r 1", "mail x", "R 9", "~.",  "~.",
                                              "R 1", "~.",     "r 2", "~.",  "r 3",
                                              "~.",  "r 4",    "~.",  "R 5", "~."};
    const std::vector<std::string> got =
        ReplyData(Views(hereDoc), [&](int n) { return heads[static_cast<std::size_t>(n)]; });
    EXPECT_EQ(got, (std::vector<std::string>{
                       "t 1 dan@example.org",
                       "u 1 dan@example.org me@example.org carl@example.org",
                       "j 1 Re: four folded",
                       "k 1 <4@example.org>",
                       "t 2 eve@example.org",
                       "u 2 eve@example.org",
                       "j 2 Re: again",
                   }));
}
