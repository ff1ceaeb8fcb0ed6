#include "script/scriptparts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/hostblock.h"
#include "script/scriptform.h"

namespace {

// A script as the writer writes it, with these here-document lines (CR LF
// line ends), closed by Done where `done`.
std::string Written(const std::vector<std::string> &lines, bool done) {
    std::string s;
    for (const char *l : kPreamble) s += std::string(l) + "\r\n";
    for (const std::string &l : lines) s += l + "\r\n";
    if (done) {
        for (const char *l : kClosing) s += std::string(l) + "\r\n";
    }
    return s;
}

std::string Hosted(const std::string &finished) {
    const std::vector<mailmeta> meta(4);
    return AddHostBlock(finished, meta, "x", [](int) { return std::string(); }).value_or("");
}

// One work read back from each form of its script: the same mail lines.
TEST(ReadScriptParts, TheMailLinesOfEachForm) {
    // A mail line that is the writer's closing word, one with a lone CR.
    const std::vector<std::string> work = {"mail a@b", "'@@@@'", "text\r", "~.", "d 2", "3"};
    std::vector<std::string> closed = work;
    closed.push_back("q");
    const std::string written = Written(work, true);
    const std::string finished = FinishScript(written).value_or("");
    const std::string hosted = Hosted(finished);
    struct Case {
        const char *what;
        std::string script;
        ScriptParts::Form form;
        std::vector<std::string> lines;
        std::string word;
    };
    const Case cases[] = {
        {"as written, before Done", Written(work, false), ScriptParts::Form::kWritten, work, ""},
        {"as written at Done", written, ScriptParts::Form::kWritten, closed, "'@@@@'"},
        {"finished", finished, ScriptParts::Form::kFinished, closed, "'@@@@1'"},
        {"with its host block", hosted, ScriptParts::Form::kHosted, closed, "'@@@@1'"},
    };
    for (const Case &c : cases) {
        const std::optional<ScriptParts> parts = ReadScriptParts(c.script);
        ASSERT_TRUE(parts) << c.what;
        EXPECT_EQ(parts->form, c.form) << c.what;
        EXPECT_EQ(parts->mailLines, c.lines) << c.what;
        EXPECT_EQ(parts->mailWord, c.word) << c.what;
    }
    std::string text;
    for (const std::string &l : closed) text += l + "\n";
    EXPECT_EQ(MailText(hosted), text);

    // The data, from the line the script tells its helper program.
    const std::optional<ScriptParts> parts = ReadScriptParts(hosted);
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->dataLines,
              (std::vector<std::string>{"W", "m 2 L L", "h 2 L", "m 3 L L", "h 3 L"}));
    const std::string key = "-v dataline=" + std::to_string(parts->dataLine) + " ";
    EXPECT_NE(hosted.find(key), std::string::npos);
}

TEST(ReadScriptParts, RefusesWhatIsNotSuchAScript) {
    const std::string finished = FinishScript(Written({"d 1"}, true)).value_or("");
    const std::string hosted = Hosted(finished);
    // The data said to begin a line later than they do.
    std::string moved = hosted;
    const std::size_t at = moved.find("-v dataline=") + 12;
    const std::size_t end = moved.find(' ', at);
    moved.replace(at, end - at, std::to_string(std::stol(moved.substr(at, end - at)) + 1));
    const std::string cases[] = {
        "",
        "# !/bin/csh\n",
        finished.substr(0, finished.size() - std::string("'@@@@'\necho Done\n").size()),
        finished + "echo more\n",
        hosted.substr(0, hosted.find("\n'@@@@'\n") + 1),
        hosted.substr(0, hosted.size() - 1),
        moved,
        "x" + Written({"d 1"}, true),
    };
    for (const std::string &c : cases) EXPECT_FALSE(ReadScriptParts(c)) << c.substr(0, 200);
}

}  // namespace
