// The output script read back: the parts that its readers (the test driver,
// the tests, the benchmarks) take from it, in each of its forms, found as the
// writer and the host block put them, so that no reader parses the script's
// form for itself.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ScriptParts {
    enum class Form {
        kWritten,   // as written during the work: CR LF line ends, the preamble
                    // that stops it, "'@@@@'" and "echo Done" once Done wrote them
        kFinished,  // the finishing rewrite: LF line ends, the settled closing word
        kHosted,    // finished with the host block
    };
    Form form = Form::kWritten;
    // The lines of the mail here-document, each without its line end: what
    // the host's mail program is fed.
    std::vector<std::string> mailLines;
    // Its closing line; empty in a written script that Done has not closed.
    std::string mailWord;
    // In a script with its host block: the lines of its helper program, the
    // line where the script tells the helper that its data begin (counted from
    // 1), and the lines from there up to the script's last line, "echo Done".
    std::vector<std::string> helperLines;
    long dataLine = 0;
    std::vector<std::string> dataLines;
};

// The parts of a script in any of its forms; none where the text is not such
// a script (its head is not the writer's, a here-document is not closed, or
// the data are not where the script says).
std::optional<ScriptParts> ReadScriptParts(std::string_view script);

// The mail lines of a script, each ending in "\n": what the mail program is
// fed. None where the text is not such a script.
std::optional<std::string> MailText(std::string_view script);
