#include "script/scriptform.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr const char *kWordBase = "@@@@";

constexpr int kFolderSlot = 80;

bool IsAddressSeparator(char c) {
    return c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n';
}

std::string Invocation(std::string_view closing) {
    return "mail > mail_log <<" + std::string(closing);
}

}  // namespace

const char *const kPreamble[kPreambleLines] = {
    "# !/bin/csh",
    "echo 'quill: this script is not finished: Penstand must finish it (Done); nothing was done' #",
    "exit 1 #",
    "echo 'the mail_log file will contain the log of this mail session'",
    "if (-f mail_log) then",
    "echo removing old mail_log file",
    "/usr/bin/rm mail_log",
    "endif",
    "echo executing mail......",
    "mail > mail_log <<'@@@@'",
};

const char *const kClosing[kClosingLines] = {"q", "'@@@@'", "echo Done"};

std::vector<std::string> SplitFieldLines(std::string_view text) {
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (c == '\n') {
            lines.emplace_back();
        } else if (c != '\0') {
            lines.back() += c;
        }
    }
    return lines;
}

std::string BodyLine(std::string_view line) {
    if (line == ".") return ". ";
    if (!line.empty() && line[0] == '~') return "~" + std::string(line);
    return std::string(line);
}

std::string RefusedAddress(std::string_view to, std::string_view cc) {
    for (std::string_view field : {to, cc}) {
        std::size_t i = 0;
        while (i < field.size()) {
            while (i < field.size() && IsAddressSeparator(field[i])) ++i;
            std::size_t start = i;
            while (i < field.size() && !IsAddressSeparator(field[i])) ++i;
            if (start == i) continue;
            std::string_view word = field.substr(start, i - start);
            switch (word[0]) {
                case '|':
                case '/':
                case '.':
                case '+':
                case '-':
                    return std::string(word);
                default:
                    break;
            }
        }
    }
    return {};
}

std::string ComposeBlock(char mode, int reply, const ComposeFields &fields) {
    std::string block;
    if (mode == 'R' || mode == 'A') {
        block += mode == 'R' ? "r " : "R ";
        block += std::to_string(reply);
        block += '\n';
    } else {
        block += "mail ";
        for (const std::string &line : SplitFieldLines(fields.to)) block += line + ' ';
        block += '\n';
        std::vector<std::string> subject = SplitFieldLines(fields.subject);
        block += "~s ";
        for (std::size_t i = 0; i < subject.size(); ++i) {
            if (i > 0) block += ' ';
            block += subject[i];
        }
        block += '\n';
        for (const std::string &line : SplitFieldLines(fields.cc)) {
            if (!line.empty()) block += "~c " + line + '\n';
        }
    }
    for (const std::string &line : SplitFieldLines(fields.body)) block += BodyLine(line) + '\n';
    block += "~.\n";
    return block;
}

std::size_t LongestLine(std::string_view text) {
    std::size_t longest = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        if (end - start > longest) longest = end - start;
        start = end + 1;
    }
    return longest;
}

int ReplyNumber(const char *reference) {
    if (reference == nullptr || *reference < '1' || *reference > '9') return 0;
    long n = 0;
    for (const char *p = reference; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') return 0;
        n = n * 10 + (*p - '0');
        if (n > 32767) return 0;
    }
    return static_cast<int>(n);
}

std::string ActionLines(const mailinfo *minfo, const char *folders, std::size_t folderBytes,
                        std::string_view folderDir) {
    std::string lines;
    char buf[32];
    for (int i = 1; minfo[i].pos != 0; ++i) {
        const mailinfo &m = minfo[i];
        switch (m.status) {
            case 1:
                std::snprintf(buf, sizeof buf, "%d\n", m.num);
                lines += buf;
                break;
            case 2:
                std::snprintf(buf, sizeof buf, "d %d\n", m.num);
                lines += buf;
                break;
            case 4: {
                if (m.folder < 0 ||
                    static_cast<std::size_t>(m.folder + 1) * kFolderSlot > folderBytes) {
                    break;
                }
                const char *slot = folders + static_cast<std::size_t>(m.folder) * kFolderSlot;
                std::size_t len = 0;
                while (len < kFolderSlot && slot[len] != '\0') ++len;
                std::snprintf(buf, sizeof buf, "s %d ", m.num);
                lines += buf;
                lines += folderDir;
                lines += '/';
                lines.append(slot, len);
                lines += '\n';
                break;
            }
            default:
                break;
        }
    }
    return lines;
}

std::string ClosingWord(const std::vector<std::string_view> &hereDoc) {
    for (int n = 0;; ++n) {
        std::string word = "'" + std::string(kWordBase) + (n > 0 ? std::to_string(n) : "") + "'";
        bool taken = false;
        for (std::string_view line : hereDoc) {
            if (line == word) {
                taken = true;
                break;
            }
        }
        if (!taken) return word;
    }
}

std::optional<std::string> FinishScript(std::string_view written) {
    std::string text;
    text.reserve(written.size());
    for (std::size_t i = 0; i < written.size(); ++i) {
        if (written[i] == '\r' && i + 1 < written.size() && written[i + 1] == '\n') continue;
        text += written[i];
    }
    if (text.empty() || text.back() != '\n') return std::nullopt;

    std::vector<std::string_view> lines;
    std::string_view rest(text);
    while (!rest.empty()) {
        std::size_t end = rest.find('\n');
        lines.push_back(rest.substr(0, end));
        rest.remove_prefix(end + 1);
    }
    const std::size_t n = lines.size();
    if (n < kPreambleLines + 2) return std::nullopt;
    for (int i = 0; i < kPreambleLines; ++i) {
        if (lines[i] != kPreamble[i]) return std::nullopt;
    }
    if (lines[n - 2] != kClosing[1] || lines[n - 1] != kClosing[2]) return std::nullopt;

    std::vector<std::string_view> hereDoc(lines.begin() + kPreambleLines, lines.end() - 2);
    const std::string word = ClosingWord(hereDoc);

    // The finished script, section by section. Its head is the preamble up
    // to its "endif", without the lines that stop an unfinished script; a
    // block that prepares the host goes after the head and before the start
    // of mail.
    std::string out;
    out.reserve(text.size() + 16);
    out += std::string(lines[0]) + '\n';
    for (int i = 1 + kStopLines; i < kPreambleLines - 1; ++i) out += std::string(lines[i]) + '\n';
    out += Invocation(word) + '\n';
    for (std::string_view line : hereDoc) {
        out += line;
        out += '\n';
    }
    out += word + '\n';
    out += std::string(kClosing[2]) + '\n';
    return out;
}
