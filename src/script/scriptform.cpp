#include "script/scriptform.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "config/sizes.h"

namespace {

constexpr const char *kWordBase = "@@@@";

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// The length of the quoted string or comment that starts at `at` (its
// opening '"' or '('), or 0 when it does not end. A backslash takes the
// next character as it is; comments nest.
std::size_t Enclosed(std::string_view s, std::size_t at) {
    // The opening character settles the mode: parentheses mean nothing inside a quoted string, and
    // quotes mean nothing inside a comment.
    const bool quote = s[at] == '"';
    int depth = 0;
    for (std::size_t i = at; i < s.size(); ++i) {
        char c = s[i];
        if (c == '\\') {
            // A backslash at the very end moves i past the text, so the string or comment counts
            // as not ended.
            ++i;
        } else if (quote) {
            // The test i > at keeps the opening quote from closing the string itself.
            if (c == '"' && i > at) return i + 1 - at;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && --depth == 0) {
            // For "(a(b)c)" the depth runs 1, 2, 1, 0 and the result is 7, both outer parentheses
            // included.
            return i + 1 - at;
        }
    }
    return 0;
}

// An addr-spec that every host program takes as one address: no character
// that one of them splits at or reads as the end of the address ("," and
// ";" for bsd-mailx, ":" starting a group), and at most one "@", neither
// first nor last (what is left beside a comment written into an address,
// as in "b$(x)@example.org", is no address).
bool WholeSpec(std::string_view spec) {
    if (spec.empty() || spec.front() == '@' || spec.back() == '@') return false;
    if (std::count(spec.begin(), spec.end(), '@') > 1) return false;
    for (char c : spec) {
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) return false;
        switch (c) {
            case ' ':
            case '"':
            case '(':
            case ')':
            case '<':
            case '>':
            case ',':
            case ';':
            case ':':
            case '\\':
                return false;
            default:
                break;
        }
    }
    return true;
}

// The text on one line: each line end (CR LF, LF or CR) inside a quoted
// display name or a comment becomes a blank, so that the address stays on
// its script line.
std::string OneLine(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // The CR is dropped and the LF after it gives the blank, so that CR LF makes one blank and
        // not two.
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
        out += s[i] == '\r' || s[i] == '\n' ? ' ' : s[i];
    }
    return out;
}

// A display name as written: as typed, except that one with 8-bit text or
// one of ":", ";", "@", "[", "]" and neither quotes nor comments is put in
// quotes (GNU mail refuses such a name unquoted as a malformed address, and
// drops the mail).
std::string Phrase(std::string_view display) {
    bool quote = false;
    for (char c : display) {
        if (c == '"' || c == '(') return std::string(display);
        if (static_cast<unsigned char>(c) >= 0x80 || std::strchr(":;@[]", c)) quote = true;
    }
    if (!quote) return std::string(display);
    std::string quoted = "\"";
    for (char c : display) {
        if (c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

// One part of an address list (no top-level comma or line end in it).
bool ParsePart(std::string_view part, std::vector<MailAddress> &out) {
    part = Trim(part);
    if (part.empty()) return true;
    // An angle address: the display name before it, comments after it.
    std::size_t i = 0;
    while (i < part.size()) {
        char c = part[i];
        if (c == '"' || c == '(') {
            std::size_t n = Enclosed(part, i);
            if (n == 0) return false;
            i += n;
        } else if (c == '<') {
            break;
        } else {
            ++i;
        }
    }
    if (i < part.size()) {
        std::size_t close = part.find('>', i);
        if (close == std::string_view::npos) return false;
        std::string_view spec = Trim(part.substr(i + 1, close - i - 1));
        std::string_view display = Trim(part.substr(0, i));
        std::string_view rest = Trim(part.substr(close + 1));
        for (std::size_t j = 0; j < rest.size();) {
            if (IsBlank(rest[j])) {
                ++j;
                continue;
            }
            std::size_t n = rest[j] == '(' ? Enclosed(rest, j) : 0;
            if (n == 0) return false;
            j += n;
        }
        if (!WholeSpec(spec)) return false;
        std::string written(spec);
        if (!display.empty()) written = Phrase(display) + " <" + written + ">";
        if (!rest.empty()) written += " " + std::string(rest);
        out.push_back({OneLine(written), std::string(spec)});
        return true;
    }
    // Bare addresses, each with the comments that follow it.
    for (std::size_t j = 0; j < part.size();) {
        if (IsBlank(part[j])) {
            ++j;
        } else if (part[j] == '(') {
            std::size_t n = Enclosed(part, j);
            if (n == 0 || out.empty()) return false;
            out.back().written += " " + OneLine(part.substr(j, n));
            j += n;
        } else {
            std::size_t start = j;
            while (j < part.size() && !IsBlank(part[j]) && part[j] != '(') ++j;
            std::string_view spec = part.substr(start, j - start);
            // A comment written into the address, with no blank before it,
            // is read by each program in its own way.
            if (!WholeSpec(spec) || (j < part.size() && part[j] == '(')) return false;
            out.push_back({std::string(spec), std::string(spec)});
        }
    }
    return true;
}

// Reads the first character unchecked, so the spec must not be empty; WholeSpec sees to that for
// each address ParsePart stores.
bool StartsAsCommand(std::string_view spec) {
    switch (spec[0]) {
        case '|':
        case '/':
        case '.':
        case '+':
        case '-':
            return true;
        default:
            return false;
    }
}

// Whether a folder directory can begin a save line's file name as it is:
// the programs read "+", "%", "#", "|", "=", ":" and others specially
// there, but none of them in the middle of a name. A leading "~" is the
// home folder ("~/Mail") or a user's ("~ann/Mail") to bsd-mailx, s-nail and
// GNU mail alike, which is what a folder path written so means.
bool PlainStart(std::string_view dir) {
    if (dir.empty()) return true;
    auto c = static_cast<unsigned char>(dir[0]);
    return c >= 0x80 || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
           (c >= 'a' && c <= 'z') || c == '/' || c == '.' || c == '_' || c == '-' || c == '~';
}

std::string Invocation(std::string_view closing) {
    return kMailInvocation + std::string(closing);
}

}  // namespace

// FinishScript compares these lines byte for byte and relies on their places: the first is kept,
// the next kStopLines are dropped and the last is rebuilt with the settled word. A change in the
// order has to be matched there.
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

// FinishScript checks only the last two; the "q" counts as part of the here-document and is copied
// with it.
const char *const kClosing[kClosingLines] = {"q", "'@@@@'", "echo Done"};

std::vector<std::string> SplitFieldLines(std::string_view text) {
    // Starting with one line makes a text that ends in a line end give a last empty line: "a\r\n"
    // becomes "a" and "".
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

// Without the doubling, a typed "~." would end the mail early; it goes out as "~~.".
std::string BodyLine(std::string_view line) {
    if (line == ".") return ". ";
    if (!line.empty() && line[0] == '~') return "~" + std::string(line);
    return std::string(line);
}

bool ParseAddresses(std::string_view field, std::vector<MailAddress> &addresses, std::string &bad) {
    std::size_t start = 0;
    // The loop runs one step past the text, so that the end closes the last part just as a comma
    // does.
    for (std::size_t i = 0; i <= field.size(); ++i) {
        if (i < field.size()) {
            char c = field[i];
            if (c == '"' || c == '(') {
                std::size_t n = Enclosed(field, i);
                // The loop's own ++i adds the missing one. An unclosed string or comment is passed
                // by one character only; the part is then cut at the next separator and ParsePart
                // refuses it.
                if (n > 0) i += n - 1;
                continue;
            }
            if (c == '<') {
                // The search stops at a line end, so a "<" left open on one line cannot swallow
                // the addresses on the next. Commas between closed brackets stay in the part,
                // where WholeSpec refuses them.
                std::size_t close = field.find_first_of(">\r\n", i);
                if (close != std::string_view::npos && field[close] == '>') i = close;
                continue;
            }
            if (c != ',' && c != '\r' && c != '\n') continue;
        }
        std::string_view part = field.substr(start, i - start);
        if (!ParsePart(part, addresses)) {
            bad = std::string(Trim(part));
            // Addresses taken before the bad part stay in the vector.
            return false;
        }
        start = i + 1;
    }
    return true;
}

std::string RefusedAddress(std::string_view to, std::string_view cc) {
    for (std::string_view field : {to, cc}) {
        std::vector<MailAddress> addresses;
        std::string bad;
        // A field is parsed whole before its first characters are looked at, so a part that does
        // not parse is reported ahead of an earlier address that begins with "|".
        if (!ParseAddresses(field, addresses, bad)) return bad;
        for (const MailAddress &a : addresses) {
            if (StartsAsCommand(a.spec)) return a.written;
        }
    }
    return {};
}

std::string AddressList(std::string_view field) {
    std::vector<MailAddress> addresses;
    std::string bad;
    // The result is not looked at: parsing ends at the first bad part, and the list holds what was
    // taken up to there.
    ParseAddresses(field, addresses, bad);
    std::string list;
    for (const MailAddress &a : addresses) {
        if (!list.empty()) list += ", ";
        list += a.written;
    }
    return list;
}

std::string ComposeBlock(char mode, int reply, const ComposeFields &fields) {
    std::string block;
    // The reply commands carry only the message number, 'R' with 12 giving "r 12"; any other
    // letter falls through to a new mail.
    if (mode == 'R' || mode == 'A') {
        block += mode == 'R' ? "r " : "R ";
        block += std::to_string(reply);
        block += '\n';
    } else {
        block += "mail " + AddressList(fields.to) + '\n';
        std::vector<std::string> subject = SplitFieldLines(fields.subject);
        // The subject needs no BodyLine, because "~s " stands before it and a "~" in it never
        // begins a line.
        block += "~s ";
        for (std::size_t i = 0; i < subject.size(); ++i) {
            if (i > 0) block += ' ';
            block += subject[i];
        }
        block += '\n';
        std::string cc = AddressList(fields.cc);
        if (!cc.empty()) block += "~c " + cc + '\n';
    }
    // After BodyLine no body line can equal the "~." that ends the block.
    for (const std::string &line : SplitFieldLines(fields.body)) block += BodyLine(line) + '\n';
    block += "~.\n";
    return block;
}

// The "\n" is not counted, and a last line without one is measured to the end of the text.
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
        if (n > INT32_MAX) return 0;
    }
    return static_cast<int>(n);
}

std::string ActionLines(const mailinfo *minfo, const char *folders, std::size_t folderBytes,
                        std::string_view folderDir, int8_t (*scanStatus)(int)) {
    std::string lines;
    char buf[32];
    for (int i = 1; minfo[i].pos != 0; ++i) {
        const mailinfo &m = minfo[i];
        switch (m.status) {
            case 1:
                if (scanStatus != nullptr && scanStatus(i) != 0) break;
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
                // Without a folder directory the folder is named relative to
                // the folder the script runs in, not the root.
                std::string_view name(slot, len);
                std::string_view lead = folderDir.empty() ? name : folderDir;
                if (!PlainStart(lead) || (folderDir.empty() && name.starts_with('/')))
                    lines += "./";
                if (!folderDir.empty()) {
                    lines += folderDir;
                    lines += '/';
                }
                lines += name;
                lines += '\n';
                break;
            }
            default:
                break;
        }
    }
    return lines;
}

std::string HelperWord(std::string_view base, const std::vector<std::string_view> &lines) {
    for (int n = 0;; ++n) {
        std::string word = "'" + std::string(base) + (n > 0 ? std::to_string(n) : "") + "'";
        if (std::find(lines.begin(), lines.end(), word) == lines.end()) return word;
    }
}

std::string ClosingWord(const std::vector<std::string_view> &hereDoc) {
    return HelperWord(kWordBase, hereDoc);
}

// Works once per script: a finished one lacks the stop lines, fails the preamble check and gives
// nothing.
std::optional<std::string> FinishScript(std::string_view written) {
    std::string text;
    text.reserve(written.size());
    for (std::size_t i = 0; i < written.size(); ++i) {
        if (written[i] == '\r' && i + 1 < written.size() && written[i + 1] == '\n') continue;
        text += written[i];
    }
    // The splitting below counts on this: without a final "\n", find would return npos, end + 1
    // would wrap to 0 and the loop would never finish.
    if (text.empty() || text.back() != '\n') return std::nullopt;

    std::vector<std::string_view> lines;
    // The lines are views into text, which must stay unchanged until out is complete.
    std::string_view rest(text);
    while (!rest.empty()) {
        std::size_t end = rest.find('\n');
        lines.push_back(rest.substr(0, end));
        rest.remove_prefix(end + 1);
    }
    const std::size_t n = lines.size();
    // Ten preamble lines and two closing ones: with fewer than 12, the indexes and the
    // here-document's range below would not hold.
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
    // Copies entries 3 to 8; entry 9 is the invocation, written anew below.
    for (int i = 1 + kStopLines; i < kPreambleLines - 1; ++i) out += std::string(lines[i]) + '\n';
    out += Invocation(word) + '\n';
    for (std::string_view line : hereDoc) {
        out += line;
        out += '\n';
    }
    // This must be the very word given to Invocation, or the shell would not find the end of the
    // here-document.
    out += word + '\n';
    out += std::string(kClosing[2]) + '\n';
    return out;
}
