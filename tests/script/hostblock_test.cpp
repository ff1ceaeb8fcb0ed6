#include "script/hostblock.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "script/scriptform.h"

namespace {

std::vector<std::string_view> Views(const std::vector<std::string> &lines) {
    return {lines.begin(), lines.end()};
}

// The entry's texts stay for the whole test program, as the scanner keeps
// them until the next scan.
mailmeta Meta(std::string from, std::string id) {
    static std::deque<std::string> texts;
    mailmeta m;
    m.fromLine = texts.emplace_back(std::move(from));
    m.messageId = texts.emplace_back(std::move(id));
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

// The lines of text between the line `open` and the next line `close`.
std::vector<std::string> Section(const std::string &text, const std::string &open,
                                 const std::string &close) {
    std::size_t at = text.find("\n" + open + "\n");
    if (at == std::string::npos) return {};
    at += open.size() + 2;
    std::vector<std::string> lines;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        std::string line = text.substr(at, end - at);
        if (line == close) return lines;
        lines.push_back(line);
        at = end + 1;
    }
    return {};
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
}

// Messages 2 and 5 share their "From " line and Message-ID: each carries a
// header digest; so does 3, which has no Message-ID; 1 shares only its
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
    const std::vector<std::vector<std::string>> want = {
        {"n 1", "f L" + same, "i L<a@example.org>", "s " + same},
        {"n 2", "f L" + same, "i L<b@example.org>", "h " + Digest("Subject: 2\n"), "s " + same},
        {"n 3", "f L" + c, "i L", "h " + Digest("Subject: c\n"), "s " + c},
        {"n 4", "f L" + d, "i " + Digest(longId), "s " + d},
        {"n 5", "f L" + same, "i L<b@example.org>", "h " + Digest("Subject: 5\n"), "s " + same},
        {"n 9", "f L", "i L", "s "}};
    std::vector<std::string> flat;
    for (const auto &w : want) flat.insert(flat.end(), w.begin(), w.end());
    EXPECT_EQ(IdentityData({1, 2, 3, 4, 5, 9}, meta, headers), flat);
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

TEST(AddHostBlock, KeepsTheMailLinesAndPutsTheIdentitiesIntoTheirOwnFile) {
    const std::string hostile =
        "From `touch /tmp/pwned` $HOME 'QUILL_WANT' Mon Jan  1 10:00:00 2024";
    std::vector<mailmeta> meta = {{},
                                  Meta(hostile, "<$x@example.org>"),
                                  Meta("From b@example.org Mon Jan  1 10:00:00 2024", "<b@x>")};
    const std::vector<std::string> hereDoc = {"mail bob@example.org ",
                                              "~s Hi",
                                              "@WANTDATA@",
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
    EXPECT_TRUE(
        out->ends_with("\nif (\"$qok\" != \"quill: everything was done\") exit 1\n"
                       "echo Done\n"));
    // The mail here-document holds exactly the program's lines.
    std::size_t inv = out->find("\nawk -v task=filter ");
    ASSERT_NE(inv, std::string::npos);
    std::string invocation = out->substr(inv + 1, out->find('\n', inv + 1) - inv - 1);
    EXPECT_TRUE(
        invocation.ends_with(" - <<'@@@@1' | ( $qenv:q $qm:q > \"$qlog\" ) >& \"$qtmp/err\""))
        << invocation;
    EXPECT_EQ(Section(*out, invocation, "'@@@@1'"), hereDoc);
    // The identities, and only there: no line of the shell's holds them.
    EXPECT_EQ(
        Section(*out, "cat > \"$qtmp/want\" <<'QUILL_WANT'", "'QUILL_WANT'"),
        (std::vector<std::string>{"n 1", "f L" + hostile, "i L<$x@example.org>", "s " + hostile,
                                  "n 2", "f LFrom b@example.org Mon Jan  1 10:00:00 2024",
                                  "i L<b@x>", "s From b@example.org Mon Jan  1 10:00:00 2024"}));
    const std::size_t want = out->find("<<'QUILL_WANT'\n"), wantEnd = out->find("\n'QUILL_WANT'\n");
    EXPECT_GT(out->find("touch /tmp/pwned"), want);
    EXPECT_LT(out->rfind("touch /tmp/pwned"), wantEnd);
    for (const char *p : {"@WANT@", "@HEREDOC@", "@AWK@", "@MAIL@", "@ID@"})
        EXPECT_EQ(out->find(p), std::string::npos) << p;
    // Every line of the script fits the C shell's line.
    EXPECT_LE(LongestLine(*out), kMaxScriptLine);
}

TEST(AddHostBlock, EveryHelperFileEndsAtItsOwnWord) {
    auto out = AddHostBlock(Finished({"q"}), {}, "x", NoHeaders);
    ASSERT_TRUE(out);
    std::vector<std::string> awk =
        Section(*out, "cat > \"$qtmp/awk\" <<'QUILL_AWK'", "'QUILL_AWK'");
    EXPECT_GT(awk.size(), 50u);
    EXPECT_NE(out->find("\ncat > \"$qtmp/want\" <<'QUILL_WANT'\n'QUILL_WANT'\n"),
              std::string::npos);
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
