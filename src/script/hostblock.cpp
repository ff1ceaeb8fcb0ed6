#include "script/hostblock.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "mailbox/mimetext.h"
#include "script/scriptform.h"

namespace {

constexpr const char *kStartLine = "echo executing mail......";
constexpr const char *kDoneLine = "echo Done";
constexpr int kHeadLines = 6;             // the preamble up to its "endif"
// 700 sizes of at most 11 bytes make 7701 characters with the "S", below the 8000 that the compose
// window allows a script line.
constexpr std::size_t kSizesALine = 700;  // message sizes on one "S" line, at most 11 bytes each

// A kept "From " line's flags: the line before it is empty, it ends in a
// CR, and where its header lines run (the open state, two bits).
constexpr unsigned kEmptyBefore = 1, kCr = 2, kLineFlags = 3, kOpenShift = 2, kFlagBits = 4;
constexpr unsigned kClosed = 0, kIntoNext = 1, kToEnd = 2;

// The CRC of POSIX cksum (polynomial 0x04C11DB7, most significant bit
// first), eight bytes a step: tables[k][b] is the CRC of byte b followed by
// k zero bytes.
struct CrcTables {
    std::uint32_t t[8][256];
    CrcTables() {
        for (std::uint32_t b = 0; b < 256; ++b) {
            std::uint32_t c = b << 24;
            // The polynomial goes in when a set top bit is shifted out. For b = 1 seven shifts
            // bring the bit to the top and the eighth drops it, so t[0][1] is 0x04C11DB7.
            for (int i = 0; i < 8; ++i) c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
            t[0][b] = c;
        }
        for (int k = 1; k < 8; ++k) {
            for (int b = 0; b < 256; ++b) t[k][b] = (t[k - 1][b] << 8) ^ t[0][t[k - 1][b] >> 24];
        }
    }
};

std::uint32_t CksumUpdate(std::uint32_t crc, std::string_view bytes) {
    static const CrcTables tables;
    const auto &t = tables.t;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    std::size_t n = bytes.size();
    // The first four bytes are folded into the running CRC, and each byte is then looked up by how
    // many bytes follow it in the step: the first in t[7], the last in t[0]. The loop after this
    // takes the up to seven bytes left, so text fed in pieces of any size gives the same CRC.
    for (; n >= 8; n -= 8, p += 8) {
        crc ^= std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 |
               std::uint32_t{p[3]};
        crc = t[7][crc >> 24] ^ t[6][(crc >> 16) & 0xff] ^ t[5][(crc >> 8) & 0xff] ^
              t[4][crc & 0xff] ^ t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
    }
    for (; n > 0; --n, ++p) crc = (crc << 8) ^ t[0][(crc >> 24) ^ *p];
    return crc;
}

// The lines are views into text and live no longer than it. A final line end adds no empty line:
// "a\nb\n" gives "a" and "b", while "a\n\n" gives "a" and "".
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
    long long n = 0;
    std::size_t i = 0;
    while (i < rest.size() && rest[i] >= '0' && rest[i] <= '9' && n <= INT32_MAX) {
        n = n * 10 + (rest[i] - '0');
        ++i;
    }
    if (i == 0 || n > INT32_MAX || (i < rest.size() && rest[i] != ' ')) return 0;
    return static_cast<int>(n);
}

// A text for one comment line of the summary: control bytes as blanks,
// at most kSummaryText bytes (cut before a UTF-8 sequence, not inside it).
constexpr std::size_t kSummaryText = 72;
std::string CommentText(std::string_view text) {
    std::string out;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        out += u < 0x20 || u == 0x7f ? ' ' : c;
    }
    if (out.size() > kSummaryText) {
        std::size_t cut = kSummaryText - 3;
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xc0) == 0x80) --cut;
        out.resize(cut);
        out += "...";
    }
    return out;
}

// "message N (SENDER DATE SUBJECT)" as the copy's list shows it, blanks
// run together.
std::string MessageWords(int n, const std::vector<mailmeta> &meta) {
    std::string words = "message " + std::to_string(n);
    if (n <= 0 || static_cast<std::size_t>(n) >= meta.size()) return words;
    const mailmeta &m = meta[static_cast<std::size_t>(n)];
    std::string listed;
    if (m.listMade) {
        listed = m.ListText();
    } else {
        const std::string_view raw = m.ListText();
        const std::size_t fromEnd = std::min<std::size_t>(m.rawFrom, raw.size());
        const std::size_t subjectAt = std::min<std::size_t>(fromEnd + m.rawDate, raw.size());
        listed =
            mimetext::ListText(raw.substr(0, fromEnd), raw.substr(fromEnd, subjectAt - fromEnd),
                               raw.substr(subjectAt), kSummaryText);
    }
    std::string text;
    for (char c : CommentText(listed)) {
        if (c != ' ' || (!text.empty() && text.back() != ' ')) text += c;
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text.empty() ? words : words + " (" + text + ")";
}

// Comment lines naming numbers as runs ("1-3, 7, 9-10"), each line short,
// kSummaryRunLines of them at most, then how many numbers are left.
constexpr std::size_t kSummaryRunLines = 20;
void AddRuns(std::vector<std::string> &out, const std::string &what,
             const std::vector<int> &numbers) {
    if (numbers.empty()) return;
    out.push_back("#   " + what + ":");
    std::string line;
    std::size_t lines = 0;
    for (std::size_t i = 0; i < numbers.size();) {
        std::size_t j = i;
        while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) ++j;
        std::string run = std::to_string(numbers[i]);
        if (j > i) run += "-" + std::to_string(numbers[j]);
        if (line.size() + run.size() > kSummaryText) {
            if (++lines == kSummaryRunLines) {
                out.push_back("#     and " + std::to_string(numbers.size() - i) + " more");
                return;
            }
            out.push_back("#     " + line);
            line.clear();
        }
        line += (line.empty() ? "" : ", ") + run;
        i = j + 1;
    }
    out.push_back("#     " + line);
}

// The value of a header field of a header text (the lines after the "From "
// line), its continuation lines joined, each occurrence's value after the
// first following ", ". Empty where the field is absent.
std::string FieldValue(std::string_view headerText, std::string_view name) {
    std::string value;
    bool in = false;
    for (std::string_view line : Lines(headerText)) {
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) break;
        if (line[0] == ' ' || line[0] == '\t') {
            if (in) value += line;
            continue;
        }
        in = line.size() > name.size() && line[name.size()] == ':' &&
             std::equal(name.begin(), name.end(), line.begin(), [](char n, char c) {
                 return std::tolower(static_cast<unsigned char>(n)) ==
                        std::tolower(static_cast<unsigned char>(c));
             });
        if (in) {
            if (!value.empty()) value += ", ";
            value += line.substr(name.size() + 1);
        }
    }
    return value;
}

// An address that every program takes as one plain mail address, also as a
// word of a command line: letters, digits and "._+=-" around one "@", not
// beginning with a character a program reads as a pipe, a file or an option.
bool PlainAddress(std::string_view spec) {
    const std::size_t at = spec.find('@');
    if (at == 0 || at == std::string_view::npos || at + 1 == spec.size() ||
        spec.find('@', at + 1) != std::string_view::npos || spec[0] == '.' || spec[0] == '+' ||
        spec[0] == '-' || spec[0] == '=') {
        return false;
    }
    return std::all_of(spec.begin(), spec.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '@' || c == '.' || c == '_' ||
               c == '+' || c == '=' || c == '-';
    });
}

void ReplaceAll(std::string &s, std::string_view what, std::string_view with) {
    for (std::size_t at = s.find(what); at != std::string::npos;
         at = s.find(what, at + with.size())) {
        s.replace(at, what.size(), with);
    }
}

// A hash of a text, eight bytes a step, for KeyTable.
std::uint64_t TextHash(std::string_view s) {
    constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
    std::uint64_t h = s.size() * kMul;
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, s.data() + i, sizeof w);
        h = (h ^ w) * kMul;
        h ^= h >> 29;
    }
    std::uint64_t w = 0;
    if (i < s.size()) std::memcpy(&w, s.data() + i, s.size() - i);
    h = (h ^ w) * kMul;
    return h ^ (h >> 32);
}

// The keys of the work's messages, each numbered from 0 in the order
// added, looked up by their hash: open addressing in a table at least twice
// as large as the keys, each slot holding the top half of its key's hash,
// so that each message of a copy of millions costs a probe or two, mostly
// in the table alone, and no allocation. A key is kept as a few numbers
// (Stored) that `same` tells apart from a Key looked up.
template <typename Stored, typename Key, typename Same>
class KeyTable {
public:
    KeyTable(std::size_t most, Same same) : slots_(std::bit_ceil(2 * most + 2)), same_(same) {
        keys_.reserve(most);
    }

    // The key's number, adding it (as `stored`) where it is not there yet.
    std::uint32_t Add(std::uint64_t hash, const Key &key, const Stored &stored) {
        Slot &slot = slots_[Probe(hash, key)];
        if (slot.key == kEmpty) {
            slot = {static_cast<std::uint32_t>(hash >> 32),
                    static_cast<std::uint32_t>(keys_.size())};
            keys_.push_back(stored);
        }
        return slot.key;
    }
    // The key's number, or -1.
    long long Find(std::uint64_t hash, const Key &key) const {
        const std::uint32_t k = slots_[Probe(hash, key)].key;
        return k == kEmpty ? -1 : static_cast<long long>(k);
    }
    std::size_t Size() const { return keys_.size(); }

private:
    static constexpr std::uint32_t kEmpty = UINT32_MAX;
    struct Slot {
        std::uint32_t top = 0;
        std::uint32_t key = kEmpty;
    };
    std::size_t Probe(std::uint64_t hash, const Key &key) const {
        const std::size_t mask = slots_.size() - 1;
        const auto top = static_cast<std::uint32_t>(hash >> 32);
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            const Slot &slot = slots_[at];
            if (slot.key == kEmpty || (slot.top == top && same_(keys_[slot.key], key))) return at;
        }
    }
    std::vector<Slot> slots_;
    std::vector<Stored> keys_;
    Same same_;
};

// The script's text as it is made: gathered in `text` and, where `write`
// is given, handed to it whenever a megabyte has gathered, so that a script
// of many megabytes is never whole in memory.
class ScriptSink {
public:
    ScriptSink(std::string &text, const std::function<bool(std::string_view)> *write)
        : text_(text), write_(write) {}
    std::string &Text() { return text_; }
    // Hands the text on where enough has gathered (or `all`); false once
    // `write` has failed.
    bool Drain(bool all = false) {
        if (write_ != nullptr && (all || text_.size() >= kDrainAt)) {
            ok_ = ok_ && (*write_)(text_);
            text_.clear();
        }
        return ok_;
    }

private:
    static constexpr std::size_t kDrainAt = std::size_t{1} << 20;
    std::string &text_;
    const std::function<bool(std::string_view)> *write_;
    bool ok_ = true;
};

bool PlaceDataInto(ScriptSink &sink, const CopyShape &copy, const std::vector<int> &numbers,
                   const std::vector<int> &alike, const std::vector<mailmeta> &meta);

}  // namespace

// Lines of a message being written, up to "~.", are skipped, so a body line such as "5 apples"
// names no message. The commands "d 3", "r 12", a body, "~." and "3" give 3 and 12: sorted, each
// once.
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
        // Both remainders stay below 2^31, so no step comes near overflowing 64 bits. "AB" gives
        // 65 * 257 + 66 = 16771 and 65 * 263 + 66 = 17161, hence "H2:16771:17161".
        a = (a * 257 + v) % 2147483647u;
        b = (b * 263 + v) % 2147483629u;
    }
    return "H" + std::to_string(text.size()) + ":" + std::to_string(a) + ":" + std::to_string(b);
}

std::string IdentityKey(std::string_view value) {
    // The first letter keeps the two forms apart: a short value that itself begins with "H"
    // becomes "LH...".
    return value.size() > kLiteralMax ? Digest(value) : "L" + std::string(value);
}

// Line ends are escaped so that the key stays on one data line, and backslashes so that a written
// "\n" can not pass for a line end. The limit applies to the escaped length, but the digest is
// taken of the unescaped text.
std::string HeaderKey(std::string_view stable) {
    std::string escaped;
    for (char c : stable) {
        if (c == '\\')
            escaped += "\\\\";
        else if (c == '\n')
            escaped += "\\n";
        else
            escaped += c;
        if (escaped.size() > kLiteralMax) return Digest(stable);
    }
    return "L" + escaped;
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
        // A folded line begins with a blank or tab and shares the fate of the header above it, so
        // skipping changes only at a line that begins a header.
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

namespace {

// Message n's "From " line without a trailing CR, as the identity data
// name it.
std::string_view FromOf(const std::vector<mailmeta> &meta, std::size_t n) {
    std::string_view f = n < meta.size() ? meta[n].FromLine() : std::string_view();
    if (!f.empty() && f.back() == '\r') f.remove_suffix(1);
    return f;
}

// Message n's Message-ID without blanks, tabs and CRs.
std::string IdOf(const std::vector<mailmeta> &meta, std::size_t n) {
    std::string id;
    if (n < meta.size()) {
        for (char c : meta[n].MessageId()) {
            if (c != ' ' && c != '\t' && c != '\r') id += c;
        }
    }
    return id;
}

// IdentityKey(value), appended to out.
void AppendKey(std::string &out, std::string_view value) {
    if (value.size() > kLiteralMax) {
        out += Digest(value);
    } else {
        out += 'L';
        out += value;
    }
}

}  // namespace

Identities IdentityData(const std::vector<int> &numbers, const std::vector<mailmeta> &meta,
                        const std::function<std::string(int)> &headersOf) {
    // A message's Message-ID without blanks, tabs and CRs, as a view: of the
    // value itself where it has none of them (nearly always), else of a
    // copy kept in `kept`.
    std::deque<std::string> kept;
    auto idViewOf = [&](std::size_t n) -> std::string_view {
        const std::string_view id = n < meta.size() ? meta[n].MessageId() : std::string_view();
        if (id.find_first_of(" \t\r") == std::string_view::npos) return id;
        return kept.emplace_back(IdOf(meta, n));
    };
    // Whether message n's Message-ID, blanks, tabs and CRs taken out, is id.
    auto idIs = [&](std::size_t n, std::string_view id) {
        std::size_t at = 0;
        for (char c : n < meta.size() ? meta[n].MessageId() : std::string_view()) {
            if (c == ' ' || c == '\t' || c == '\r') continue;
            if (at == id.size() || id[at] != c) return false;
            ++at;
        }
        return at == id.size();
    };
    // The messages of the copy by "From " line and Message-ID, and how many
    // have each "From " line: for the lines and pairs of the work's messages
    // only, so that a copy of a million messages costs a look-up or two each.
    // A "From " line is kept as the number of a message that has it; a pair
    // as its "From " line's key and such a message's number.
    using Pair = std::pair<std::uint32_t, std::string_view>;  // a "From " line's key, an ID
    using Kept = std::pair<std::uint32_t, std::uint32_t>;
    auto sameFrom = [&](std::uint32_t n, std::string_view from) { return FromOf(meta, n) == from; };
    auto samePair = [&](const Kept &kept, const Pair &pair) {
        return kept.first == pair.first && idIs(kept.second, pair.second);
    };
    KeyTable<std::uint32_t, std::string_view, decltype(sameFrom)> froms(numbers.size(), sameFrom);
    KeyTable<Kept, Pair, decltype(samePair)> pairs(numbers.size(), samePair);
    auto pairHash = [](std::uint64_t from, std::string_view id) {
        return (from ^ TextHash(id)) * 0x9E3779B97F4A7C15ull;
    };
    // Each message of the work's "From " line and pair, by their numbers.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> keysOf;
    keysOf.reserve(numbers.size());
    for (int n : numbers) {
        const auto k = static_cast<std::uint32_t>(n);
        const std::string_view from = FromOf(meta, k), id = idViewOf(k);
        const std::uint64_t hash = TextHash(from);
        const std::uint32_t f = froms.Add(hash, from, k);
        keysOf.emplace_back(f, pairs.Add(pairHash(hash, id), {f, id}, {f, k}));
    }
    // The messages of each pair, in the copy's order: where the pair's
    // members begin in `members`, pair by pair.
    std::vector<int> fromCount(froms.Size(), 0);
    std::vector<std::uint32_t> groupStart(pairs.Size() + 1, 0);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> found;  // a pair's number, a message
    found.reserve(numbers.size());
    for (std::size_t n = 1; n < meta.size(); ++n) {
        const std::string_view from = FromOf(meta, n);
        const std::uint64_t hash = TextHash(from);
        const long long f = froms.Find(hash, from);
        if (f < 0) continue;
        ++fromCount[static_cast<std::size_t>(f)];
        const std::string_view id = idViewOf(n);
        const long long p = pairs.Find(pairHash(hash, id), {static_cast<std::uint32_t>(f), id});
        if (p < 0) continue;
        found.emplace_back(static_cast<std::uint32_t>(p), static_cast<std::uint32_t>(n));
        ++groupStart[static_cast<std::size_t>(p) + 1];
    }
    for (std::size_t p = 0; p < pairs.Size(); ++p) groupStart[p + 1] += groupStart[p];
    std::vector<std::uint32_t> members(found.size());
    {
        std::vector<std::uint32_t> next(groupStart.begin(), groupStart.end() - 1);
        for (const auto &[p, n] : found) members[next[p]++] = n;
    }
    std::vector<std::pair<std::uint32_t, std::uint32_t>>().swap(found);
    std::unordered_map<std::size_t, std::string> digests;
    auto digestOf = [&](std::size_t n) -> const std::string & {
        auto [at, made] = digests.try_emplace(n);
        if (made) at->second = HeaderKey(StableHeaders(headersOf(static_cast<int>(n))));
        return at->second;
    };
    Identities out;
    out.alike.reserve(numbers.size());
    for (std::size_t j = 0; j < numbers.size(); ++j) {
        const auto k = static_cast<std::size_t>(numbers[j]);
        int alike = 1;
        const auto [from, pair] = keysOf[j];
        const std::uint32_t first = groupStart[pair], last = groupStart[pair + 1];
        if (k < meta.size() && (IdOf(meta, k).empty() || last - first > 1)) {
            const std::string &digest = digestOf(k);
            out.headerLines.emplace_back(
                j, (fromCount[from] > 1 ? "h " : "g ") + std::to_string(k) + " " + digest);
            alike = 0;
            for (std::uint32_t m = first; m < last; ++m) alike += digestOf(members[m]) == digest;
        }
        out.alike.push_back(alike);
    }
    return out;
}

void WriteIdentityLines(const std::vector<int> &numbers, const std::vector<mailmeta> &meta,
                        const Identities &identities,
                        const std::function<void(std::string_view)> &add) {
    std::string line;
    auto header = identities.headerLines.begin();
    for (std::size_t j = 0; j < numbers.size(); ++j) {
        const auto k = static_cast<std::size_t>(numbers[j]);
        line = "m ";
        line += std::to_string(k);
        line += ' ';
        AppendKey(line, IdOf(meta, k));
        line += ' ';
        AppendKey(line, FromOf(meta, k));
        add(line);
        if (header != identities.headerLines.end() && header->first == j) add((header++)->second);
    }
}

std::vector<std::string> IdentityLines(const std::vector<int> &numbers,
                                       const std::vector<mailmeta> &meta,
                                       const Identities &identities) {
    std::vector<std::string> lines;
    WriteIdentityLines(numbers, meta, identities,
                       [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

std::vector<std::string> ReplyData(const std::vector<std::string_view> &hereDoc,
                                   const std::function<std::string(int)> &headersOf) {
    std::vector<int> replied;
    bool inBlock = false;
    for (std::string_view line : hereDoc) {
        if (inBlock) {
            inBlock = line != "~.";
            continue;
        }
        inBlock = line.starts_with("mail ") || line == "mail";
        if (line.starts_with("r ") || line.starts_with("R ")) {
            inBlock = true;
            if (const int n = NumberAt(line.substr(2)); n > 0) replied.push_back(n);
        }
    }
    std::sort(replied.begin(), replied.end());
    replied.erase(std::unique(replied.begin(), replied.end()), replied.end());
    std::vector<std::string> out;
    for (int n : replied) {
        const std::string head = headersOf(n);
        std::vector<MailAddress> from, all;
        std::string bad;
        if (!ParseAddresses(FieldValue(head, "From"), from, bad) || from.size() != 1 ||
            !ParseAddresses(FieldValue(head, "To"), all, bad) ||
            !ParseAddresses(FieldValue(head, "Cc"), all, bad)) {
            continue;
        }
        std::string line = "u " + std::to_string(n);
        std::vector<std::string> seen;
        bool plain = true;
        all.insert(all.begin(), from[0]);
        for (const MailAddress &a : all) {
            plain = plain && PlainAddress(a.spec);
            std::string lower = a.spec;
            for (char &c : lower)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (std::find(seen.begin(), seen.end(), lower) != seen.end()) continue;
            seen.push_back(lower);
            line += " " + a.spec;
        }
        std::string subject;
        for (char c : FieldValue(head, "Subject"))
            subject += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? ' ' : c;
        const std::size_t first = subject.find_first_not_of(' ');
        subject.erase(0, first == std::string::npos ? subject.size() : first);
        while (!subject.empty() && subject.back() == ' ') subject.pop_back();
        const bool re =
            subject.size() >= 3 && std::tolower(static_cast<unsigned char>(subject[0])) == 'r' &&
            std::tolower(static_cast<unsigned char>(subject[1])) == 'e' && subject[2] == ':';
        if (!re) subject = "Re: " + subject;
        if (!plain || subject.size() > kLiteralMax || line.size() > kLiteralMax) continue;
        out.push_back("t " + std::to_string(n) + " " + from[0].spec);
        out.push_back(line);
        out.push_back("j " + std::to_string(n) + " " + subject);
        std::string id;
        for (char c : FieldValue(head, "Message-ID"))
            if (c != ' ' && c != '\t') id += c;
        if (id.size() > 2 && id.size() <= kLiteralMax && id.front() == '<' && id.back() == '>' &&
            id.find_first_of("<>", 1) == id.size() - 1) {
            out.push_back("k " + std::to_string(n) + " " + id);
        }
    }
    return out;
}

// Takes the copy in pieces cut anywhere. The line's length, first five characters and last
// character carry over between calls, so "Fr" followed by "om x\n" is still seen as a "From "
// line.
void CopyShape::Feed(std::string_view bytes) {
    crc_ = CksumUpdate(crc_, bytes);
    while (!bytes.empty()) {
        const std::size_t nl = bytes.find('\n');
        const std::string_view part = bytes.substr(0, nl);
        for (std::size_t i = 0; i < part.size() && lineLength_ + static_cast<long long>(i) < 5; ++i)
            head_[lineLength_ + static_cast<long long>(i)] = part[i];
        if (!part.empty()) last_ = part.back();
        lineLength_ += static_cast<long long>(part.size());
        if (nl == std::string_view::npos) return;
        EndLine();
        bytes.remove_prefix(nl + 1);
    }
}

void CopyShape::EndLine() {
    ++lines_;
    const bool from = lineLength_ >= 5 && std::string_view(head_, 5) == "From ";
    const bool empty = lineLength_ == 0;
    if (from) {
        if (lastEmpty_ && closedAt_ == lines_ - 1) emptyBody_ = true;
        if (fromCount_ > 0) {
            if (open_) lastFlags_ = (lastFlags_ & kLineFlags) | kIntoNext << kOpenShift;
            KeepLast();
        }
        lastOffset_ = lineStart_;
        lastLine_ = lines_;
        lastFlags_ =
            (lastEmpty_ ? kEmptyBefore : 0) | (last_ == '\r' ? kCr : 0) | kToEnd << kOpenShift;
        crFrom_ = crFrom_ || last_ == '\r';
        open_ = true;
        ++fromCount_;
    } else if (open_ && (empty || (lineLength_ == 1 && last_ == '\r'))) {
        lastFlags_ = (lastFlags_ & kLineFlags) | kClosed << kOpenShift;
        open_ = false;
        closedAt_ = lines_;
    }
    lastEmpty_ = empty;
    lineStart_ += lineLength_ + 1;
    lineLength_ = 0;
    last_ = 0;
}

void CopyShape::KeepLast() {
    constexpr std::size_t kBlock = std::size_t{1} << 20, kMostBytes = 2 * 10;
    if (blocks_.empty() || blocks_.back().size() + kMostBytes > kBlock) {
        blocks_.emplace_back();
        blocks_.back().reserve(kBlock);
    }
    std::string &block = blocks_.back();
    auto put = [&](unsigned long long v) {
        for (; v >= 0x80; v >>= 7) block += static_cast<char>((v & 0x7f) | 0x80);
        block += static_cast<char>(v);
    };
    put(static_cast<unsigned long long>(lastOffset_ - keptOffset_));
    put(static_cast<unsigned long long>(lastLine_ - keptLine_) << kFlagBits | lastFlags_);
    keptOffset_ = lastOffset_;
    keptLine_ = lastLine_;
}

std::vector<CopyShape::FromLine> CopyShape::FromLines() const {
    std::vector<FromLine> out;
    out.reserve(fromCount_);
    Reader reader(*this);
    for (FromLine f; reader.Next(f);) out.push_back(f);
    return out;
}

bool CopyShape::Reader::Pull(Kept &out) {
    const std::vector<std::string> &blocks = copy_.blocks_;
    while (block_ < blocks.size() && at_ == blocks[block_].size()) {
        ++block_;
        at_ = 0;
    }
    if (block_ < blocks.size()) {
        const std::string &block = blocks[block_];
        auto get = [&] {
            unsigned long long v = 0;
            for (int shift = 0;; shift += 7) {
                const auto c = static_cast<unsigned char>(block[at_++]);
                v |= static_cast<unsigned long long>(c & 0x7f) << shift;
                if (c < 0x80) return v;
            }
        };
        offset_ += static_cast<long long>(get());
        const unsigned long long lineAndFlags = get();
        line_ += static_cast<long long>(lineAndFlags >> kFlagBits);
        out = {offset_, line_, static_cast<unsigned>(lineAndFlags & ((1u << kFlagBits) - 1))};
        return true;
    }
    if (lastPulled_ || copy_.fromCount_ == 0) return false;
    lastPulled_ = true;
    out = {copy_.lastOffset_, copy_.lastLine_, copy_.lastFlags_};
    return true;
}

bool CopyShape::Reader::Next(FromLine &out) {
    Kept kept;
    if (ahead_) {
        kept = next_;
        ahead_ = false;
    } else if (!Pull(kept)) {
        return false;
    }
    out.offset = kept.offset;
    out.line = kept.line;
    out.emptyBefore = (kept.flags & kEmptyBefore) != 0;
    out.cr = (kept.flags & kCr) != 0;
    out.openTo = 0;
    const unsigned open = kept.flags >> kOpenShift;
    if (open == kIntoNext) {
        ahead_ = Pull(next_);
        if (ahead_) out.openTo = next_.line;
    } else if (open == kToEnd) {
        out.openTo = -1;
    }
    return true;
}

std::uint32_t CopyShape::Cksum() const {
    std::uint32_t crc = crc_;
    // As cksum does, the length goes in after the data, lowest byte first and without leading
    // zeros: 300 adds 0x2C and then 0x01. The work is on a copy of crc_, so feeding can go on
    // afterwards.
    for (auto n = static_cast<unsigned long long>(Size()); n != 0; n >>= 8) {
        const char c = static_cast<char>(n & 0xff);
        crc = CksumUpdate(crc, std::string_view(&c, 1));
    }
    return ~crc;
}

bool PlainFromLine(std::string_view l) {
    if (!l.starts_with("From ")) return false;
    l.remove_prefix(5);
    std::size_t i = 0;
    while (i < l.size() && l[i] > ' ' && l[i] < 0x7f) ++i;
    if (i == 0 || i == l.size() || l[i] != ' ') return false;
    while (i < l.size() && l[i] == ' ') ++i;
    const std::string_view date = l.substr(i);
    // Each byte of the date by its kind: a letter, a digit, a blank, a
    // blank or digit, or itself.
    static constexpr std::string_view kForm = "AAA AAA _9 99:99:99 9999";
    if (date.size() != kForm.size()) return false;
    for (std::size_t k = 0; k < kForm.size(); ++k) {
        const char c = date[k], f = kForm[k];
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        const bool digit = c >= '0' && c <= '9';
        if (f == 'A' ? !letter : f == '9' ? !digit : f == '_' ? !(digit || c == ' ') : c != f)
            return false;
    }
    return true;
}

bool AppendPlaceData(std::string &out, const CopyShape &copy, const std::vector<int> &numbers,
                     const std::vector<int> &alike, const std::vector<mailmeta> &meta) {
    ScriptSink sink(out, nullptr);
    return PlaceDataInto(sink, copy, numbers, alike, meta);
}

namespace {

bool PlaceDataInto(ScriptSink &sink, const CopyShape &copy, const std::vector<int> &numbers,
                   const std::vector<int> &alike, const std::vector<mailmeta> &meta) {
    using FromLine = CopyShape::FromLine;
    if (!copy.EndsLine() || copy.FromCount() == 0 || copy.FromLineEndsInCr() ||
        numbers.size() != alike.size()) {
        return false;
    }
    for (int n : numbers) {
        const auto k = static_cast<std::size_t>(n);
        if (k == 0 || k + 1 >= meta.size() || meta[k].FromLine().empty()) return false;
    }
    // One walk through the messages and the "From " lines together, in the
    // file's order (the scan lists the messages so, and the work's numbers
    // rise): the line at which each message begins, where one does.
    CopyShape::Reader reader(copy);
    FromLine at;
    std::size_t index = 0;
    bool more = reader.Next(at);
    if (at.offset != 0) return false;
    // The "From " line at which each message of the work begins, with the
    // message's place in `numbers` from 1 and whether its header lines run
    // into the next one, in the lines' order.
    std::vector<std::tuple<std::size_t, std::uint32_t, bool>> work;
    work.reserve(numbers.size());
    // Whether each message of the copy as the scan listed it begins at a
    // "From " line of the copy: the "S" lines then give their sizes in
    // lines, taken in a second walk as they are written.
    bool sized = true;
    // Whether every host program numbers the copy's messages as the scan
    // did (see the header).
    bool uniform = copy.EndsEmpty() && !copy.EmptyBody();
    // How many lines follow the "F" line, which says so.
    std::size_t following = copy.FromCount();
    std::size_t j = 0;
    for (std::size_t n = 1; n + 1 < meta.size() && (sized || j < numbers.size()); ++n) {
        for (; more && at.offset < meta[n].fromOffset; ++index) more = reader.Next(at);
        const bool begins = more && at.offset == meta[n].fromOffset;
        if (j < numbers.size() && static_cast<std::size_t>(numbers[j]) == n) {
            if (!begins) return false;
            work.emplace_back(index, static_cast<std::uint32_t>(j + 1), at.openTo > 0);
            following += (alike[j] > 1) + (at.openTo > 0);
            ++j;
        }
        sized = sized && begins;
        if (!sized) continue;
        uniform = uniform && at.openTo == 0 && (n == 1 || at.emptyBefore) &&
                  PlainFromLine(meta[n].FromLine());
    }
    const std::size_t sizes = sized && meta.size() > 2 ? meta.size() - 2 : 0;
    uniform = uniform && sizes > 0 && sizes == copy.FromCount();
    following += (sizes + kSizesALine - 1) / kSizesALine;

    // Written a piece at a time through a buffer of fixed size: the lines
    // of a copy of millions of "From " lines cost no allocation each.
    constexpr std::size_t kPiece = 1 << 16, kLineMax = 128;
    char piece[kPiece];
    char *p = piece;
    std::string &out = sink.Text();
    auto room = [&]() {
        if (p - piece > static_cast<std::ptrdiff_t>(kPiece - kLineMax)) {
            out.append(piece, p);
            p = piece;
            sink.Drain();
        }
    };
    auto add = [&](long long v) { p = std::to_chars(p, piece + kPiece, v).ptr; };
    auto text = [&](std::string_view s) { p = std::copy(s.begin(), s.end(), p); };
    text("F ");
    add(copy.Size());
    text(" ");
    add(copy.Cksum());
    text(" ");
    add(copy.Lines());
    text(copy.EndsEmpty() ? " 1 " : " 0 ");
    add(static_cast<long long>(following));
    text(" ");
    add(uniform ? static_cast<long long>(sizes) : 0);
    text("\n");
    if (sizes > 0) {
        // Each message's size is the line of the next one's "From " line
        // less its own; the last one's runs to the copy's end.
        CopyShape::Reader begins(copy);
        FromLine b;
        auto lineOf = [&](std::size_t n) {
            while (b.offset < meta[n].fromOffset && begins.Next(b)) {
            }
            return b.line;
        };
        begins.Next(b);
        long long line = lineOf(1);
        for (std::size_t n = 1; n <= sizes; ++n) {
            const long long next = n < sizes ? lineOf(n + 1) : copy.Lines() + 1;
            room();
            text((n - 1) % kSizesALine == 0 ? "S " : " ");
            add(next - line);
            if (n % kSizesALine == 0 || n == sizes) text("\n");
            line = next;
        }
    }
    for (std::size_t j = 0; j < numbers.size(); ++j) {
        if (alike[j] <= 1) continue;
        room();
        text("A ");
        add(numbers[j]);
        text(" ");
        add(alike[j]);
        text("\n");
    }
    for (const auto &[at, j, intoNext] : work) {
        if (!intoNext) continue;
        room();
        text("O ");
        add(numbers[j - 1]);
        text("\n");
    }
    auto next = work.begin();
    CopyShape::Reader lines(copy);
    FromLine f;
    for (std::size_t i = 0; lines.Next(f); ++i) {
        const std::size_t j =
            next != work.end() && std::get<0>(*next) == i ? std::get<1>(*next++) : 0;
        room();
        add(f.line);
        text(" ");
        add(j ? numbers[j - 1] : 0);
        text(f.emptyBefore ? " 1 " : " 0 ");
        add(f.openTo);
        text(" ");
        add(j ? alike[j - 1] : 0);
        text("\n");
    }
    out.append(piece, p);
    return true;
}

}  // namespace

std::vector<std::string> PlaceData(const CopyShape &copy, const std::vector<int> &numbers,
                                   const std::vector<int> &alike,
                                   const std::vector<mailmeta> &meta) {
    std::string text;
    if (!AppendPlaceData(text, copy, numbers, alike, meta)) return {};
    std::vector<std::string> out;
    for (std::string_view line : Lines(text)) out.emplace_back(line);
    return out;
}

std::vector<std::string> WorkSummary(const std::vector<std::string_view> &hereDoc,
                                     const std::vector<mailmeta> &meta) {
    std::vector<std::string> out = {"# The work of this script, as Penstand wrote it:"};
    std::vector<int> read, deleted;
    std::size_t more = 0;
    auto item = [&](const std::string &text) {
        if (out.size() <= kSummaryItems) {
            out.push_back("#   " + text);
        } else {
            ++more;
        }
    };
    for (std::size_t i = 0; i < hereDoc.size(); ++i) {
        const std::string_view line = hereDoc[i];
        if (line.starts_with("mail ") || line.starts_with("r ") || line.starts_with("R ")) {
            std::string text;
            if (line[0] == 'm') {
                text = "a mail to " + CommentText(line.substr(5));
                std::string subject, cc;
                for (std::size_t j = i + 1; j < hereDoc.size() && hereDoc[j] != "~."; ++j) {
                    if (hereDoc[j].starts_with("~s ")) subject = CommentText(hereDoc[j].substr(3));
                    if (hereDoc[j].starts_with("~c ")) cc = CommentText(hereDoc[j].substr(3));
                }
                if (!cc.empty()) text += ", cc " + cc;
                text += ", subject \"" + subject + "\"";
            } else {
                text =
                    std::string(line[0] == 'r' ? "a reply to the sender of "
                                               : "a reply to the sender and every recipient of ") +
                    MessageWords(NumberAt(line.substr(2)), meta);
            }
            item(text);
            while (i + 1 < hereDoc.size() && hereDoc[i] != "~.") ++i;
        } else if (line.starts_with("d ")) {
            deleted.push_back(NumberAt(line.substr(2)));
        } else if (line.starts_with("s ")) {
            const int n = NumberAt(line.substr(2));
            const std::size_t at = line.find(' ', 2);
            item("save " + MessageWords(n, meta) + " into " +
                 CommentText(at == std::string_view::npos ? "" : line.substr(at + 1)));
        } else if (const int n = NumberAt(line); n > 0) {
            read.push_back(n);
        }
    }
    if (more > 0)
        out.push_back("#   and " + std::to_string(more) + " more mails, replies and saves");
    AddRuns(out, "mark read, messages", read);
    AddRuns(out, "delete, messages", deleted);
    if (out.size() == 1) out.push_back("#   nothing: no mail, and no message is acted on");
    out.push_back("# The numbers are the copy's; the check finds each message on the host first.");
    out.push_back("# To see what a run would do now, and change nothing: csh quill.out check");
    return out;
}

namespace {

// The script to run on the host, through `sink`; false, having written
// nothing, where `finished` or `id` is not what AddHostBlock takes, and where
// the sink's writing failed.
bool HostScriptInto(ScriptSink &sink, std::string_view finished, const std::vector<mailmeta> &meta,
                    std::string_view id, const std::function<std::string(int)> &headersOf,
                    const std::function<std::optional<CopyShape>()> &copyOf) {
    if (finished.empty() || finished.back() != '\n' || id.empty()) return false;
    for (char c : id) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
    }
    std::vector<std::string_view> lines = Lines(finished);
    const std::size_t n = lines.size();
    if (n < kHeadLines + 4) return false;
    if (lines[0] != kPreamble[0]) return false;
    for (int i = 1; i < kHeadLines; ++i) {
        if (lines[i] != kPreamble[i + kStopLines]) return false;
    }
    if (lines[kHeadLines] != kStartLine || !lines[kHeadLines + 1].starts_with(kMailInvocation) ||
        lines[n - 1] != kDoneLine) {
        return false;
    }
    const std::string_view mailWord =
        lines[kHeadLines + 1].substr(std::string_view(kMailInvocation).size());
    if (mailWord.empty() || lines[n - 2] != mailWord) return false;
    // The here-document's lines, in place of the script's; and their text,
    // each line with its line feed, which is what the script takes of them:
    // the lines are let go before the identities are looked up.
    const auto hereBegin = static_cast<std::size_t>(lines[kHeadLines + 2].data() - finished.data());
    const auto hereEnd = static_cast<std::size_t>(lines[n - 2].data() - finished.data());
    const std::string_view hereText = finished.substr(hereBegin, hereEnd - hereBegin);
    lines.erase(lines.end() - 2, lines.end());
    lines.erase(lines.begin(), lines.begin() + kHeadLines + 2);
    std::vector<std::string_view> hereDoc = std::move(lines);
    if (std::find(hereDoc.begin(), hereDoc.end(), mailWord) != hereDoc.end()) return false;

    const std::vector<int> numbers = GuardedNumbers(hereDoc);
    const std::vector<std::string_view> templateLines = Lines(kHostTemplate);
    // The data's first line: the template's lines before it, the here-
    // document's lines in place of its own.
    const auto dataAt = std::find(templateLines.begin(), templateLines.end(), "@DATA@");
    const std::vector<std::string> summary = WorkSummary(hereDoc, meta);
    const std::vector<std::string> replies = ReplyData(hereDoc, headersOf);
    const std::size_t hereLines = hereDoc.size();
    std::vector<std::string_view>().swap(hereDoc);
    const Identities identities = IdentityData(numbers, meta, headersOf);
    // The copy's shape last, as it may still be being taken.
    std::optional<CopyShape> copy;
    if (!numbers.empty() && copyOf) copy = copyOf();

    std::string &out = sink.Text();
    const std::string dataLine = std::to_string(
        static_cast<std::size_t>(dataAt - templateLines.begin()) + hereLines + summary.size());
    auto add = [&](std::string_view line) {
        out += line;
        out += '\n';
        sink.Drain();
    };
    for (std::size_t i = 0; i < templateLines.size(); ++i) {
        const std::string_view line = templateLines[i];
        if (i == 1) {
            for (const std::string &l : summary) add(l);
        }
        if (line == "@DATA@") {
            if (copy) PlaceDataInto(sink, *copy, numbers, identities.alike, meta);
            add("W");
            WriteIdentityLines(numbers, meta, identities, add);
            for (const std::string &d : replies) add(d);
        } else if (line == "@HEREDOC@") {
            constexpr std::size_t kPiece = std::size_t{1} << 20;
            for (std::size_t at = 0; at < hereText.size(); at += kPiece) {
                out += hereText.substr(at, kPiece);
                sink.Drain();
            }
        } else {
            std::string l(line);
            ReplaceAll(l, "@ID@", id);
            ReplaceAll(l, "@AWK@", HelperWord("QUILL_AWK", templateLines));
            ReplaceAll(l, "@MAIL@", mailWord);
            ReplaceAll(l, "@NAMED@", std::to_string(numbers.size()));
            ReplaceAll(l, "@DATALINE@", dataLine);
            add(l);
        }
    }
    return sink.Drain(true);
}

}  // namespace

std::optional<std::string> AddHostBlock(std::string_view finished,
                                        const std::vector<mailmeta> &meta, std::string_view id,
                                        const std::function<std::string(int)> &headersOf,
                                        const std::function<std::optional<CopyShape>()> &copyOf) {
    std::string out;
    ScriptSink sink(out, nullptr);
    if (!HostScriptInto(sink, finished, meta, id, headersOf, copyOf)) return std::nullopt;
    return out;
}

bool WriteHostScript(std::string_view finished, const std::vector<mailmeta> &meta,
                     std::string_view id, const std::function<std::string(int)> &headersOf,
                     const std::function<std::optional<CopyShape>()> &copyOf,
                     const std::function<bool(std::string_view)> &write) {
    std::string out;
    ScriptSink sink(out, &write);
    return HostScriptInto(sink, finished, meta, id, headersOf, copyOf);
}
