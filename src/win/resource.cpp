// The resource reader: a resource script in the usual RC syntax becomes
// menus, dialog templates and icons.
//
// Sections: constants; icons; the script's tokens; the script's statements;
// the installed resources.
//
// This file depends on nothing of the layer but windows.h and resource.h,
// because the build step that checks the script (rcgen) links it alone.

#include "resource.h"

#include <cctype>
#include <cstddef>
#include <string>
#include <utility>

namespace win::res {

// ------------------------------------------------------------- constants

namespace {

// Turns script text into a ResourceSet in two passes and answers lookups on the installed one.
// ParseScript runs Tokenize over the whole text, then a Parser walks the tokens by recursive
// descent and appends each finished resource to a local set, which reaches the caller only once
// the last statement has parsed. Style words are resolved by ConstantValue; icon files come
// through the caller's FileReader and are decoded by DecodeIcon. The first failure stops the work
// and returns false. Install keeps a bare pointer that the Find functions search, so the set must
// outlive its use.
struct Constant {
    const char *name;
    DWORD value;
};

// The values are the macros of windows.h themselves, so that the script
// and the program can never disagree about a style bit.
#define PENSTAND_CONSTANT(name) \
    { #name, static_cast < DWORD>(name) }

// The script knows just these names; a style missing here is reported as an unknown constant.
// Order does not matter, since ConstantValue compares whole names. IDOK and IDCANCEL are listed
// because ids are read by the same expression code as styles.
const Constant kConstants[] = {
    PENSTAND_CONSTANT(WS_OVERLAPPED),
    PENSTAND_CONSTANT(WS_POPUP),
    PENSTAND_CONSTANT(WS_CHILD),
    PENSTAND_CONSTANT(WS_MINIMIZE),
    PENSTAND_CONSTANT(WS_VISIBLE),
    PENSTAND_CONSTANT(WS_DISABLED),
    PENSTAND_CONSTANT(WS_CLIPSIBLINGS),
    PENSTAND_CONSTANT(WS_CLIPCHILDREN),
    PENSTAND_CONSTANT(WS_MAXIMIZE),
    PENSTAND_CONSTANT(WS_CAPTION),
    PENSTAND_CONSTANT(WS_BORDER),
    PENSTAND_CONSTANT(WS_DLGFRAME),
    PENSTAND_CONSTANT(WS_VSCROLL),
    PENSTAND_CONSTANT(WS_HSCROLL),
    PENSTAND_CONSTANT(WS_SYSMENU),
    PENSTAND_CONSTANT(WS_THICKFRAME),
    PENSTAND_CONSTANT(WS_GROUP),
    PENSTAND_CONSTANT(WS_TABSTOP),
    PENSTAND_CONSTANT(WS_MINIMIZEBOX),
    PENSTAND_CONSTANT(WS_MAXIMIZEBOX),
    PENSTAND_CONSTANT(WS_OVERLAPPEDWINDOW),
    PENSTAND_CONSTANT(WS_POPUPWINDOW),
    PENSTAND_CONSTANT(ES_LEFT),
    PENSTAND_CONSTANT(ES_CENTER),
    PENSTAND_CONSTANT(ES_RIGHT),
    PENSTAND_CONSTANT(ES_MULTILINE),
    PENSTAND_CONSTANT(ES_UPPERCASE),
    PENSTAND_CONSTANT(ES_LOWERCASE),
    PENSTAND_CONSTANT(ES_PASSWORD),
    PENSTAND_CONSTANT(ES_AUTOVSCROLL),
    PENSTAND_CONSTANT(ES_AUTOHSCROLL),
    PENSTAND_CONSTANT(ES_NOHIDESEL),
    PENSTAND_CONSTANT(ES_READONLY),
    PENSTAND_CONSTANT(ES_WANTRETURN),
    PENSTAND_CONSTANT(LBS_NOTIFY),
    PENSTAND_CONSTANT(LBS_SORT),
    PENSTAND_CONSTANT(LBS_NOREDRAW),
    PENSTAND_CONSTANT(LBS_HASSTRINGS),
    PENSTAND_CONSTANT(LBS_STANDARD),
    PENSTAND_CONSTANT(CBS_SIMPLE),
    PENSTAND_CONSTANT(CBS_DROPDOWN),
    PENSTAND_CONSTANT(CBS_DROPDOWNLIST),
    PENSTAND_CONSTANT(CBS_AUTOHSCROLL),
    PENSTAND_CONSTANT(CBS_SORT),
    PENSTAND_CONSTANT(CBS_HASSTRINGS),
    PENSTAND_CONSTANT(BS_PUSHBUTTON),
    PENSTAND_CONSTANT(BS_DEFPUSHBUTTON),
    PENSTAND_CONSTANT(SS_LEFT),
    PENSTAND_CONSTANT(SS_CENTER),
    PENSTAND_CONSTANT(SS_RIGHT),
    PENSTAND_CONSTANT(DS_SETFONT),
    PENSTAND_CONSTANT(DS_MODALFRAME),
    PENSTAND_CONSTANT(IDOK),
    PENSTAND_CONSTANT(IDCANCEL),
};

#undef PENSTAND_CONSTANT

// Compares byte by byte after the length test, so a prefix never matches and b[i] stays in range.
// The casts matter: toupper is undefined for a negative char, which a byte above 0x7F can be.
bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

}  // namespace

// Matches case exactly, unlike the script's keywords and resource names: WS_CHILD is found,
// ws_child is not. On failure value is left untouched.
bool ConstantValue(std::string_view name, DWORD &value) {
    for (const Constant &c : kConstants) {
        if (name == c.name) {
            value = c.value;
            return true;
        }
    }
    return false;
}

// ----------------------------------------------------------------- icons

namespace {

// A little-endian field of n bytes at offset; the caller has checked that
// the bytes are there.
uint32_t Field(std::string_view bytes, size_t offset, int n) {
    // Starts at the highest byte and shifts it up, so the byte at offset ends lowest: 28 00 00 00
    // in hex gives 40. n may be at most 4, or the top bytes would be shifted out.
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(bytes[offset + i]);
    return v;
}

uint32_t Bgr(std::string_view bytes, size_t offset) {
    return Field(bytes, offset, 3);  // blue, green, red: 0x00RRGGBB
}

}  // namespace

// Checks the headers and the total size first, then decodes the colours, then applies the mask.
// out is written only at the very end, so a rejected file leaves it as it was. The name is not set
// here; IconStatement fills it in.
bool DecodeIcon(std::string_view bytes, IconImage &out) {
    // The directory: reserved 0, type 1 (icon), the number of images, then
    // one 16-byte entry per image; the first entry is the one used.
    if (bytes.size() < 6 + 16) return false;
    if (Field(bytes, 0, 2) != 0 || Field(bytes, 2, 2) != 1 || Field(bytes, 4, 2) == 0) return false;
    // The last four bytes of the 16-byte entry hold the image's offset from the start of the file.
    // The entry's own width and height bytes are not read; the size comes from the image header.
    const size_t image = Field(bytes, 6 + 12, 4);
    // Testing the offset first keeps the unsigned subtraction from wrapping. The 40 bytes cover
    // each header field read below.
    if (image > bytes.size() || bytes.size() - image < 40) return false;

    // The image: a BITMAPINFOHEADER whose height counts the colour bitmap and
    // the AND mask together, an optional palette, the colour rows and the
    // mask rows, each row from the bottom up and padded to 4 bytes.
    const uint32_t headerSize = Field(bytes, image, 4);
    const int32_t width = static_cast<int32_t>(Field(bytes, image + 4, 4));
    const int32_t doubleHeight = static_cast<int32_t>(Field(bytes, image + 8, 4));
    const uint32_t planes = Field(bytes, image + 12, 2);
    const uint32_t bpp = Field(bytes, image + 14, 2);
    const uint32_t compression = Field(bytes, image + 16, 4);
    const uint32_t colorsUsed = Field(bytes, image + 32, 4);
    // A longer header is accepted, because the palette is located by headerSize rather than by a
    // fixed 40. Compressed images are refused, since the row arithmetic below holds only for plain
    // rows.
    if (headerSize < 40 || planes != 1 || compression != 0) return false;
    // The casts to signed make a negative height, which marks a top-down bitmap, fail here. An odd
    // height cannot be split into two equal halves, and the upper limits keep an image to 256 by
    // 256 pixels.
    if (width < 1 || width > 256 || doubleHeight < 2 || doubleHeight > 512 || doubleHeight % 2)
        return false;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return false;
    const int height = doubleHeight / 2;

    // Stays 0 for 24 and 32 bits, where the colour count is ignored and the rows follow the header
    // directly. For indexed images a count of 0 means the full table: 4 bits give 16 entries, or
    // 64 bytes.
    size_t paletteSize = 0;
    if (bpp <= 8) {
        paletteSize = colorsUsed ? colorsUsed : 1u << bpp;
        if (paletteSize > (1u << bpp)) return false;
    }
    const size_t palette = image + headerSize;
    // Rounds the row's bits up to whole 32-bit words. A width of 17 at 4 bits is 68 bits, so (68 +
    // 31) / 32 = 3 words, or 12 bytes; its mask row is (17 + 31) / 32 = 1 word, or 4 bytes.
    const size_t colorRow = (static_cast<size_t>(width) * bpp + 31) / 32 * 4;
    const size_t maskRow = (static_cast<size_t>(width) + 31) / 32 * 4;
    const size_t colors = palette + paletteSize * 4;
    const size_t mask = colors + colorRow * height;
    // The mask is the last block, so this one bound stands for the palette and both sets of rows,
    // and the loops below read without range checks of their own.
    if (mask + maskRow * height > bytes.size()) return false;

    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    bool anyAlpha = false;
    for (int row = 0; row < height; ++row) {
        // Rows are stored bottom up but pixels runs from the top: in an icon 32 high, row 0 reads
        // stored row 31.
        const size_t src = colors + colorRow * (height - 1 - row);
        for (int x = 0; x < width; ++x) {
            uint32_t argb;
            if (bpp == 32) {
                argb = Field(bytes, src + 4 * x, 4);
                // Remembers whether any pixel has alpha, which can only be known after the last
                // row; the decision is therefore taken after the loop.
                anyAlpha = anyAlpha || (argb >> 24) != 0;
            } else if (bpp == 24) {
                argb = 0xFF000000u | Bgr(bytes, src + 3 * x);
            } else {
                const size_t bit = static_cast<size_t>(x) * bpp;
                const unsigned byte = static_cast<uint8_t>(bytes[src + bit / 8]);
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 2 starts at bit 8
                // and is shifted by 4, giving the high half of byte 1; x = 3 starts at bit 12 and
                // is shifted by 0, giving the low half.
                const unsigned index = (byte >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
                // A palette shorter than the bit depth allows leaves room for indexes past its
                // end, which would read row data as colours. One such pixel rejects the whole
                // icon.
                if (index >= paletteSize) return false;
                argb = 0xFF000000u | Bgr(bytes, palette + 4 * index);
            }
            pixels[static_cast<size_t>(row) * width + x] = argb;
        }
    }
    // A 32-bit image whose alpha bytes are all zero predates alpha: its
    // pixels are opaque and only the mask makes them transparent.
    if (bpp == 32 && !anyAlpha)
        for (uint32_t &p : pixels) p |= 0xFF000000u;
    // Has to follow the step that makes pixels opaque, which would otherwise give masked pixels
    // their alpha back. A set mask bit clears the whole pixel to 0, whatever its colour; a clear
    // bit leaves it alone.
    for (int row = 0; row < height; ++row) {
        const size_t src = mask + maskRow * (height - 1 - row);
        for (int x = 0; x < width; ++x) {
            const unsigned byte = static_cast<uint8_t>(bytes[src + x / 8]);
            if (byte & (0x80u >> (x % 8))) pixels[static_cast<size_t>(row) * width + x] = 0;
        }
    }
    out.width = width;
    out.height = height;
    out.pixels = std::move(pixels);
    return true;
}

// ------------------------------------------------------ the script's tokens

namespace {

enum class Tok { End, Name, Number, String, Comma, Bar, Open, Close };

// The text is kept for names and numbers too, so that error messages can quote what the script
// said.
struct Token {
    Tok kind = Tok::End;
    std::string text;  // as written; a string's text without quotes, unescaped
    DWORD value = 0;   // a number's value
    int line = 0;
};

std::string LineError(int line, const std::string &what) {
    return "line " + std::to_string(line) + ": " + what;
}

bool IsNameStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Splits a script into tokens. BEGIN and END (in any case) are the same
// tokens as { and }. Comments are // to the end of the line and /* */.
bool Tokenize(std::string_view s, std::vector<Token> &out, std::string &error) {
    // Each round of the outer loop skips blanks and comments, then reads exactly one token.
    // Success always leaves an End token last, even for an empty script, and the Parser relies on
    // it to stop.
    int line = 1;
    size_t i = 0;
    while (true) {
        while (i < s.size()) {
            if (s[i] == '\n') {
                ++line;
                ++i;
            } else if (std::isspace(static_cast<unsigned char>(s[i]))) {
                ++i;
            } else if (s.compare(i, 2, "//") == 0) {
                while (i < s.size() && s[i] != '\n') ++i;
            } else if (s.compare(i, 2, "/*") == 0) {
                // The line of the opening mark is kept for the error message, since an unclosed
                // comment has no better place to point to.
                const int start = line;
                const size_t close = s.find("*/", i + 2);
                if (close == std::string_view::npos) {
                    error = LineError(start, "comment /* is not closed");
                    return false;
                }
                // Newlines inside the comment are skipped in one jump, so they are counted here;
                // without this, later errors would name too small a line.
                for (size_t k = i; k < close; ++k) line += s[k] == '\n';
                i = close + 2;
            } else {
                break;
            }
        }
        Token t;
        t.line = line;
        if (i >= s.size()) {
            out.push_back(t);
            return true;
        }
        const char c = s[i];
        if (c == ',' || c == '|' || c == '{' || c == '}') {
            t.kind = c == ','   ? Tok::Comma
                     : c == '|' ? Tok::Bar
                     : c == '{' ? Tok::Open
                                : Tok::Close;
            t.text = std::string(1, c);
            ++i;
        } else if (IsNameStart(c)) {
            const size_t start = i;
            while (i < s.size() && IsNameChar(s[i])) ++i;
            t.text = std::string(s.substr(start, i - start));
            // Because these two words become block tokens, neither can serve as a resource name or
            // a bare control class.
            t.kind = EqualNoCase(t.text, "BEGIN") ? Tok::Open
                     : EqualNoCase(t.text, "END") ? Tok::Close
                                                  : Tok::Name;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            // Takes letters along with the digits, so 12ab is reported as one malformed number
            // instead of splitting into 12 and ab.
            const size_t start = i;
            while (i < s.size() && IsNameChar(s[i])) ++i;
            t.kind = Tok::Number;
            t.text = std::string(s.substr(start, i - start));
            std::string digits = t.text;
            // One trailing L is dropped from the digits only; t.text keeps it for messages.
            if (digits.size() > 1 && (digits.back() == 'L' || digits.back() == 'l'))
                digits.pop_back();
            // A bare 0x is too short to count as hex, so its x is then rejected as a decimal
            // digit. A leading zero alone does not mean octal: 010 is ten.
            const bool hex =
                digits.size() > 2 && (digits[1] == 'x' || digits[1] == 'X') && digits[0] == '0';
            const size_t from = hex ? 2 : 0;
            uint64_t v = 0;
            for (size_t k = from; k < digits.size(); ++k) {
                const char d = digits[k];
                int digit;
                if (std::isdigit(static_cast<unsigned char>(d)))
                    digit = d - '0';
                else if (hex && std::isxdigit(static_cast<unsigned char>(d)))
                    digit = std::toupper(static_cast<unsigned char>(d)) - 'A' + 10;
                else
                    digit = -1;
                if (digit < 0) {
                    error = LineError(line, "malformed number " + t.text);
                    return false;
                }
                v = v * (hex ? 16 : 10) + digit;
                // Checked after every digit, so v is below 2^32 before each multiplication and the
                // 64-bit arithmetic cannot overflow, however long the number is.
                if (v > 0xFFFFFFFFu) {
                    error = LineError(line, "number " + t.text + " does not fit in 32 bits");
                    return false;
                }
            }
            t.value = static_cast<DWORD>(v);
        } else if (c == '"') {
            // "" is a quote; \" \\ \n \r \t are escapes; a string ends on
            // its own line.
            t.kind = Tok::String;
            ++i;
            while (true) {
                if (i >= s.size() || s[i] == '\n') {
                    error = LineError(line, "string is not closed");
                    return false;
                }
                if (s[i] == '"') {
                    // A doubled quote must be looked for before the closing one is accepted:
                    // "a""b" is a single string with the text a"b, not two strings.
                    if (i + 1 < s.size() && s[i + 1] == '"') {
                        t.text += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                // A backslash right before the line's end or the script's end is not an escape. It
                // is stored as a plain character, and the next round reports the string as not
                // closed.
                if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] != '\n') {
                    const char e = s[i + 1];
                    const char *plain = "\"\\nrt";
                    const char *meant = "\"\\\n\r\t";
                    // The two tables run in parallel, so the position of the letter in plain picks
                    // its character in meant: n is at index 2, which is the newline. The length 5
                    // leaves the terminating zero out of the search.
                    const char *at = std::char_traits<char>::find(plain, 5, e);
                    if (!at) {
                        error = LineError(line, std::string("unknown escape \\") + e);
                        return false;
                    }
                    t.text += meant[at - plain];
                    i += 2;
                    continue;
                }
                t.text += s[i++];
            }
        } else {
            error = LineError(line, std::string("unexpected character '") + c + "'");
            return false;
        }
        out.push_back(std::move(t));
    }
}

// Words a token for an error message. End needs its own wording because its text is empty; a
// string is shown in quotes but with its escapes already resolved.
std::string Describe(const Token &t) {
    switch (t.kind) {
        case Tok::End:
            return "the end of the script";
        case Tok::String:
            return "\"" + t.text + "\"";
        default:
            return t.text;
    }
}

// --------------------------------------------------- the script's statements

// The statements understood:
//   NAME MENU BEGIN items END
//     items: POPUP "text" BEGIN items END | MENUITEM "text", id
//   NAME DIALOG x, y, cx, cy  STYLE expr  CAPTION "text"  FONT size, "name"
//     BEGIN CONTROL "text", id, "CLASS", expr, x, y, cx, cy ... END
//   NAME ICON "file.ico"
// A number is decimal or 0x hex; an expression is numbers and constants
// joined with |, where NOT name clears that name's bits.
class Parser {
public:
    // Bounds the recursion of MenuItems, and with it the stack that a script can make the parser
    // use.
    static constexpr int kMaxPopupDepth = 16;

    Parser(const std::vector<Token> &tokens, const FileReader &readFile, ResourceSet &out)
        : t_(tokens), readFile_(readFile), out_(out) {}

    // On failure the set may already hold the resources read before the error; ParseScript passes
    // in a local set and drops it in that case.
    bool Run(std::string &error) {
        while (Peek().kind != Tok::End) {
            if (!Statement()) {
                error = error_;
                return false;
            }
        }
        return true;
    }

private:
    const Token &Peek() const { return t_[pos_]; }
    // Returns the current token and steps on, but never past the last one, so Peek stays in range.
    // The references handed out point into the token vector, which does not change during parsing,
    // so callers may keep them across further calls.
    const Token &Next() { return pos_ + 1 < t_.size() ? t_[pos_++] : t_[pos_]; }

    bool Fail(const Token &at, const std::string &what) {
        error_ = LineError(at.line, what);
        return false;
    }

    bool IsWord(const Token &tok, const char *word) const {
        return tok.kind == Tok::Name && EqualNoCase(tok.text, word);
    }

    // The token is consumed only when it matches; on a mismatch the message names the token that
    // was found in its place.
    bool Expect(Tok kind, const char *what) {
        if (Peek().kind != kind)
            return Fail(Peek(), "expected " + std::string(what) + ", found " + Describe(Peek()));
        Next();
        return true;
    }

    bool String(std::string &out, const char *what) {
        if (Peek().kind != Tok::String)
            return Fail(Peek(),
                        "expected " + std::string(what) + " in quotes, found " + Describe(Peek()));
        out = Next().text;
        return true;
    }

    // Works from left to right starting at 0, so order counts: WS_CHILD | WS_VISIBLE | NOT
    // WS_VISIBLE gives WS_CHILD, while a NOT in front has nothing to clear yet. NOT covers just
    // the one term after it and is accepted before a number as well.
    bool Value(DWORD &out, const char *what) {
        out = 0;
        while (true) {
            const bool clear = IsWord(Peek(), "NOT");
            if (clear) Next();
            const Token &tok = Peek();
            DWORD v;
            if (tok.kind == Tok::Number) {
                v = tok.value;
            } else if (tok.kind == Tok::Name) {
                if (!ConstantValue(tok.text, v)) return Fail(tok, "unknown constant " + tok.text);
            } else {
                return Fail(
                    tok, "expected a number for " + std::string(what) + ", found " + Describe(tok));
            }
            Next();
            out = clear ? out & ~v : out | v;
            if (Peek().kind != Tok::Bar) return true;
            Next();
        }
    }

    // Reads a full expression, so ids and coordinates may use constants and |. There is no minus
    // sign in the script; 0xFFFFFFFF is what yields -1.
    bool Int(int &out, const char *what) {
        DWORD v;
        if (!Value(v, what)) return false;
        out = static_cast<int32_t>(v);
        return true;
    }

    // x, y, cx, cy: a rectangle in dialog units.
    bool Rect(int &x, int &y, int &cx, int &cy) {
        return Int(x, "x") && Expect(Tok::Comma, "',' after x") && Int(y, "y") &&
               Expect(Tok::Comma, "',' after y") && Int(cx, "the width") &&
               Expect(Tok::Comma, "',' after the width") && Int(cy, "the height");
    }

    // BEGIN ... END around the parts that body() reads one at a time.
    template <class Body>
    bool Block(Body body) {
        // Keeps the opening token so that a missing END is reported at the BEGIN it belongs to,
        // not at the end of the script. body must consume at least one token whenever it returns
        // true, or this loop would not end.
        const Token &open = Peek();
        if (!Expect(Tok::Open, "BEGIN")) return false;
        while (Peek().kind != Tok::Close) {
            if (Peek().kind == Tok::End) return Fail(open, "BEGIN has no matching END");
            if (!body()) return false;
        }
        Next();
        return true;
    }

    template <class List>
    bool Unique(const List &list, const Token &name, const char *kind) {
        // Ignores case because FindNamed does too and returns the first match, so a second
        // resource differing only in case could never be found. Each kind has its own list: a menu
        // and a dialog may share a name.
        for (const auto &r : list)
            if (EqualNoCase(r.name, name.text))
                return Fail(
                    name, std::string("a ") + kind + " named " + name.text + " is already defined");
        return true;
    }

    // The kind is the second word, so the name is held until the kind is known. The duplicate
    // check comes before the body is read, and an icon with a taken name is thus refused without
    // opening its file.
    bool Statement() {
        const Token &name = Peek();
        if (name.kind != Tok::Name)
            return Fail(name, "expected the name of a resource, found " + Describe(name));
        Next();
        const Token &type = Peek();
        if (IsWord(type, "MENU")) {
            Next();
            return Unique(out_.menus, name, "menu") && MenuStatement(name.text);
        }
        if (IsWord(type, "DIALOG")) {
            Next();
            return Unique(out_.dialogs, name, "dialog") && DialogStatement(name.text);
        }
        if (IsWord(type, "ICON")) {
            Next();
            return Unique(out_.icons, name, "icon") && IconStatement(name.text);
        }
        // With two words in a row the second is the unknown kind. Otherwise the first word was
        // probably meant as a statement itself, so FOO 12 is reported as unknown statement FOO.
        if (type.kind == Tok::Name) return Fail(type, "unknown statement " + type.text);
        return Fail(name, "unknown statement " + name.text);
    }

    // items at depth pop-ups in (0 for the menu bar); reading them recurses
    // once a level, so a script may nest only so deep.
    bool MenuItems(std::vector<MenuItem> &items, int depth) {
        return Block([&] {
            const Token &word = Peek();
            MenuItem item;
            if (IsWord(word, "POPUP")) {
                // Pop-ups on the menu bar are read at depth 0, so depths 0 to 15 pass and a
                // seventeenth level fails.
                if (depth >= kMaxPopupDepth)
                    return Fail(word, "pop-ups are nested more than " +
                                          std::to_string(kMaxPopupDepth) + " deep");
                Next();
                item.popup = true;
                if (!String(item.text, "the pop-up's text") || !MenuItems(item.items, depth + 1))
                    return false;
            } else if (IsWord(word, "MENUITEM")) {
                Next();
                if (!String(item.text, "the item's text") ||
                    !Expect(Tok::Comma, "',' after the item's text") ||
                    !Int(item.id, "the item's id"))
                    return false;
            } else {
                return Fail(word, "unknown statement " + Describe(word) + " in a menu");
            }
            items.push_back(std::move(item));
            return true;
        });
    }

    bool MenuStatement(const std::string &name) {
        Menu menu;
        menu.name = name;
        // The menu is built in a local and moved into the set only when complete; dialogs and
        // icons are handled the same way.
        if (!MenuItems(menu.items, 0)) return false;
        out_.menus.push_back(std::move(menu));
        return true;
    }

    bool Control(Dialog &dlg) {
        const Token &word = Peek();
        if (!IsWord(word, "CONTROL"))
            return Fail(word, "unknown statement " + Describe(word) + " in a dialog");
        Next();
        DialogItem item;
        if (!String(item.text, "the control's text") ||
            !Expect(Tok::Comma, "',' after the control's text") ||
            !Int(item.id, "the control's id") || !Expect(Tok::Comma, "',' after the id"))
            return false;
        // The class may be quoted or a bare word. Storing the spelling from the list instead of
        // the script's makes "edit" come out as EDIT, so later code can compare exactly.
        const Token &cls = Peek();
        if (cls.kind != Tok::String && cls.kind != Tok::Name)
            return Fail(cls, "expected the control's class, found " + Describe(cls));
        Next();
        for (const char *known : {"EDIT", "BUTTON", "STATIC", "LISTBOX", "COMBOBOX"})
            if (EqualNoCase(cls.text, known)) item.cls = known;
        // An empty cls means that the loop matched none of the known classes.
        if (item.cls.empty()) return Fail(cls, "unknown control class " + Describe(cls));
        if (!Expect(Tok::Comma, "',' after the class") || !Value(item.style, "the style") ||
            !Expect(Tok::Comma, "',' after the style") || !Rect(item.x, item.y, item.cx, item.cy))
            return false;
        dlg.items.push_back(std::move(item));
        return true;
    }

    bool DialogStatement(const std::string &name) {
        Dialog dlg;
        dlg.name = name;
        if (!Rect(dlg.x, dlg.y, dlg.cx, dlg.cy)) return false;
        // The clauses may come in any order or be absent, in which case the field keeps its
        // default; a repeated one overwrites the earlier value. BEGIN is an Open token and not a
        // Name, which is what ends the loop.
        while (Peek().kind == Tok::Name) {
            const Token &word = Next();
            bool ok;
            if (IsWord(word, "STYLE")) {
                ok = Value(dlg.style, "the style");
            } else if (IsWord(word, "CAPTION")) {
                ok = String(dlg.caption, "the caption");
            } else if (IsWord(word, "FONT")) {
                ok = Int(dlg.fontSize, "the font size") &&
                     Expect(Tok::Comma, "',' after the font size") &&
                     String(dlg.fontName, "the font's name");
            } else {
                return Fail(word, "unknown statement " + Describe(word) + " in a dialog");
            }
            if (!ok) return false;
        }
        if (!Block([&] { return Control(dlg); })) return false;
        out_.dialogs.push_back(std::move(dlg));
        return true;
    }

    bool IconStatement(const std::string &name) {
        // Held so that a file that cannot be read or decoded is reported at the line of its name.
        const Token &file = Peek();
        std::string path;
        if (!String(path, "the icon's file name")) return false;
        std::string bytes;
        // An empty FileReader is tested first, since calling an empty std::function throws. A
        // script without icons can therefore be parsed with no reader at all.
        if (!readFile_ || !readFile_(path, bytes))
            return Fail(file, "cannot read the icon file \"" + path + "\"");
        IconImage icon;
        if (!DecodeIcon(bytes, icon))
            return Fail(file, "\"" + path + "\" is not an icon (.ico) that can be read");
        icon.name = name;
        out_.icons.push_back(std::move(icon));
        return true;
    }

    // The tokens, the reader and the set are held by reference and must outlive the Parser, as
    // they do in ParseScript.
    const std::vector<Token> &t_;
    size_t pos_ = 0;
    const FileReader &readFile_;
    ResourceSet &out_;
    std::string error_;
};

}  // namespace

bool ParseScript(std::string_view text, const FileReader &readFile, ResourceSet &out,
                 std::string &error) {
    std::vector<Token> tokens;
    if (!Tokenize(text, tokens, error)) return false;
    // Gathering into a local set makes the call all or nothing: on an error out keeps its former
    // contents. On success it is replaced, not added to.
    ResourceSet set;
    Parser parser(tokens, readFile, set);
    if (!parser.Run(error)) return false;
    out = std::move(set);
    return true;
}

// ------------------------------------------------- the installed resources

namespace {

// Not owned and never freed here; null until Install is called, and every lookup then finds
// nothing.
const ResourceSet *gInstalled = nullptr;

// The pointer to member chooses the list, so one search serves the three kinds. The result points
// into the installed set's vector and is valid only while that set is neither changed nor
// destroyed.
template <class T>
const T *FindNamed(const std::vector<T> ResourceSet::*list, std::string_view name) {
    if (!gInstalled) return nullptr;
    for (const T &r : gInstalled->*list)
        if (EqualNoCase(r.name, name)) return &r;
    return nullptr;
}

}  // namespace

// Replaces the previous set without copying; null uninstalls it. Pointers found earlier still
// refer to the old set.
void Install(const ResourceSet *set) {
    gInstalled = set;
}

const ResourceSet *Installed() {
    return gInstalled;
}

const Menu *FindMenu(std::string_view name) {
    return FindNamed(&ResourceSet::menus, name);
}

const Dialog *FindDialog(std::string_view name) {
    return FindNamed(&ResourceSet::dialogs, name);
}

const IconImage *FindIcon(std::string_view name) {
    return FindNamed(&ResourceSet::icons, name);
}

}  // namespace win::res
