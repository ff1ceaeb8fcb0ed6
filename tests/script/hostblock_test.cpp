#include "script/hostblock.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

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

TEST(GuardData, SameFromLineToldApartByMessageId) {
    const std::string same = "From twin@example.org Mon Jan  8 10:00:00 2024";
    std::vector<mailmeta> meta = {{},
                                  Meta(same, "<a@example.org>"),
                                  Meta(same, "<b@example.org>"),
                                  Meta("From c@example.org Tue Jan  9 10:00:00 2024", "")};
    EXPECT_EQ(GuardData({1, 2, 3, 9}, meta),
              (std::vector<std::string>{
                  "n 1", "f " + same, "i <a@example.org>", "n 2", "f " + same, "i <b@example.org>",
                  "n 3", "f From c@example.org Tue Jan  9 10:00:00 2024", "n 9", "f "}));
}

TEST(HelperWord, NoLineEqualsIt) {
    EXPECT_EQ(HelperWord("QUILL_GUARD", Views({"n 1", "f From x"})), "'QUILL_GUARD'");
    EXPECT_EQ(HelperWord("QUILL_GUARD", Views({"'QUILL_GUARD'", "x", "'QUILL_GUARD1'"})),
              "'QUILL_GUARD2'");
    // A line that only contains the word, or lacks its quotes, does not count.
    EXPECT_EQ(HelperWord("W", Views({"'W' ", "W", "''W''"})), "'W'");
}

TEST(AddHostBlock, KeepsTheMailLinesAndPutsTheGuardDataIntoItsOwnFile) {
    const std::string hostile =
        "From `touch /tmp/pwned` $HOME 'QUILL_GUARD' Mon Jan  1 10:00:00 2024";
    std::vector<mailmeta> meta = {{},
                                  Meta(hostile, "<$x@example.org>"),
                                  Meta("From b@example.org Mon Jan  1 10:00:00 2024", "")};
    const std::vector<std::string> hereDoc = {"mail bob@example.org ",
                                              "~s Hi",
                                              "@GUARD@",
                                              "'QUILL_AWK'",
                                              "~.",
                                              "R 2",
                                              "ok",
                                              "~.",
                                              "d 1",
                                              "q"};
    auto out = AddHostBlock(Finished(hereDoc, "'@@@@1'"), meta);
    ASSERT_TRUE(out);

    EXPECT_EQ(out->substr(0, out->find("# The helper program")),
              Finished({}).substr(0, Finished({}).find("echo executing")));
    EXPECT_TRUE(
        out->ends_with("\n'@@@@1'\n/usr/bin/rm -f quill.awk quill.grd quill.ver quill.box\n"
                       "echo Done\n"));
    // The mail here-document holds exactly the program's lines.
    std::size_t inv = out->find("\nawk -v task=filter ");
    ASSERT_NE(inv, std::string::npos);
    std::string invocation = out->substr(inv + 1, out->find('\n', inv + 1) - inv - 1);
    EXPECT_EQ(invocation,
              "awk -v task=filter -v prog=$qp -v drop=$qdrop -f quill.awk <<'@@@@1' | $qenv:q "
              "$qm:q > mail_log");
    EXPECT_EQ(Section(*out, invocation, "'@@@@1'"), hereDoc);
    // The guard's data, and only there: no line of the shell's holds them.
    EXPECT_EQ(Section(*out, "cat > quill.grd <<'QUILL_GUARD'", "'QUILL_GUARD'"),
              (std::vector<std::string>{"n 1", "f " + hostile, "i <$x@example.org>", "n 2",
                                        "f From b@example.org Mon Jan  1 10:00:00 2024"}));
    EXPECT_EQ(out->find("touch /tmp/pwned"), out->rfind("touch /tmp/pwned"));
    EXPECT_EQ(out->find("@GUARD@\n"), out->rfind("@GUARD@\n"));
    EXPECT_EQ(out->find("@HEREDOC@"), std::string::npos);
    EXPECT_EQ(out->find("@AWK@"), std::string::npos);
}

TEST(AddHostBlock, EveryHelperFileEndsAtItsOwnWord) {
    auto out = AddHostBlock(Finished({"q"}), {});
    ASSERT_TRUE(out);
    std::vector<std::string> awk = Section(*out, "cat > quill.awk <<'QUILL_AWK'", "'QUILL_AWK'");
    EXPECT_GT(awk.size(), 50u);
    EXPECT_TRUE(Section(*out, "cat > quill.grd <<'QUILL_GUARD'", "'QUILL_GUARD'").empty());
    EXPECT_NE(out->find("\ncat > quill.grd <<'QUILL_GUARD'\n'QUILL_GUARD'\n"), std::string::npos);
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
    for (const std::string &s : bad) EXPECT_FALSE(AddHostBlock(s, {})) << s;
}

}  // namespace
