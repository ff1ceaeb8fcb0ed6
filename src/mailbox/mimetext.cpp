// Mail decoded for reading, on GMime: its parser takes the message apart,
// its filters undo the transfer encodings and convert charsets. What GMime
// does not do is here: format=flowed joining, HTML to text, the list line,
// and a quicker decoder of the encoded words in the few header values that
// the list needs of every message (the library decodes those it refuses).
//
// Sections: small helpers; header texts and the list line; the body's text
// (lines, flowed, HTML); walking a message's parts; the entry points.
#include "mailbox/mimetext.h"

#include <fcntl.h>
#include <gmime/gmime.h>
#include <iconv.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

#include "win/text.h"

namespace mimetext {

namespace {

// ---- small helpers

void EnsureInit() {
    static const bool done = [] {
        g_mime_init();
        return true;
    }();
    (void)done;
}

// GLib's strings and GObjects, released when they go out of scope.
struct GFreeDeleter {
    void operator()(void *p) const { g_free(p); }
};
using GText = std::unique_ptr<char, GFreeDeleter>;

template <typename T>
struct Ref {
    T *p = nullptr;
    explicit Ref(T *q = nullptr) : p(q) {}
    Ref(const Ref &) = delete;
    Ref &operator=(const Ref &) = delete;
    ~Ref() {
        if (p) g_object_unref(p);
    }
    T *get() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view TrimView(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

bool IsAscii(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

bool IsUtf8(std::string_view s) {
    return win::IsWellFormed(s);
}

// Text that is not UTF-8 shown as the library's fallback charsets make it;
// a byte they leave that is still no part of a well-formed sequence, as
// the layer shows every such byte (win::WellFormed).
std::string AsUtf8(std::string_view s) {
    if (IsUtf8(s)) return std::string(s);
    // The library's fallback charsets are set up by its initialisation,
    // which the quick paths that lead here have not needed yet.
    EnsureInit();
    GText text(g_mime_utils_decode_8bit(nullptr, s.data(), s.size()));
    return win::WellFormed(text ? std::string_view(text.get()) : s);
}

// Text made well formed, for what the entry points hand out.
std::string Utf8Text(std::string s) {
    if (IsUtf8(s)) return s;
    return AsUtf8(s);
}

// Blanks for tabs and line ends, runs of blanks as one, none at the ends.
std::string Flatten(std::string_view s) {
    std::string out(s.size(), '\0');
    char *to = out.data();
    bool blank = true;
    for (char c : s) {
        auto u = static_cast<unsigned char>(c);
        if (u > ' ' && u != 0x7F) {
            *to++ = c;
            blank = false;
        } else if (IsBlank(c) || c == '\v' || c == '\f') {
            if (!blank) *to++ = ' ';
            blank = true;
        }
    }
    if (to > out.data() && to[-1] == ' ') --to;
    out.resize(static_cast<size_t>(to - out.data()));
    return out;
}

// ---- header texts and the list line

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool SameNoCase(std::string_view a, const char *b) {
    size_t k = 0;
    for (; k < a.size() && b[k]; ++k)
        if (g_ascii_tolower(a[k]) != b[k]) return false;
    return k == a.size() && b[k] == '\0';
}

// A converter to UTF-8 for each charset seen in a header, kept open for the
// run (a few dozen at most): the list decodes a few header values of every
// message, and opening a converter can mean loading the charset's module.
// Null for a charset the C library does not know.
// Each thread keeps its own (a converter is not to be shared).
struct Converters {
    std::map<std::string, iconv_t, std::less<>> byName;
    ~Converters() {
        for (auto &[name, cd] : byName)
            if (cd) iconv_close(cd);
    }
};

iconv_t ConverterFor(std::string_view charset) {
    thread_local Converters converters;
    auto &kept = converters.byName;
    constexpr size_t kMostKept = 64;
    std::string name(charset);
    for (char &c : name) c = g_ascii_tolower(c);
    auto it = kept.find(name);
    if (it != kept.end()) return it->second;
    if (kept.size() >= kMostKept) return nullptr;
    EnsureInit();
    iconv_t cd = iconv_open("UTF-8", g_mime_charset_iconv_name(name.c_str()));
    if (cd == reinterpret_cast<iconv_t>(-1)) cd = nullptr;
    kept.emplace(std::move(name), cd);
    return cd;
}

// Appends `bytes` in `charset` to out as UTF-8; false when the charset is
// not known or the bytes are not text in it.
bool AppendConverted(std::string &out, std::string_view charset, std::string_view bytes) {
    if (SameNoCase(charset, "utf-8") || SameNoCase(charset, "us-ascii")) {
        out.append(bytes);
        return true;
    }
    if (SameNoCase(charset, "iso-8859-1") || SameNoCase(charset, "latin1")) {
        for (unsigned char c : bytes) win::AppendUtf8(out, c);
        return true;
    }
    iconv_t cd = ConverterFor(charset);
    if (!cd) return false;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    size_t at = out.size();
    out.resize(at + bytes.size() * 4 + 8);
    char *in = const_cast<char *>(bytes.data());
    size_t inLeft = bytes.size();
    char *to = out.data() + at;
    size_t toLeft = out.size() - at;
    size_t r = iconv(cd, &in, &inLeft, &to, &toLeft);
    if (r != static_cast<size_t>(-1)) r = iconv(cd, nullptr, nullptr, &to, &toLeft);
    out.resize(static_cast<size_t>(to - out.data()));
    return r != static_cast<size_t>(-1);
}

// Decodes the Q or B text of an encoded word into bytes; false when it is
// not well formed.
bool DecodeWordText(char form, std::string_view text, std::string &bytes) {
    bytes.clear();
    bytes.reserve(text.size());
    if (form == 'q' || form == 'Q') {
        for (size_t k = 0; k < text.size(); ++k) {
            char c = text[k];
            if (c == '_') {
                bytes.push_back(' ');
            } else if (c == '=') {
                if (k + 2 >= text.size() || HexValue(text[k + 1]) < 0 || HexValue(text[k + 2]) < 0)
                    return false;
                bytes.push_back(
                    static_cast<char>(HexValue(text[k + 1]) * 16 + HexValue(text[k + 2])));
                k += 2;
            } else {
                bytes.push_back(c);
            }
        }
        return true;
    }
    if (form != 'b' && form != 'B') return false;
    uint32_t acc = 0;
    int bits = 0;
    for (char c : text) {
        if (c == '=') break;
        int v = Base64Value(c);
        if (v < 0) return false;
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<char>((acc >> bits) & 0xFF));
        }
    }
    return true;
}

// RFC 2047 encoded words in a flattened ASCII value, decoded with the C
// library's converters: the list decodes a few header values of every
// message, which the library's decoder does several times slower. False,
// with nothing decided, for a word that cannot be decoded; the library then
// decodes the whole value its own way.
bool DecodeWords(const std::string &flat, std::string &out) {
    out.clear();
    std::string bytes;
    size_t i = 0, plainFrom = 0;
    bool lastWasWord = false;
    while (i < flat.size()) {
        size_t at = flat.find("=?", i);
        if (at == std::string::npos) break;
        size_t q1 = flat.find('?', at + 2);
        if (q1 == std::string::npos || q1 + 2 >= flat.size() || flat[q1 + 2] != '?') {
            i = at + 2;
            continue;
        }
        size_t end = flat.find("?=", q1 + 3);
        if (end == std::string::npos) break;
        std::string_view text(flat.data() + q1 + 3, end - q1 - 3);
        if (text.find(' ') != std::string_view::npos) {
            i = at + 2;
            continue;
        }
        std::string_view charset(flat.data() + at + 2, q1 - at - 2);
        if (size_t star = charset.find('*'); star != std::string_view::npos)
            charset = charset.substr(0, star);
        // Blanks between two encoded words are dropped.
        std::string_view between(flat.data() + plainFrom, at - plainFrom);
        if (!(lastWasWord && between.find_first_not_of(' ') == std::string_view::npos))
            out.append(between);
        if (!DecodeWordText(flat[q1 + 1], text, bytes) || !AppendConverted(out, charset, bytes))
            return false;
        lastWasWord = true;
        i = plainFrom = end + 2;
    }
    out.append(flat, plainFrom, std::string::npos);
    if (!IsUtf8(out)) return false;
    // A decoded word may hold tabs, line ends or runs of blanks.
    for (size_t k = 0; k < out.size(); ++k) {
        auto c = static_cast<unsigned char>(out[k]);
        if (c < 0x20 || c == 0x7F ||
            (c == ' ' && (k == 0 || k + 1 == out.size() || out[k + 1] == ' '))) {
            out = Flatten(out);
            break;
        }
    }
    return true;
}

// Opens (and keeps) the converters of the charsets named in a value that
// goes to the library, which would load and unload their modules for every
// word.
void KeepConvertersLoaded(std::string_view text) {
    for (size_t at = text.find("=?"); at != std::string_view::npos; at = text.find("=?", at + 2)) {
        size_t end = text.find('?', at + 2);
        if (end != std::string_view::npos && end - at <= 42)
            ConverterFor(text.substr(at + 2, end - at - 2));
    }
}

std::string DecodeText(std::string_view value) {
    std::string flat = Flatten(value);
    if (flat.find("=?") == std::string::npos) return AsUtf8(flat);
    if (IsAscii(flat)) {
        std::string fast;
        if (DecodeWords(flat, fast)) return fast;
    }
    EnsureInit();
    KeepConvertersLoaded(flat);
    GText text(g_mime_utils_header_decode_text(nullptr, flat.c_str()));
    return text ? Flatten(text.get()) : AsUtf8(flat);
}

// A From: value of the plain forms most mail has, taken apart without the
// library: "Name <addr>", "\"Name\" <addr>", "addr (Name)" and "addr", with
// no quoted-pair, no second address and no encoded word in a quoted name.
// False for anything else.
bool SimpleSender(std::string_view v, std::string &name) {
    v = TrimView(v);
    if (v.empty() || v.find(',') != std::string_view::npos ||
        v.find('\\') != std::string_view::npos)
        return false;
    size_t lt = v.find('<');
    if (lt != std::string_view::npos) {
        if (v.back() != '>' || v.find('<', lt + 1) != std::string_view::npos) return false;
        std::string_view phrase = TrimView(v.substr(0, lt));
        if (phrase.size() >= 2 && phrase.front() == '"' && phrase.back() == '"') {
            phrase = phrase.substr(1, phrase.size() - 2);
            // Encoded words inside the quotes are against the rules but
            // common, and decoded as the mail programs people use do.
            if (phrase.find('"') != std::string_view::npos) return false;
        } else if (phrase.find('"') != std::string_view::npos) {
            return false;
        }
        name = DecodeText(phrase);
        if (name.empty()) name = AsUtf8(TrimView(v.substr(lt + 1, v.size() - lt - 2)));
        return true;
    }
    if (v.find('"') != std::string_view::npos) return false;
    size_t open = v.find('(');
    if (open != std::string_view::npos) {
        if (v.back() != ')' || v.find('(', open + 1) != std::string_view::npos) return false;
        name = DecodeText(v.substr(open + 1, v.size() - open - 2));
        if (name.empty()) name = AsUtf8(TrimView(v.substr(0, open)));
        return true;
    }
    if (v.find(' ') != std::string_view::npos || v.find('\t') != std::string_view::npos)
        return false;
    name = AsUtf8(v);
    return true;
}

const char *const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// "[Day,] D Mon YYYY ..." as most mail has it; false for anything else.
bool SimpleDate(std::string_view v, int &year, int &month, int &day) {
    v = TrimView(v);
    // The day alone, as QuickShortDate keeps it.
    auto digit = [&](size_t k) { return v[k] >= '0' && v[k] <= '9' ? v[k] - '0' : -1; };
    if (v.size() == 10 && v[4] == '-' && v[7] == '-') {
        const int d[8] = {digit(0), digit(1), digit(2), digit(3),
                          digit(5), digit(6), digit(8), digit(9)};
        if (std::find(std::begin(d), std::end(d), -1) != std::end(d)) return false;
        year = d[0] * 1000 + d[1] * 100 + d[2] * 10 + d[3];
        month = d[4] * 10 + d[5];
        day = d[6] * 10 + d[7];
        return year >= 1900 && month >= 1 && month <= 12 && day >= 1 && day <= 31;
    }
    size_t comma = v.find(',');
    if (comma != std::string_view::npos && comma <= 9) v = TrimView(v.substr(comma + 1));
    size_t i = 0;
    auto number = [&](int maxDigits, int &out) {
        int k = 0;
        out = 0;
        while (i < v.size() && k < maxDigits && v[i] >= '0' && v[i] <= '9')
            out = out * 10 + (v[i++] - '0'), ++k;
        return k > 0 && (i == v.size() || v[i] < '0' || v[i] > '9');
    };
    auto blanks = [&] {
        size_t from = i;
        while (i < v.size() && (v[i] == ' ' || v[i] == '\t')) ++i;
        return i > from;
    };
    if (!number(2, day) || !blanks() || i + 3 > v.size()) return false;
    month = 0;
    char a = g_ascii_toupper(v[i]), b = g_ascii_tolower(v[i + 1]), c = g_ascii_tolower(v[i + 2]);
    for (int m = 0; m < 12 && month == 0; ++m)
        if (kMonths[m][0] == a && kMonths[m][1] == b && kMonths[m][2] == c) month = m + 1;
    if (month == 0) return false;
    i += 3;
    if (!blanks() || !number(4, year)) return false;
    return year >= 1900 && day >= 1 && day <= 31;
}

// ---- the body's text

// Appends `text` to `out` line by line, each line ending in CR LF. A CR
// before a line feed is dropped, as is the last line's end when the text
// has none.
void AppendLines(std::string &out, std::string_view text) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        size_t stop = end == std::string_view::npos ? text.size() : end;
        size_t len = stop - start;
        if (len > 0 && text[start + len - 1] == '\r') --len;
        out.append(text.data() + start, len);
        out += "\r\n";
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
}

// AppendLines for a text that comes a piece at a time: the same bytes in
// out, made as the pieces come. Room for a piece is made a little ahead, so
// that out's bytes are filled once and, within what was reserved, never
// moved.
class LineWriter {
public:
    explicit LineWriter(std::string &out) : out_(out), end_(out.size()) {}

    void Put(const char *p, size_t n) {
        // A piece's text takes at most twice its bytes.
        if (out_.size() - end_ < 2 * n + 1) {
            size_t room = std::max(2 * n + 1, kAhead);
            if (out_.capacity() >= end_ + 2 * n + 1) room = std::min(room, out_.capacity() - end_);
            out_.resize(end_ + room);
        }
        char *o = out_.data() + end_;
        const char *stop = p + n;
        // Eight bytes without a CR or an LF are copied as they stand.
        for (; p + 8 <= stop; p += 8) {
            uint64_t w;
            std::memcpy(&w, p, sizeof w);
            if (!HasByte(w, '\n') && !HasByte(w, '\r')) {
                if (cr_) *o++ = '\r';
                std::memcpy(o, p, 8);
                o += 8;
                cr_ = false;
                open_ = true;
                continue;
            }
            for (int k = 0; k < 8; ++k) o = Byte(p[k], o);
        }
        for (; p < stop; ++p) o = Byte(*p, o);
        end_ = static_cast<size_t>(o - out_.data());
    }

    // The end of the text: its last line ended, and out cut to its bytes.
    void Finish() {
        out_.resize(end_);
        if (open_) out_ += "\r\n";
        open_ = cr_ = false;
        end_ = out_.size();
    }

private:
    static constexpr size_t kAhead = size_t{1} << 20;
    static constexpr uint64_t kOnes = 0x0101010101010101u;

    // Whether a byte of w equals c (in whichever order w holds its bytes).
    static bool HasByte(uint64_t w, unsigned char c) {
        uint64_t x = w ^ (kOnes * c);
        return ((x - kOnes) & ~x & (kOnes * 0x80)) != 0;
    }

    // A CR waits for the byte after it: before an LF it goes.
    char *Byte(char c, char *o) {
        if (c == '\n') {
            *o++ = '\r';
            *o++ = '\n';
            cr_ = open_ = false;
            return o;
        }
        if (cr_) *o++ = '\r';
        cr_ = c == '\r';
        if (!cr_) *o++ = c;
        open_ = true;
        return o;
    }

    std::string &out_;
    size_t end_;         // out_'s bytes end here; those after it are room
    bool cr_ = false;    // a CR came last and is not written yet
    bool open_ = false;  // bytes came since the last line end
};

// Joins format=flowed text (soft line breaks end in a blank) into its
// paragraphs, takes space-stuffing off, keeps quote depths apart and the
// signature line "-- " whole.
void AppendFlowed(std::string &out, std::string_view text, bool delSp) {
    std::string para;
    int paraDepth = -1;
    auto flush = [&] {
        if (paraDepth < 0) return;
        out.append(static_cast<size_t>(paraDepth), '>');
        if (paraDepth > 0 && !para.empty()) out.push_back(' ');
        out += para;
        out += "\r\n";
        para.clear();
        paraDepth = -1;
    };
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        size_t stop = end == std::string_view::npos ? text.size() : end;
        std::string_view line = text.substr(start, stop - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        int depth = 0;
        while (static_cast<size_t>(depth) < line.size() && line[static_cast<size_t>(depth)] == '>')
            ++depth;
        line.remove_prefix(static_cast<size_t>(depth));
        if (!line.empty() && line.front() == ' ') line.remove_prefix(1);
        bool signature = line == "-- ";
        bool soft = !signature && !line.empty() && line.back() == ' ';
        if (paraDepth >= 0 && depth != paraDepth) flush();
        if (signature) flush();
        paraDepth = depth;
        if (soft && delSp) line.remove_suffix(1);
        para.append(line);
        if (!soft) flush();
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    flush();
}

struct Entity {
    const char *name;
    const char *text;
};
const Entity kEntities[] = {
    {"amp", "&"},         {"lt", "<"},          {"gt", ">"},          {"quot", "\""},
    {"apos", "'"},        {"nbsp", " "},        {"copy", "\u00A9"},   {"reg", "\u00AE"},
    {"trade", "\u2122"},  {"mdash", "\u2014"},  {"ndash", "\u2013"},  {"hellip", "\u2026"},
    {"lsquo", "\u2018"},  {"rsquo", "\u2019"},  {"ldquo", "\u201C"},  {"rdquo", "\u201D"},
    {"euro", "\u20AC"},   {"pound", "\u00A3"},  {"bull", "\u2022"},   {"middot", "\u00B7"},
    {"laquo", "\u00AB"},  {"raquo", "\u00BB"},  {"shy", ""},          {"zwnj", ""},
    {"eacute", "\u00E9"}, {"egrave", "\u00E8"}, {"auml", "\u00E4"},   {"ouml", "\u00F6"},
    {"uuml", "\u00FC"},   {"szlig", "\u00DF"},  {"aacute", "\u00E1"}, {"ccedil", "\u00E7"},
    {"times", "\u00D7"},  {"deg", "\u00B0"},
};

void AppendCodePoint(std::string &out, uint32_t c) {
    char buf[8];
    int n = g_unichar_to_utf8(static_cast<gunichar>(c), buf);
    out.append(buf, static_cast<size_t>(n));
}

// An entity at s[i] ('&'); moves i past it and appends its text, or appends
// the '&' alone when it is none that is known.
void Entity(std::string_view s, size_t &i, std::string &out) {
    size_t semi = s.find(';', i + 1);
    if (semi != std::string_view::npos && semi - i <= 10) {
        std::string_view name = s.substr(i + 1, semi - i - 1);
        if (name.size() >= 2 && name[0] == '#') {
            bool hex = name[1] == 'x' || name[1] == 'X';
            std::string digits(name.substr(hex ? 2 : 1));
            char *endp = nullptr;
            unsigned long c = std::strtoul(digits.c_str(), &endp, hex ? 16 : 10);
            if (!digits.empty() && endp && *endp == '\0' && c > 0 && c <= 0x10FFFF &&
                !(c >= 0xD800 && c <= 0xDFFF)) {
                AppendCodePoint(out, c == 0xA0 ? ' ' : static_cast<uint32_t>(c));
                i = semi + 1;
                return;
            }
        }
        for (const auto &e : kEntities) {
            if (name == e.name) {
                out += e.text;
                i = semi + 1;
                return;
            }
        }
    }
    out.push_back('&');
    ++i;
}

bool BlockTag(std::string_view t) {
    static const char *const kBlocks[] = {
        "p",  "div",   "tr",      "li",      "ul",     "ol",     "h1",         "h2",     "h3",
        "h4", "h5",    "h6",      "hr",      "pre",    "table",  "blockquote", "dl",     "dt",
        "dd", "title", "section", "article", "header", "footer", "address",    "center", "form"};
    for (const char *b : kBlocks)
        if (t == b) return true;
    return false;
}

// HTML as readable text: tags dropped (script and style with what they
// hold), entities decoded, blanks run together outside <pre>, a line break
// for <br> and at each block's edges, no more than one empty line in a row.
std::string HtmlToText(std::string_view s) {
    std::string out;
    out.reserve(s.size() / 2);
    int pre = 0;
    bool blank = true;  // a blank (or a line start) was the last thing written
    auto lineBreak = [&](int wanted) {
        // wanted: 1 ends the line, 2 leaves an empty line after it too.
        size_t have = 0;
        for (size_t k = out.size(); k > 0 && out[k - 1] == '\n' && have < 2; --k) ++have;
        if (out.empty()) return;
        while (!out.empty() && out.back() == ' ') out.pop_back();
        for (size_t k = have; k < static_cast<size_t>(wanted); ++k) out.push_back('\n');
        blank = true;
    };
    size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        if (c == '<') {
            if (s.compare(i, 4, "<!--") == 0) {
                size_t end = s.find("-->", i + 4);
                i = end == std::string_view::npos ? s.size() : end + 3;
                continue;
            }
            size_t end = s.find('>', i + 1);
            if (end == std::string_view::npos) break;
            std::string_view tag = s.substr(i + 1, end - i - 1);
            i = end + 1;
            bool closing = !tag.empty() && tag.front() == '/';
            if (closing) tag.remove_prefix(1);
            size_t n = 0;
            while (n < tag.size() && (g_ascii_isalnum(tag[n]))) ++n;
            std::string name(tag.substr(0, n));
            for (char &ch : name) ch = g_ascii_tolower(ch);
            if (!closing && (name == "script" || name == "style")) {
                std::string close = "</" + name;
                size_t k = i;
                for (;; ++k) {
                    k = s.find("</", k);
                    if (k == std::string_view::npos ||
                        g_ascii_strncasecmp(s.data() + k, close.c_str(), close.size()) == 0)
                        break;
                }
                if (k == std::string_view::npos) break;
                size_t gt = s.find('>', k);
                i = gt == std::string_view::npos ? s.size() : gt + 1;
                continue;
            }
            if (name == "br") {
                while (!out.empty() && out.back() == ' ') out.pop_back();
                out.push_back('\n');
                blank = true;
            } else if (name == "pre") {
                pre += closing ? (pre > 0 ? -1 : 0) : 1;
                lineBreak(2);
            } else if (name == "p" ||
                       (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6')) {
                lineBreak(2);
            } else if (BlockTag(name)) {
                lineBreak(1);
                if (name == "li" && !closing) {
                    out += "- ";
                    blank = true;
                }
            } else if ((name == "td" || name == "th") && closing) {
                if (!blank) out.push_back(' ');
                blank = true;
            }
            continue;
        }
        if (c == '&') {
            Entity(s, i, out);
            blank = false;
            continue;
        }
        if (pre == 0 && IsBlank(c)) {
            if (!blank) out.push_back(' ');
            blank = true;
            ++i;
            continue;
        }
        if (c != '\r') out.push_back(c);
        blank = pre > 0 && c == '\n';
        ++i;
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    out.push_back('\n');
    return out;
}

// ---- walking a message's parts

std::string SizeText(gint64 bytes) {
    char buf[32];
    if (bytes < 1024)
        g_snprintf(buf, sizeof buf, "%ld bytes", static_cast<long>(bytes));
    else if (bytes < 1024 * 1024)
        g_snprintf(buf, sizeof buf, "%.1f KB", bytes / 1024.0);
    else
        g_snprintf(buf, sizeof buf, "%.1f MB", bytes / (1024.0 * 1024.0));
    return buf;
}

std::string TypeText(GMimeObject *object) {
    GMimeContentType *type = g_mime_object_get_content_type(object);
    if (!type) return "application/octet-stream";
    GText text(g_mime_content_type_get_mime_type(type));
    return text ? std::string(text.get()) : std::string("application/octet-stream");
}

bool HasType(GMimeObject *object, const char *type, const char *subtype) {
    GMimeContentType *ct = g_mime_object_get_content_type(object);
    return ct && g_mime_content_type_is_type(ct, type, subtype);
}

// The raw value of a header of `object`, or null.
const char *RawHeader(GMimeObject *object, const char *name) {
    GMimeHeaderList *list = g_mime_object_get_header_list(object);
    int count = list ? g_mime_header_list_get_count(list) : 0;
    for (int k = 0; k < count; ++k) {
        GMimeHeader *h = g_mime_header_list_get_header_at(list, k);
        if (g_ascii_strcasecmp(g_mime_header_get_name(h), name) == 0)
            return g_mime_header_get_raw_value(h);
    }
    return nullptr;
}

// Where the bytes a message is parsed from end, when they are a window of
// a longer message in its file: `cut`, the offset the window ends at, and
// `whole`, where the message ends. -1 for a message parsed whole.
struct Window {
    gint64 cut = -1;
    gint64 whole = -1;
};

// Parts whose encoded bytes are at most this many are decoded to count
// their size exactly; a larger part's size is worked out from its length.
constexpr gint64 kCountedPart = 1 << 20;

// The decoded size of `length` encoded bytes of `encoded` (a part's content
// stream, its bytes from `start`), worked out without decoding them: base64
// and uuencode take 3 bytes for 4 characters and 45 for 61, less their line
// ends, measured on the first line; other encodings count as they stand.
gint64 SizeFromLength(GMimeStream *encoded, gint64 start, gint64 length,
                      GMimeContentEncoding encoding) {
    if (encoding != GMIME_CONTENT_ENCODING_BASE64 && encoding != GMIME_CONTENT_ENCODING_UUENCODE)
        return length;
    char head[1024];
    Ref<GMimeStream> first(
        g_mime_stream_substream(encoded, start, start + std::min<gint64>(length, sizeof head)));
    ssize_t got = first ? g_mime_stream_read(first.get(), head, sizeof head) : -1;
    gint64 line = length, eol = 0;
    if (got > 0) {
        const void *nl = std::memchr(head, '\n', static_cast<size_t>(got));
        if (nl) {
            line = static_cast<const char *>(nl) - head + 1;
            eol = line >= 2 && head[line - 2] == '\r' ? 2 : 1;
        }
    }
    gint64 text = length - (line > 0 ? length / line : 0) * eol;
    if (encoding == GMIME_CONTENT_ENCODING_BASE64) return text / 4 * 3;
    // A uuencoded line: a length character, 60 characters for 45 bytes.
    return text / 61 * 45;
}

class Walker {
public:
    explicit Walker(std::string &out, Window window = {}) : out_(out), window_(window) {}

    void HeaderBlock(GMimeObject *message) {
        static const char *const kShown[] = {"From", "To", "Cc", "Date", "Subject"};
        for (const char *name : kShown) {
            const char *raw = RawHeader(message, name);
            if (!raw) continue;
            out_ += name;
            out_ += ": ";
            out_ += HeaderText(raw);
            out_ += "\r\n";
        }
        out_ += "\r\n";
        noteAt_ = out_.size();
    }

    // Appends the readable parts of `object` in order.
    void Body(GMimeObject *object) {
        if (GMIME_IS_MULTIPART(object)) {
            GMimeMultipart *mp = GMIME_MULTIPART(object);
            int count = g_mime_multipart_get_count(mp);
            if (HasType(object, "multipart", "alternative")) {
                GMimeObject *chosen = Alternative(mp);
                if (chosen) Body(chosen);
                return;
            }
            for (int k = 0; k < count; ++k) Body(g_mime_multipart_get_part(mp, k));
            return;
        }
        if (GMIME_IS_MESSAGE_PART(object)) {
            GMimeMessage *inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
            Separate();
            out_ += "[Attached message]\r\n";
            if (inner) {
                HeaderBlockOnly(GMIME_OBJECT(inner));
                GMimeObject *body = g_mime_message_get_mime_part(inner);
                if (body) Body(body);
            }
            return;
        }
        if (!GMIME_IS_PART(object)) return;
        GMimePart *part = GMIME_PART(object);
        bool text = HasType(object, "text", "*");
        if (!text || g_mime_part_is_attachment(part)) {
            AttachmentLine(part);
            return;
        }
        Separate();
        AppendText(part);
    }

    // The first text part, as Body would show it.
    bool FirstText(GMimeObject *object) {
        if (GMIME_IS_MULTIPART(object)) {
            GMimeMultipart *mp = GMIME_MULTIPART(object);
            if (HasType(object, "multipart", "alternative")) {
                GMimeObject *chosen = Alternative(mp);
                return chosen && FirstText(chosen);
            }
            int count = g_mime_multipart_get_count(mp);
            for (int k = 0; k < count; ++k)
                if (FirstText(g_mime_multipart_get_part(mp, k))) return true;
            return false;
        }
        if (!GMIME_IS_PART(object) || !HasType(object, "text", "*") ||
            g_mime_part_is_attachment(GMIME_PART(object)))
            return false;
        AppendText(GMIME_PART(object));
        return true;
    }

    size_t BodyStart() const { return noteAt_; }

    // Says once, above the body, which charsets were shown as they are.
    void Notes() {
        if (unknown_.empty()) return;
        std::string note = "[Shown as it is, byte for byte: the charset \"" + unknown_ +
                           "\" is not known]\r\n\r\n";
        out_.insert(noteAt_, note);
    }

private:
    void HeaderBlockOnly(GMimeObject *message) {
        size_t keep = noteAt_;
        HeaderBlock(message);
        noteAt_ = keep;
    }

    // Of an alternative's parts: plain text first, then HTML, then the last.
    GMimeObject *Alternative(GMimeMultipart *mp) {
        int count = g_mime_multipart_get_count(mp);
        GMimeObject *html = nullptr, *last = nullptr;
        for (int k = 0; k < count; ++k) {
            GMimeObject *p = g_mime_multipart_get_part(mp, k);
            if (HasType(p, "text", "plain")) return p;
            if (!html && HasType(p, "text", "html")) html = p;
            last = p;
        }
        return html ? html : last;
    }

    // An empty line between two parts' texts.
    void Separate() {
        lastWasAttachment_ = false;
        if (out_.size() > noteAt_ && out_.compare(out_.size() - 4, 4, "\r\n\r\n") != 0)
            out_ += "\r\n";
    }

    void AttachmentLine(GMimePart *part) {
        const char *name = g_mime_part_get_filename(part);
        gint64 size = 0;
        GMimeDataWrapper *content = g_mime_part_get_content(part);
        GMimeStream *encoded = content ? g_mime_data_wrapper_get_stream(content) : nullptr;
        if (encoded) {
            gint64 start = encoded->bound_start;
            gint64 end = encoded->bound_end >= 0 ? encoded->bound_end
                                                 : start + g_mime_stream_length(encoded);
            // A part that runs to the end of the window goes on to the end
            // of the message: its size is the whole part's.
            bool cut = window_.cut >= 0 && end >= window_.cut && window_.whole > window_.cut;
            if (cut) end = window_.whole;
            if (!cut && end - start <= kCountedPart) {
                Ref<GMimeStream> counter(g_mime_stream_null_new());
                g_mime_data_wrapper_write_to_stream(content, counter.get());
                size = g_mime_stream_length(counter.get());
            } else {
                size = SizeFromLength(encoded, start, std::max<gint64>(end - start, 0),
                                      g_mime_data_wrapper_get_encoding(content));
            }
        }
        if (!lastWasAttachment_) Separate();
        lastWasAttachment_ = true;
        out_ += "[Attachment: ";
        out_ += name && *name ? HeaderText(name) : std::string("(no name)");
        out_ += ", " + TypeText(GMIME_OBJECT(part)) + ", " + SizeText(size) + "]\r\n";
    }

    // A text part whose flowed lines need not be joined nor HTML made text,
    // read from its stream a piece at a time, its transfer encoding undone,
    // its charset converted by `convert` (when not null) and its lines
    // written to out_ as they come: the part is never held whole beside its
    // text. The room reserved for the text (what it takes at most) is only
    // address space until it is written. False, with out_ as it was, for a
    // transfer encoding left to the library's own decoding and for text
    // without a charset that is not UTF-8 (which AsUtf8 shows).
    bool AppendPlain(GMimeDataWrapper *content, bool charsetNamed, GMimeFilter *convert) {
        GMimeContentEncoding encoding = g_mime_data_wrapper_get_encoding(content);
        bool decode = encoding == GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE ||
                      encoding == GMIME_CONTENT_ENCODING_BASE64;
        if (!decode && encoding != GMIME_CONTENT_ENCODING_DEFAULT &&
            encoding != GMIME_CONTENT_ENCODING_7BIT && encoding != GMIME_CONTENT_ENCODING_8BIT &&
            encoding != GMIME_CONTENT_ENCODING_BINARY)
            return false;
        GMimeStream *stream = g_mime_data_wrapper_get_stream(content);
        if (!stream || g_mime_stream_reset(stream) != 0) return false;
        size_t before = out_.size();
        gint64 length = g_mime_stream_length(stream);
        // Each byte at most two in UTF-8 (or each two at most three), and
        // each line at most one more for its CR.
        if (length > 0) out_.reserve(before + (convert ? 4 : 2) * static_cast<size_t>(length) + 2);
        GMimeEncoding state;
        g_mime_encoding_init_decode(&state, encoding);
        constexpr size_t kPiece = 64 * 1024;
        std::unique_ptr<char[]> in(new char[kPiece]);
        std::unique_ptr<char[]> decoded(decode ? new char[g_mime_encoding_outlen(&state, kPiece)]
                                               : nullptr);
        LineWriter lines(out_);
        // Decoded bytes go on through the converter, the last of them with
        // what it still holds.
        auto put = [&](char *bytes, size_t n, bool last) {
            if (!convert) {
                lines.Put(bytes, n);
                return;
            }
            char *text = nullptr;
            size_t made = 0, prespace = 0;
            if (last)
                g_mime_filter_complete(convert, bytes, n, 0, &text, &made, &prespace);
            else
                g_mime_filter_filter(convert, bytes, n, 0, &text, &made, &prespace);
            lines.Put(text, made);
        };
        for (;;) {
            ssize_t got = g_mime_stream_read(stream, in.get(), kPiece);
            if (got <= 0) break;
            if (!decode) {
                put(in.get(), static_cast<size_t>(got), false);
                continue;
            }
            size_t n =
                g_mime_encoding_step(&state, in.get(), static_cast<size_t>(got), decoded.get());
            put(decoded.get(), n, false);
        }
        if (decode)
            put(decoded.get(), g_mime_encoding_flush(&state, nullptr, 0, decoded.get()), true);
        else
            put(in.get(), 0, true);
        lines.Finish();
        if (!charsetNamed && !IsUtf8(std::string_view(out_).substr(before))) {
            out_.resize(before);
            return false;
        }
        return true;
    }

    // The part's content with its transfer encoding undone, in UTF-8 as far
    // as its charset allows.
    void AppendText(GMimePart *part) {
        GMimeDataWrapper *content = g_mime_part_get_content(part);
        if (!content) return;
        GMimeObject *object = GMIME_OBJECT(part);
        const char *charset = g_mime_object_get_content_type_parameter(object, "charset");
        const char *format = g_mime_object_get_content_type_parameter(object, "format");
        bool named = charset && *charset;
        if (!HasType(object, "text", "html") &&
            !(format && g_ascii_strcasecmp(format, "flowed") == 0)) {
            bool other = named && g_ascii_strcasecmp(charset, "utf-8") != 0 &&
                         g_ascii_strcasecmp(charset, "us-ascii") != 0;
            Ref<GMimeFilter> convert(other ? g_mime_filter_charset_new(charset, "UTF-8") : nullptr);
            if (other && !convert && unknown_.empty()) unknown_ = Flatten(charset);
            if (AppendPlain(content, named, convert.get())) return;
        }
        // The decoded text is at most as long as the encoded one (UTF-8 from
        // a one-byte charset at most twice): room for it all at once, so that
        // a large part is not copied as its buffer grows.
        GMimeStream *encoded = g_mime_data_wrapper_get_stream(content);
        gint64 rawLength = encoded ? g_mime_stream_length(encoded) : -1;
        guint room =
            rawLength > 0 && rawLength < (gint64{1} << 31) ? static_cast<guint>(rawLength) : 0;
        Ref<GMimeStream> mem(g_mime_stream_mem_new_with_byte_array(g_byte_array_sized_new(room)));
        bool converted = false;
        if (charset && *charset && g_ascii_strcasecmp(charset, "utf-8") != 0 &&
            g_ascii_strcasecmp(charset, "us-ascii") != 0) {
            GMimeFilter *filter = g_mime_filter_charset_new(charset, "UTF-8");
            if (filter) {
                Ref<GMimeStream> filtered(g_mime_stream_filter_new(mem.get()));
                g_mime_stream_filter_add(GMIME_STREAM_FILTER(filtered.get()), filter);
                g_object_unref(filter);
                g_mime_data_wrapper_write_to_stream(content, filtered.get());
                g_mime_stream_flush(filtered.get());
                converted = true;
            } else if (unknown_.empty()) {
                unknown_ = Flatten(charset);
            }
        }
        if (!converted) g_mime_data_wrapper_write_to_stream(content, mem.get());
        GByteArray *array = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(mem.get()));
        std::string_view bytes(reinterpret_cast<const char *>(array->data), array->len);
        std::string fallback;
        if (!converted && !(charset && *charset) && !IsUtf8(bytes)) {
            fallback = AsUtf8(bytes);
            bytes = fallback;
        }
        if (HasType(object, "text", "html")) {
            std::string text = HtmlToText(bytes);
            AppendLines(out_, text);
            return;
        }
        // Each line gains a CR: room for a line of 16 characters on average.
        out_.reserve(out_.size() + bytes.size() + bytes.size() / 16 + 2);
        if (format && g_ascii_strcasecmp(format, "flowed") == 0) {
            const char *delsp = g_mime_object_get_content_type_parameter(object, "delsp");
            AppendFlowed(out_, bytes, delsp && g_ascii_strcasecmp(delsp, "yes") == 0);
        } else {
            AppendLines(out_, bytes);
        }
    }

    std::string &out_;
    Window window_;
    size_t noteAt_ = 0;
    bool lastWasAttachment_ = false;  // attachments' lines stand together
    std::string unknown_;
};

enum class Want { View, FirstText };

// The empty lines at the end (a mailbox's line before the next message among
// them) are not part of what is read.
// The header block, which ends in one, is left whole: the body begins at
// `body`.
void DropTrailingEmptyLines(std::string &out, size_t body = 0) {
    while (out.size() >= body + 2 && out.size() >= 4 &&
           out.compare(out.size() - 4, 4, "\r\n\r\n") == 0)
        out.resize(out.size() - 2);
    if (out.size() == body + 2 && out.compare(body, 2, "\r\n") == 0) out.resize(body);
}

// The message parsed from `stream`; null when no message could be parsed.
GMimeMessage *Parse(GMimeStream *stream) {
    Ref<GMimeParser> parser(g_mime_parser_new_with_stream(stream));
    g_mime_parser_set_format(parser.get(), GMIME_FORMAT_MESSAGE);
    g_mime_parser_set_persist_stream(parser.get(), TRUE);
    return g_mime_parser_construct_message(parser.get(), nullptr);
}

// Appends what `want` asks for of a parsed message to out.
void Walk(GMimeMessage *message, Want want, std::string &out, Window window = {}) {
    Walker walker(out, window);
    GMimeObject *body = g_mime_message_get_mime_part(message);
    if (want == Want::View) {
        walker.HeaderBlock(GMIME_OBJECT(message));
        if (body) walker.Body(body);
        walker.Notes();
    } else if (body) {
        walker.FirstText(body);
    }
    DropTrailingEmptyLines(out, walker.BodyStart());
}

// Parses the message on `stream` and appends what `want` asks for to out;
// false when no message could be parsed at all.
bool Render(GMimeStream *stream, Want want, std::string &out, Window window = {}) {
    Ref<GMimeMessage> message(Parse(stream));
    if (!message) return false;
    Walk(message.get(), want, out, window);
    return true;
}

// Render for a message whose body is one part (not a multipart, not an
// attached message), parsed from its header block alone, [bound_start,
// headerEnd) of `stream`, the part then given the rest of the stream as its
// content: the parser would otherwise read a large body through line by line
// only to find that it ends where the stream does. False, with nothing
// done, for any other message.
bool RenderSinglePart(GMimeStream *stream, gint64 headerEnd, Want want, std::string &out,
                      Window window) {
    Ref<GMimeStream> head(g_mime_stream_substream(stream, stream->bound_start, headerEnd));
    Ref<GMimeMessage> message(Parse(head.get()));
    if (!message) return false;
    GMimeObject *body = g_mime_message_get_mime_part(message.get());
    if (!body || !GMIME_IS_PART(body)) return false;
    GMimeDataWrapper *content = g_mime_part_get_content(GMIME_PART(body));
    GMimeStream *parsed = content ? g_mime_data_wrapper_get_stream(content) : nullptr;
    if (!parsed || parsed->bound_start < stream->bound_start || parsed->bound_start > headerEnd)
        return false;
    Ref<GMimeStream> rest(g_mime_stream_substream(stream, parsed->bound_start, stream->bound_end));
    Ref<GMimeDataWrapper> whole(
        g_mime_data_wrapper_new_with_stream(rest.get(), g_mime_data_wrapper_get_encoding(content)));
    g_mime_part_set_content(GMIME_PART(body), whole.get());
    Walk(message.get(), want, out, window);
    return true;
}

std::string RenderText(std::string_view message, Want want) {
    EnsureInit();
    std::string out;
    Ref<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(message.data(), message.size()));
    if (!Render(stream.get(), want, out) && want == Want::View) {
        AppendLines(out, AsUtf8(message));
        DropTrailingEmptyLines(out);
    }
    out = Utf8Text(std::move(out));
    return out;
}

// Where the header block of the message that begins at `from` ends: the
// offset after its empty line (an LF, or a CR LF, at a line's start); -1
// when there is none before `to`.
long HeaderEnd(int fd, long from, long to) {
    char buf[8192];
    bool lineStart = true, crAtStart = false;
    for (long at = from; to < 0 || at < to;) {
        size_t len = sizeof buf;
        if (to >= 0) len = std::min<size_t>(len, static_cast<size_t>(to - at));
        ssize_t got = pread(fd, buf, len, at);
        if (got <= 0) break;
        for (ssize_t i = 0; i < got; ++i) {
            char c = buf[i];
            if (c == '\n' && (lineStart || crAtStart)) return at + i + 1;
            crAtStart = lineStart && c == '\r';
            lineStart = c == '\n';
        }
        at += got;
    }
    return -1;
}

// The offset of the line after the one that begins at `from`.
long AfterFirstLine(int fd, long from, long to) {
    char buf[512];
    long at = from;
    while (to < 0 || at < to) {
        ssize_t got = pread(fd, buf, sizeof buf, at);
        if (got <= 0) return at;
        const void *nl = std::memchr(buf, '\n', static_cast<size_t>(got));
        if (nl) return at + (static_cast<const char *>(nl) - buf) + 1;
        at += got;
    }
    return to;
}

bool RenderFile(const char *path, long from, long to, long wholeTo, Want want, std::string &out) {
    EnsureInit();
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    long start = AfterFirstLine(fd, from, to);
    if (to >= 0 && to < start) to = start;
    // The stream owns the descriptor and closes it.
    long headerEnd = HeaderEnd(fd, start, to);
    Ref<GMimeStream> stream(g_mime_stream_fs_new_with_bounds(fd, start, to < 0 ? -1 : to));
    Window window;
    if (to >= 0 && wholeTo > to) window = {to, wholeTo};
    out.clear();
    if (headerEnd >= 0 && RenderSinglePart(stream.get(), headerEnd, want, out, window)) {
        out = Utf8Text(std::move(out));
        return true;
    }
    out.clear();
    g_mime_stream_reset(stream.get());
    if (!Render(stream.get(), want, out, window) && want == Want::View) {
        // Not a message the parser can take: the text as it stands.
        std::string raw;
        char buf[65536];
        for (long at = start; to < 0 || at < to;) {
            size_t len = sizeof buf;
            if (to >= 0) len = std::min<size_t>(len, static_cast<size_t>(to - at));
            ssize_t got = pread(fd, buf, len, at);
            if (got <= 0) break;
            raw.append(buf, static_cast<size_t>(got));
            at += got;
        }
        AppendLines(out, AsUtf8(raw));
        DropTrailingEmptyLines(out);
    }
    out = Utf8Text(std::move(out));
    return true;
}

std::string Sender(std::string_view fromValue) {
    std::string name;
    // Flattened on every path, as a subject is: a control byte in a From:
    // value never reaches the list.
    if (SimpleSender(fromValue, name)) return Flatten(name);
    EnsureInit();
    std::string flat = Flatten(fromValue);
    KeepConvertersLoaded(flat);
    Ref<InternetAddressList> list(internet_address_list_parse(nullptr, flat.c_str()));
    if (list && internet_address_list_length(list.get()) > 0) {
        InternetAddress *a = internet_address_list_get_address(list.get(), 0);
        const char *n = internet_address_get_name(a);
        if (n && *n) return Flatten(AsUtf8(n));
        if (INTERNET_ADDRESS_IS_MAILBOX(a)) {
            const char *addr = internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(a));
            if (addr && *addr) return Flatten(AsUtf8(addr));
        }
    }
    return DecodeText(flat);
}

}  // namespace

// ---- the entry points

std::string HeaderText(std::string_view value) {
    return Utf8Text(DecodeText(value));
}

std::string SenderName(std::string_view fromValue) {
    return Utf8Text(Sender(fromValue));
}

namespace {

void WriteDay(char (&out)[10], int year, int month, int day) {
    year %= 10000;
    const char day10[10] = {static_cast<char>('0' + year / 1000),
                            static_cast<char>('0' + year / 100 % 10),
                            static_cast<char>('0' + year / 10 % 10),
                            static_cast<char>('0' + year % 10),
                            '-',
                            static_cast<char>('0' + month / 10),
                            static_cast<char>('0' + month % 10),
                            '-',
                            static_cast<char>('0' + day / 10),
                            static_cast<char>('0' + day % 10)};
    std::memcpy(out, day10, sizeof out);
}

}  // namespace

bool QuickShortDate(std::string_view dateValue, char (&out)[10]) {
    int year = 0, month = 0, day = 0;
    if (!SimpleDate(dateValue, year, month, day)) return false;
    WriteDay(out, year, month, day);
    return true;
}

std::string ShortDate(std::string_view dateValue) {
    int year = 0, month = 0, day = 0;
    if (!SimpleDate(dateValue, year, month, day)) {
        EnsureInit();
        std::string flat = Flatten(dateValue);
        if (flat.empty()) return {};
        GDateTime *dt = g_mime_utils_header_decode_date(flat.c_str());
        if (!dt) return {};
        year = g_date_time_get_year(dt);
        month = g_date_time_get_month(dt);
        day = g_date_time_get_day_of_month(dt);
        g_date_time_unref(dt);
        // The library gives the epoch for a date it cannot read.
        if (year <= 1970 && month == 1 && day == 1) return {};
    }
    char buf[10];
    WriteDay(buf, year, month, day);
    return std::string(buf, sizeof buf);
}

size_t Columns(std::string_view text) {
    return win::TextCells(text);
}

std::string ListText(std::string_view from, std::string_view date, std::string_view subject,
                     size_t columns) {
    std::string out;
    out.reserve(4 * columns);
    size_t used = 0;
    // A mailbox holds many messages from each sender: each From: value is
    // decoded once (while the table is not full).
    thread_local std::unordered_map<std::string, std::string> senders;
    constexpr size_t kMostSenders = 8192;
    std::string key(from);
    auto known = senders.find(key);
    if (known == senders.end()) {
        if (senders.size() >= kMostSenders) senders.clear();
        known = senders.emplace(std::move(key), SenderName(from)).first;
    }
    const std::string &sender = known->second;
    std::string_view cut = win::CutToCells(sender, std::min(kSenderColumns, columns), &used);
    out.append(cut);
    size_t width = std::min(kSenderColumns, columns);
    out.append(width - used, ' ');
    std::string when = ShortDate(date);
    if (columns < width + 12) return out;
    out.push_back(' ');
    out += when.empty() ? std::string(10, ' ') : when;
    out.push_back(' ');
    size_t left = columns - width - 12;
    std::string what = HeaderText(subject);
    out.append(win::CutToCells(what, left));
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::string DecodedView(std::string_view message) {
    return RenderText(message, Want::View);
}

std::string FirstText(std::string_view message) {
    return RenderText(message, Want::FirstText);
}

bool DecodedViewOfFile(const char *path, long from, long to, std::string &out, long wholeTo) {
    return RenderFile(path, from, to, wholeTo, Want::View, out);
}

bool FirstTextOfFile(const char *path, long from, long to, std::string &out, long wholeTo) {
    return RenderFile(path, from, to, wholeTo, Want::FirstText, out);
}

}  // namespace mimetext
