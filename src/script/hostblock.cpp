#include "script/hostblock.h"

#include <algorithm>
#include <cstdlib>

#include "script/scriptform.h"

namespace {

constexpr const char *kStartLine = "echo executing mail......";
constexpr const char *kPlainStart = "mail > mail_log <<";
constexpr const char *kDoneLine = "echo Done";
constexpr int kHeadLines = 6;  // the preamble up to its "endif"

std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        if (end == std::string_view::npos) end = text.size();
        lines.push_back(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return lines;
}

// The message number at the start of `rest` ("12" or "12 ..."), or 0.
int NumberAt(std::string_view rest) {
    int n = 0;
    std::size_t i = 0;
    while (i < rest.size() && rest[i] >= '0' && rest[i] <= '9' && n <= 32767) {
        n = n * 10 + (rest[i] - '0');
        ++i;
    }
    if (i == 0 || (i < rest.size() && rest[i] != ' ')) return 0;
    return n;
}

void ReplaceAll(std::string &s, std::string_view what, std::string_view with) {
    for (std::size_t at = s.find(what); at != std::string::npos;
         at = s.find(what, at + with.size())) {
        s.replace(at, what.size(), with);
    }
}

}  // namespace

std::vector<int> GuardedNumbers(const std::vector<std::string_view> &hereDoc) {
    std::vector<int> numbers;
    bool inBlock = false;
    for (std::string_view line : hereDoc) {
        if (inBlock) {
            inBlock = line != "~.";
            continue;
        }
        int n = 0;
        if (line.starts_with("mail ") || line == "mail") {
            inBlock = true;
        } else if (line.starts_with("r ") || line.starts_with("R ")) {
            inBlock = true;
            n = NumberAt(line.substr(2));
        } else if (line.starts_with("d ") || line.starts_with("s ")) {
            n = NumberAt(line.substr(2));
        } else {
            n = NumberAt(line);
        }
        if (n > 0) numbers.push_back(n);
    }
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

std::vector<std::string> GuardData(const std::vector<int> &numbers,
                                   const std::vector<mailmeta> &meta) {
    std::vector<std::string> data;
    for (int n : numbers) {
        data.push_back("n " + std::to_string(n));
        const mailmeta *m = static_cast<std::size_t>(n) < meta.size() ? &meta[n] : nullptr;
        data.push_back("f " + (m != nullptr ? std::string(m->fromLine) : std::string()));
        if (m != nullptr && !m->messageId.empty()) data.push_back("i " + std::string(m->messageId));
    }
    return data;
}

std::string HelperWord(std::string_view base, const std::vector<std::string_view> &lines) {
    for (int n = 0;; ++n) {
        std::string word = "'" + std::string(base) + (n > 0 ? std::to_string(n) : "") + "'";
        if (std::find(lines.begin(), lines.end(), word) == lines.end()) return word;
    }
}

std::optional<std::string> AddHostBlock(std::string_view finished,
                                        const std::vector<mailmeta> &meta) {
    if (finished.empty() || finished.back() != '\n') return std::nullopt;
    const std::vector<std::string_view> lines = Lines(finished);
    const std::size_t n = lines.size();
    if (n < kHeadLines + 4) return std::nullopt;
    for (int i = 0; i < kHeadLines; ++i) {
        if (lines[i] != kPreamble[i]) return std::nullopt;
    }
    if (lines[kHeadLines] != kStartLine || !lines[kHeadLines + 1].starts_with(kPlainStart) ||
        lines[n - 1] != kDoneLine) {
        return std::nullopt;
    }
    const std::string_view mailWord =
        lines[kHeadLines + 1].substr(std::string_view(kPlainStart).size());
    if (mailWord.empty() || lines[n - 2] != mailWord) return std::nullopt;
    const std::vector<std::string_view> hereDoc(lines.begin() + kHeadLines + 2, lines.end() - 2);
    if (std::find(hereDoc.begin(), hereDoc.end(), mailWord) != hereDoc.end()) return std::nullopt;

    const std::vector<std::string> data = GuardData(GuardedNumbers(hereDoc), meta);
    const std::vector<std::string_view> dataLines(data.begin(), data.end());
    const std::vector<std::string_view> templateLines = Lines(kHostTemplate);

    std::string block;
    for (std::string_view line : templateLines) {
        if (line == "@GUARD@") {
            for (const std::string &d : data) block += d + '\n';
        } else if (line == "@HEREDOC@") {
            for (std::string_view h : hereDoc) {
                block += h;
                block += '\n';
            }
        } else {
            std::string l(line);
            ReplaceAll(l, "@AWK@", HelperWord("QUILL_AWK", templateLines));
            ReplaceAll(l, "@GRD@", HelperWord("QUILL_GUARD", dataLines));
            ReplaceAll(l, "@MAIL@", mailWord);
            block += l + '\n';
        }
    }

    std::string out;
    out.reserve(finished.size() + block.size());
    for (int i = 0; i < kHeadLines; ++i) {
        out += lines[i];
        out += '\n';
    }
    out += block;
    out += kDoneLine;
    out += '\n';
    return out;
}
