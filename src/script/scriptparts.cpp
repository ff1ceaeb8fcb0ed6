#include "script/scriptparts.h"

#include <cstdlib>

#include "script/hostblock.h"
#include "script/scriptform.h"

namespace {

// The lines of a text, without their line feeds (and without the CR before
// each where `crlf`); a last line without a line feed counts too.
std::vector<std::string_view> Lines(std::string_view text, bool crlf) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (crlf && end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// What the host block's text says of where its parts are: the start of the
// line that opens the helper's here-document, of the first line that tells
// the helper where its data begin, and of the line that opens the mail
// here-document; and the line after which the data come.
struct HostMarks {
    std::string helper, dataLine, mail, beforeData;
    HostMarks() {
        const std::vector<std::string_view> t = Lines(kHostTemplate, false);
        for (std::size_t i = 0; i < t.size(); ++i) {
            const std::string_view l = t[i];
            if (helper.empty() && l.ends_with("<<@AWK@")) helper = l.substr(0, l.size() - 5);
            if (dataLine.empty() && l.find("@DATALINE@") != std::string_view::npos)
                dataLine = l.substr(0, l.find("@DATALINE@"));
            if (i + 1 < t.size() && t[i + 1] == "@HEREDOC@" && l.ends_with("@MAIL@"))
                mail = l.substr(0, l.size() - 6);
            if (i + 1 < t.size() && t[i + 1] == "@DATA@") beforeData = l;
        }
    }
};

using Views = std::vector<std::string_view>;

// The lines after `at` up to the line `word`, which `at` is left at; false
// where no line closes them.
bool HereDocument(const Views &lines, std::size_t &at, std::string_view word,
                  std::vector<std::string> &out) {
    if (word.empty()) return false;
    for (++at; at < lines.size(); ++at) {
        if (lines[at] == word) return true;
        out.emplace_back(lines[at]);
    }
    return false;
}

std::optional<ScriptParts> Written(const Views &lines) {
    if (lines.size() < kPreambleLines) return std::nullopt;
    for (int i = 0; i < kPreambleLines; ++i) {
        if (lines[i] != kPreamble[i]) return std::nullopt;
    }
    ScriptParts parts;
    std::size_t end = lines.size();
    if (end >= kPreambleLines + 2 && lines[end - 2] == kClosing[1] &&
        lines[end - 1] == kClosing[2]) {
        parts.mailWord = kClosing[1];
        end -= 2;
    }
    parts.mailLines.assign(lines.begin() + kPreambleLines, lines.begin() + end);
    return parts;
}

std::optional<ScriptParts> Finished(const Views &lines) {
    // The preamble without the lines that stop an unfinished script, and
    // the invocation with the settled word.
    constexpr std::size_t kHead = kPreambleLines - kStopLines - 1;
    if (lines.size() < kHead + 3) return std::nullopt;
    for (std::size_t i = 1; i < kHead; ++i) {
        if (lines[i] != kPreamble[i + kStopLines]) return std::nullopt;
    }
    if (!lines[kHead].starts_with(kMailInvocation)) return std::nullopt;
    ScriptParts parts;
    parts.form = ScriptParts::Form::kFinished;
    parts.mailWord = lines[kHead].substr(std::string_view(kMailInvocation).size());
    std::size_t at = kHead;
    if (!HereDocument(lines, at, parts.mailWord, parts.mailLines)) return std::nullopt;
    if (at + 2 != lines.size() || lines[at + 1] != "echo Done") return std::nullopt;
    return parts;
}

std::optional<ScriptParts> Hosted(const Views &lines) {
    static const HostMarks marks;
    ScriptParts parts;
    parts.form = ScriptParts::Form::kHosted;
    std::size_t at = 0;
    while (at < lines.size() && !lines[at].starts_with(marks.helper)) ++at;
    if (at == lines.size() ||
        !HereDocument(lines, at, lines[at].substr(marks.helper.size()), parts.helperLines)) {
        return std::nullopt;
    }
    while (at < lines.size() && !lines[at].starts_with(marks.dataLine)) ++at;
    if (at == lines.size()) return std::nullopt;
    parts.dataLine = std::atol(std::string(lines[at].substr(marks.dataLine.size())).c_str());
    while (at < lines.size() && !lines[at].starts_with(marks.mail)) ++at;
    if (at == lines.size()) return std::nullopt;
    parts.mailWord = lines[at].substr(marks.mail.size());
    if (!HereDocument(lines, at, parts.mailWord, parts.mailLines)) return std::nullopt;
    // The data: after the line that ends the commands, up to "echo Done".
    const long first = parts.dataLine;
    if (first <= static_cast<long>(at) + 2 || first > static_cast<long>(lines.size()) ||
        lines[static_cast<std::size_t>(first) - 2] != marks.beforeData ||
        lines.back() != "echo Done") {
        return std::nullopt;
    }
    parts.dataLines.assign(lines.begin() + (first - 1), lines.end() - 1);
    return parts;
}

}  // namespace

std::optional<ScriptParts> ReadScriptParts(std::string_view script) {
    const std::size_t firstEnd = script.find('\n');
    if (firstEnd == std::string_view::npos) return std::nullopt;
    if (firstEnd > 0 && script[firstEnd - 1] == '\r') return Written(Lines(script, true));
    if (!script.ends_with('\n')) return std::nullopt;
    const Views lines = Lines(script, false);
    if (lines[0] != kPreamble[0]) return std::nullopt;
    if (std::optional<ScriptParts> finished = Finished(lines)) return finished;
    return Hosted(lines);
}

std::optional<std::string> MailText(std::string_view script) {
    const std::optional<ScriptParts> parts = ReadScriptParts(script);
    if (!parts) return std::nullopt;
    std::string text;
    for (const std::string &line : parts->mailLines) text += line + "\n";
    return text;
}
