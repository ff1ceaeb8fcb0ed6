#include "script/hostblock.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <unordered_map>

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

std::string Digest(std::string_view text) {
    std::uint64_t a = 0, b = 0;
    for (char c : text) {
        const auto v = static_cast<unsigned char>(c);
        a = (a * 257 + v) % 2147483647u;
        b = (b * 263 + v) % 2147483629u;
    }
    return "H" + std::to_string(text.size()) + ":" + std::to_string(a) + ":" + std::to_string(b);
}

std::string IdentityKey(std::string_view value) {
    return value.size() > kLiteralMax ? Digest(value) : "L" + std::string(value);
}

std::string StableHeaders(std::string_view headerText) {
    static constexpr std::string_view kRewritten[] = {
        "status:",     "x-status:",   "x-uid:",          "x-imap:",
        "x-imapbase:", "x-keywords:", "content-length:", "lines:"};
    std::string out;
    bool skipping = false;
    for (std::string_view line : Lines(headerText)) {
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) break;
        if (line[0] != ' ' && line[0] != '\t') {
            skipping = false;
            for (std::string_view name : kRewritten) {
                if (line.size() >= name.size() &&
                    std::equal(name.begin(), name.end(), line.begin(), [](char n, char c) {
                        return n == std::tolower(static_cast<unsigned char>(c));
                    })) {
                    skipping = true;
                }
            }
        }
        if (skipping) continue;
        out += line;
        out += '\n';
    }
    return out;
}

std::vector<std::string> IdentityData(const std::vector<int> &numbers,
                                      const std::vector<mailmeta> &meta,
                                      const std::function<std::string(int)> &headersOf) {
    auto fromOf = [&](std::size_t n) {
        std::string_view f = n < meta.size() ? meta[n].fromLine : std::string_view();
        if (!f.empty() && f.back() == '\r') f.remove_suffix(1);
        return f;
    };
    auto idOf = [&](std::size_t n) {
        std::string id;
        if (n < meta.size()) {
            for (char c : meta[n].messageId) {
                if (c != ' ' && c != '\t' && c != '\r') id += c;
            }
        }
        return id;
    };
    // How many messages of the copy have each "From " line and Message-ID.
    std::unordered_map<std::string, int> pairCount;
    for (std::size_t n = 1; n < meta.size(); ++n) {
        std::string pair(fromOf(n));
        pair += '\n';
        pair += idOf(n);
        ++pairCount[pair];
    }
    std::vector<std::string> data;
    for (int n : numbers) {
        const auto k = static_cast<std::size_t>(n);
        const std::string_view from = fromOf(k);
        const std::string id = idOf(k);
        data.push_back("n " + std::to_string(n));
        data.push_back("f " + IdentityKey(from));
        data.push_back("i " + IdentityKey(id));
        if (k < meta.size() && (id.empty() || pairCount[std::string(from) + '\n' + id] > 1)) {
            data.push_back("h " + Digest(StableHeaders(headersOf(n))));
        }
        data.push_back("s " + std::string(from.substr(0, 100)));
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
                                        const std::vector<mailmeta> &meta, std::string_view id,
                                        const std::function<std::string(int)> &headersOf) {
    if (finished.empty() || finished.back() != '\n' || id.empty()) return std::nullopt;
    for (char c : id) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return std::nullopt;
    }
    const std::vector<std::string_view> lines = Lines(finished);
    const std::size_t n = lines.size();
    if (n < kHeadLines + 4) return std::nullopt;
    if (lines[0] != kPreamble[0]) return std::nullopt;
    for (int i = 1; i < kHeadLines; ++i) {
        if (lines[i] != kPreamble[i + kStopLines]) return std::nullopt;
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

    const std::vector<std::string> data = IdentityData(GuardedNumbers(hereDoc), meta, headersOf);
    const std::vector<std::string_view> dataLines(data.begin(), data.end());
    const std::vector<std::string_view> templateLines = Lines(kHostTemplate);

    std::string out;
    out.reserve(finished.size() + std::string_view(kHostTemplate).size() + data.size() * 64);
    for (std::string_view line : templateLines) {
        if (line == "@WANTDATA@") {
            for (const std::string &d : data) out += d + '\n';
        } else if (line == "@HEREDOC@") {
            for (std::string_view h : hereDoc) {
                out += h;
                out += '\n';
            }
        } else {
            std::string l(line);
            ReplaceAll(l, "@ID@", id);
            ReplaceAll(l, "@AWK@", HelperWord("QUILL_AWK", templateLines));
            ReplaceAll(l, "@WANT@", HelperWord("QUILL_WANT", dataLines));
            ReplaceAll(l, "@MAIL@", mailWord);
            out += l + '\n';
        }
    }
    out += kDoneLine;
    out += '\n';
    return out;
}
