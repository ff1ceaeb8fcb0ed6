// The text of the output script: its forms, the safe changes made to mail
// text, the closing word and the finishing rewrite.
#include "script/scriptform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The opening lines with CR LF ends, the form FinishScript is given.
std::string Preamble() {
    std::string s;
    for (const char *line : kPreamble) s += std::string(line) + "\r\n";
    return s;
}

// Puts a CR before each LF and leaves other bytes alone: "a\rb\n" becomes "a\rb\r\n", its lone CR
// kept.
std::string Crlf(const std::string &lf) {
    std::string out;
    for (char c : lf) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// A script as the program writes it before the rewrite: CR LF line ends.
std::string Written(const std::string &hereDocLf) {
    // The text must be empty or end in a line end; otherwise its last line would run into the "q"
    // that follows.
    return Preamble() + Crlf(hereDocLf) + Crlf("q\n'@@@@'\necho Done\n");
}

// Written out here, not built from kPreamble, so the expected text does not follow a change made
// there.
const char *const kFinishedHead =
    "# !/bin/csh\n"
    "echo 'the mail_log file will contain the log of this mail session'\n"
    "if (-f mail_log) then\n"
    "echo removing old mail_log file\n"
    "/usr/bin/rm mail_log\n"
    "endif\n"
    "echo executing mail......\n";

// Seven lines of head and four of mail make the eleven.
TEST(ScriptFinish, EmptyRunIsElevenLfLines) {
    auto out = FinishScript(Preamble() + Crlf("q\n'@@@@'\necho Done\n"));
    ASSERT_TRUE(out);
    EXPECT_EQ(*out, std::string(kFinishedHead) +
                        "mail > mail_log <<'@@@@'\n"
                        "q\n"
                        "'@@@@'\n"
                        "echo Done\n");
}

TEST(ScriptFinish, ClosingWordMovesPastEveryLineThatWouldCloseIt) {
    struct Case {
        std::string hereDoc;
        const char *word;
    };
    // Only a line equal to the whole word, quotes included, takes that word: bare @@@@ or one with
    // a space after it does not. The first free word wins, so with '@@@@' and '@@@@2' taken the
    // choice is '@@@@1', not '@@@@3'.
    const Case cases[] = {
        {"@@@@\n", "'@@@@'"},    {"'@@@@' \n", "'@@@@'"},
        {"'@@@@'\n", "'@@@@1'"}, {"'@@@@'\n'@@@@1'\n'@@@@2'\n", "'@@@@3'"},
        {"'@@@@1'\n", "'@@@@'"}, {"'@@@@'\n'@@@@2'\n", "'@@@@1'"},
    };
    for (const Case &c : cases) {
        auto out = FinishScript(Written(c.hereDoc));
        ASSERT_TRUE(out) << c.hereDoc;
        std::string w = c.word;
        // The word stands twice, after << and on the closing line, and the two must match or the
        // here-document would not end there.
        EXPECT_EQ(*out, std::string(kFinishedHead) + "mail > mail_log <<" + w + "\n" + c.hereDoc +
                            "q\n" + w + "\necho Done\n")
            << c.hereDoc;
    }
}

TEST(ScriptFinish, ChangesOnlyLineEnds) {
    // Long lines stay whole; a lone CR, Ctrl-Z, tabs and 8-bit bytes stay
    // as they are.
    std::string longLine(5000, 'x');
    // Written turns "a\rb\n" into "a\rb\r\n"; the rewrite must take off the second CR and keep the
    // first.
    std::string body = longLine + "\n" + "a\rb\n" + "z\x1a" + "z\n" + "\t \xc3\xa9\xff\n";
    auto out = FinishScript(Written(body));
    ASSERT_TRUE(out);
    EXPECT_EQ(*out, std::string(kFinishedHead) + "mail > mail_log <<'@@@@'\n" + body +
                        "q\n'@@@@'\necho Done\n");
}

TEST(ScriptFinish, RefusesWhatIsNotAFinishedScript) {
    // In turn: nothing, no closing lines, no "echo Done", no line end after it, and a preamble
    // that lacks its first two characters.
    const std::string notScripts[] = {
        "",
        Preamble(),
        Preamble() + "q\r\n'@@@@'\r\n",
        Preamble() + "q\r\n'@@@@'\r\necho Done",
        Preamble().substr(2) + "q\r\n'@@@@'\r\necho Done\r\n",
    };
    for (const std::string &s : notScripts) EXPECT_FALSE(FinishScript(s)) << s;
}

TEST(ScriptFields, SplitAtLineEnds) {
    using V = std::vector<std::string>;
    // There is at least one line even for empty text, and a line end at the end opens one more,
    // empty, line. LF alone splits; CR alone does not.
    EXPECT_EQ(SplitFieldLines(""), V{""});
    EXPECT_EQ(SplitFieldLines("a\r\nb"), (V{"a", "b"}));
    EXPECT_EQ(SplitFieldLines("a\r\n"), (V{"a", ""}));
    EXPECT_EQ(SplitFieldLines("a\r\n\r\nb"), (V{"a", "", "b"}));
    EXPECT_EQ(SplitFieldLines("a\nb"), (V{"a", "b"}));
    EXPECT_EQ(SplitFieldLines("a\rb"), V{"a\rb"});
    // The length is given because the literal would otherwise stop at its NUL. The NUL is dropped
    // and the text after it kept.
    EXPECT_EQ(SplitFieldLines(std::string("a\0b", 3)), V{"ab"});
    EXPECT_EQ(SplitFieldLines(std::string(100000, 'y')), V{std::string(100000, 'y')});
}

TEST(ScriptFields, BodyLinesCannotEscapeTheMessage) {
    struct Case {
        const char *typed;
        const char *written;
    };
    // mail takes a tilde at the start of a line as a command, so it is doubled there and only
    // there: " ~!cmd" stays. A lone dot could end the message and gets a space. Dollar signs and
    // backquotes need no change, since the quoted here-document word keeps the shell from
    // expanding them.
    const Case cases[] = {
        {"~!touch /tmp/x", "~~!touch /tmp/x"},
        {"~.", "~~."},
        {"~", "~~"},
        {"~~", "~~~"},
        {".", ". "},
        {". ", ". "},
        {"..", ".."},
        {" ~!cmd", " ~!cmd"},
        {"a~b", "a~b"},
        {"", ""},
        {"$HOME `id` $NOSUCHVAR", "$HOME `id` $NOSUCHVAR"},
    };
    for (const Case &c : cases) EXPECT_EQ(BodyLine(c.typed), c.written) << c.typed;
}

TEST(ScriptFields, RefusedAddresses) {
    struct Case {
        const char *to;
        const char *cc;
        const char *refused;
    };
    // The result is the refused entry without the blanks around it, or "" when none is refused. A
    // leading | / . + or - is refused, but "a|b" and "x/y" pass. An entry with a bad address in
    // brackets comes back whole, as "John <|cmd>" does. An unclosed quote does not protect its
    // comma, so "Doe is an entry by itself.
    const Case cases[] = {
        {"bob@example.org", "", ""},
        {"bob@example.org, ann@example.org", "carl", ""},
        {"a|b", "x/y", ""},
        {"|cat>/tmp/x", "", "|cat>/tmp/x"},
        {"bob,/tmp/file", "", "/tmp/file"},
        {"bob\r\n.profile", "", ".profile"},
        {"bob", "ann +folder", "+folder"},
        {"bob", "\t-oQ/tmp", "-oQ/tmp"},
        {"", "", ""},
        // The address itself counts, not its display name.
        {"\"-x, |y\" <j@x.org>", "", ""},
        {"John <|cmd>", "", "John <|cmd>"},
        {"j@x.org (/etc)", "", ""},
        // Text that is no address, or that a host program would split.
        {"\"Doe, John <j@x.org>", "", "\"Doe"},
        {"John <j@x.org", "", "John <j@x.org"},
        {"j@x.org (John", "", "j@x.org (John"},
        {"\"quoted\" j@x.org", "", "\"quoted\" j@x.org"},
        {"bob", "a\\b@x.org", "a\\b@x.org"},
        {"<>", "", "<>"},
        {"b$(x)@example.org", "", "b$(x)@example.org"},
        {"bob(x)", "", "bob(x)"},
        {"a@x;y", "", "a@x;y"},
        {"Ann <a@x;y>", "", "Ann <a@x;y>"},
        {"team: a@x, b@y;", "", "team: a@x"},
        {"a@b@c", "", "a@b@c"},
        {"@x.org", "", "@x.org"},
        {"bob@", "", "bob@"},
        {"b$x@example.org", "", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RefusedAddress(c.to, c.cc), c.refused) << c.to << " / " << c.cc;
}

TEST(ScriptFields, AddressListsSplitAsMailHeaders) {
    struct Case {
        const char *field;
        const char *written;
    };
    const Case cases[] = {
        {"\"Doe, John\" <j@x.org>", "\"Doe, John\" <j@x.org>"},
        {"John Doe <k@x.org>", "John Doe <k@x.org>"},
        {"j@x.org (John)", "j@x.org (John)"},
        {"\"Doe, John\" <j@x.org>, John Doe <k@x.org>,j2@x.org (Smith, J)",
         "\"Doe, John\" <j@x.org>, John Doe <k@x.org>, j2@x.org (Smith, J)"},
        {"bob@example.org ann@example.org", "bob@example.org, ann@example.org"},
        {"bob@example.org\r\n\r\n  ann@example.org ,, ", "bob@example.org, ann@example.org"},
        {"<k@x.org>", "k@x.org"},
        {"<k@x.org> (K)", "k@x.org (K)"},
        {"\"a \\\" <b>\" <c@x.org>", "\"a \\\" <b>\" <c@x.org>"},
        {"(nested (comment)) <d@x.org>", "(nested (comment)) <d@x.org>"},
        {"Jos\xc3\xa9 M <g@x.org>, \"Jos\xc3\xa9\" <h@x.org>",
         "\"Jos\xc3\xa9 M\" <g@x.org>, \"Jos\xc3\xa9\" <h@x.org>"},
        {"Team: Ann <b@x.org>, Ann [HR] <c@x.org>, a@b <d@x.org>, x; y <e@x.org>",
         "\"Team: Ann\" <b@x.org>, \"Ann [HR]\" <c@x.org>, \"a@b\" <d@x.org>, "
         "\"x; y\" <e@x.org>"},
        {"\"Doe\r\nJohn\" <e@x.org>, f@x.org (a\nb)", "\"Doe John\" <e@x.org>, f@x.org (a b)"},
        {"", ""},
        {" \r\n ", ""},
    };
    for (const Case &c : cases) EXPECT_EQ(AddressList(c.field), c.written) << c.field;
}

TEST(ScriptBlocks, NewMailAndForward) {
    ComposeFields f{"bob@example.org\r\nann@example.org", "carl@x\r\n\r\ndora@y", "Hello",
                    "line 1\r\n\r\n~!id\r\n."};
    const std::string want =
        "mail bob@example.org, ann@example.org\n"
        "~s Hello\n"
        "~c carl@x, dora@y\n"
        "line 1\n"
        "\n"
        "~~!id\n"
        ". \n"
        "~.\n";
    EXPECT_EQ(ComposeBlock('C', 0, f), want);
    EXPECT_EQ(ComposeBlock('F', 0, f), want);
}

TEST(ScriptBlocks, EmptyFields) {
    // Without a Cc there is no ~c line, but ~s stays, and the empty body still gives one empty
    // line.
    EXPECT_EQ(ComposeBlock('C', 0, {}), "mail \n~s \n\n~.\n");
}

TEST(ScriptBlocks, SubjectStaysOneLine) {
    // The break becomes a space; kept, it would put ~!id at the start of a line, where mail would
    // run it.
    ComposeFields f{"bob", "", "one\r\n~!id", ""};
    EXPECT_EQ(ComposeBlock('C', 0, f), "mail bob\n~s one ~!id\n\n~.\n");
}

TEST(ScriptBlocks, RepliesUseOnlyTheBody) {
    // The letter's case tells the replies apart: 'R' writes "r 12" and 'A' writes "R 3". The
    // body's own "~." is doubled, so only the last one ends the message.
    ComposeFields f{"bob", "carl", "Subj", "thanks\r\n~."};
    EXPECT_EQ(ComposeBlock('R', 12, f), "r 12\nthanks\n~~.\n~.\n");
    EXPECT_EQ(ComposeBlock('A', 3, f), "R 3\nthanks\n~~.\n~.\n");
}

TEST(ScriptBlocks, ReplyNumber) {
    EXPECT_EQ(ReplyNumber("12"), 12);
    EXPECT_EQ(ReplyNumber("32768"), 32768);
    EXPECT_EQ(ReplyNumber("2147483647"), 2147483647);
    // Zero means "no number". The whole text must be decimal digits without a leading zero, from 1
    // to 2147483647; one more is refused, not wrapped.
    const char *bad[] = {"", "0", "012", "2147483648", "4294967295", "3 ; ~!id", "-1", "1x"};
    for (const char *b : bad) EXPECT_EQ(ReplyNumber(b), 0) << b;
    EXPECT_EQ(ReplyNumber(nullptr), 0);
}

TEST(ScriptBlocks, LongestLine) {
    EXPECT_EQ(LongestLine(""), 0u);
    EXPECT_EQ(LongestLine("ab\nabcd\n\n"), 4u);
    // The tilde doubled at the line's start makes 8000 characters 8001. Line ends are not counted.
    std::string big = ComposeBlock('C', 0, {"bob", "", "", std::string(8000, '~')});
    EXPECT_EQ(LongestLine(big), 8001u);
}

TEST(ScriptActions, LinesInNumberOrderByStatus) {
    // Folder names lie in slots of 80 bytes, so these 160 bytes hold folders 0 and 1.
    char folders[160] = {};
    std::strcpy(folders, "work");
    std::strcpy(folders + 80, "old mail");
    // Entry 0 is skipped and a zero entry ends the list. The third value picks the line: 1 the
    // bare number, 2 "d", 4 "s" with the folder numbered by the fourth value; 0 and 3 give none.
    // Messages 7 and 8 name folders 2 and -1, which do not exist, and get no line either.
    mailinfo index[] = {
        {0, 0, 0, 0},    {1, 100, 1, 0}, {2, 200, 0, 0}, {3, 300, 2, 0},
        {4, 400, 4, 1},  {5, 500, 4, 0}, {6, 600, 3, 0}, {7, 700, 4, 2},
        {8, 800, 4, -1}, {9, 900, 1, 0}, {0, 0, 0, 0},
    };
    EXPECT_EQ(ActionLines(index, folders, sizeof folders, "none"),
              "1\n"
              "d 3\n"
              "s 4 none/old mail\n"
              "s 5 none/work\n"
              "9\n");
    // Read in the copy already: no line for 9; 3, read too, is still deleted.
    auto readBefore = [](int n) -> int8_t { return n == 3 || n == 9; };
    EXPECT_EQ(ActionLines(index, folders, sizeof folders, "none", readBefore),
              "1\nd 3\ns 4 none/old mail\ns 5 none/work\n");
}

TEST(ScriptActions, FolderPathsStartLiterally) {
    char folders[80] = "inbox";
    mailinfo index[] = {{0, 0, 0, 0}, {1, 100, 4, 0}, {0, 0, 0, 0}};
    struct Case {
        const char *dir;
        const char *line;
    };
    // A first character such as + % # or & has a meaning of its own in mail's file names, so "./"
    // goes before it. A leading ~ stays bare and can still mean a home directory.
    const Case cases[] = {
        {"none", "s 1 none/inbox\n"},
        {"/home/u/Mail", "s 1 /home/u/Mail/inbox\n"},
        {"../Mail", "s 1 ../Mail/inbox\n"},
        {"-x", "s 1 -x/inbox\n"},
        {"+Mail", "s 1 ./+Mail/inbox\n"},
        {"%x", "s 1 ./%x/inbox\n"},
        {"#x", "s 1 ./#x/inbox\n"},
        {"|x", "s 1 ./|x/inbox\n"},
        {"~/Mail", "s 1 ~/Mail/inbox\n"},
        {"=x", "s 1 ./=x/inbox\n"},
        {":x", "s 1 ./:x/inbox\n"},
        {"&", "s 1 ./&/inbox\n"},
        {"~", "s 1 ~/inbox\n"},
        {"~ann/Mail", "s 1 ~ann/Mail/inbox\n"},
        // No folder directory: the folder the script runs in, never the root.
        {"", "s 1 inbox\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ActionLines(index, folders, sizeof folders, c.dir), c.line) << c.dir;
}

TEST(ScriptActions, NoMessages) {
    // With just the skipped entry and the end entry no folder is looked up, so a null table of
    // size 0 will do.
    mailinfo index[] = {{0, 0, 0, 0}, {0, 0, 0, 0}};
    EXPECT_EQ(ActionLines(index, nullptr, 0, "dir"), "");
}

}  // namespace
