// The resource script reader: a script that parses is written back in the
// script syntax and parses to the same menus and dialogs; a script that does
// not gives "line N: ..." with N a line the script has.
#include <cstdio>
#include <string>

#include "fuzz_common.h"
#include "win/resource.h"

namespace {

using namespace win::res;

// Escapes s so that the script reader should give the same text back. A quote is doubled and a
// backslash, line feed, carriage return or tab becomes a two-character escape: a"b is written
// "a""b". Other bytes go out as they are.
std::string Quote(const std::string &s) {
    std::string q = "\"";
    for (char c : s) {
        switch (c) {
            case '"':
                q += "\"\"";
                break;
            case '\\':
                q += "\\\\";
                break;
            case '\n':
                q += "\\n";
                break;
            case '\r':
                q += "\\r";
                break;
            case '\t':
                q += "\\t";
                break;
            default:
                q += c;
        }
    }
    return q + "\"";
}

// Writes the low 32 bits in hex, so a negative value comes out as its two's complement, -1 as
// 0xFFFFFFFF, and the reader has to turn that back into the same number. The longest result is ten
// characters, well inside buf.
std::string Num(long long v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%X", static_cast<unsigned>(v));
    return buf;
}

// Calls itself for a popup's own items, so the nesting of BEGIN and END follows the menu tree. A
// popup's id is not written though Same compares it: the reader must give the popup the same id
// both times.
void WriteItems(const std::vector<MenuItem> &items, std::string &out) {
    out += "BEGIN\n";
    for (const MenuItem &i : items) {
        if (i.popup) {
            out += "POPUP " + Quote(i.text) + "\n";
            WriteItems(i.items, out);
        } else {
            out += "MENUITEM " + Quote(i.text) + ", " + Num(i.id) + "\n";
        }
    }
    out += "END\n";
}

// Spells out style, caption and font for each dialog, even where they hold default values, so
// those defaults must survive being written down. Icons are not written, which is why the caller
// stops before this when the set has some.
std::string Write(const ResourceSet &set) {
    std::string out;
    for (const Menu &m : set.menus) {
        out += m.name + " MENU\n";
        WriteItems(m.items, out);
    }
    for (const Dialog &d : set.dialogs) {
        out += d.name + " DIALOG " + Num(d.x) + ", " + Num(d.y) + ", " + Num(d.cx) + ", " +
               Num(d.cy) + "\nSTYLE " + Num(d.style) + "\nCAPTION " + Quote(d.caption) + "\nFONT " +
               Num(d.fontSize) + ", " + Quote(d.fontName) + "\nBEGIN\n";
        for (const DialogItem &i : d.items)
            out += "CONTROL " + Quote(i.text) + ", " + Num(i.id) + ", " + Quote(i.cls) + ", " +
                   Num(i.style) + ", " + Num(i.x) + ", " + Num(i.y) + ", " + Num(i.cx) + ", " +
                   Num(i.cy) + "\n";
        out += "END\n";
    }
    return out;
}

// The sizes are compared first, which keeps b[k] in range. An empty item list ends the recursion.
bool Same(const std::vector<MenuItem> &a, const std::vector<MenuItem> &b) {
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); ++k)
        if (a[k].text != b[k].text || a[k].id != b[k].id || a[k].popup != b[k].popup ||
            !Same(a[k].items, b[k].items))
            return false;
    return true;
}

bool Same(const ResourceSet &a, const ResourceSet &b) {
    if (a.menus.size() != b.menus.size() || a.dialogs.size() != b.dialogs.size()) return false;
    for (size_t k = 0; k < a.menus.size(); ++k)
        if (a.menus[k].name != b.menus[k].name || !Same(a.menus[k].items, b.menus[k].items))
            return false;
    // The item counts are part of the first test, so the inner loop can index y.items by x's size.
    for (size_t k = 0; k < a.dialogs.size(); ++k) {
        const Dialog &x = a.dialogs[k], &y = b.dialogs[k];
        if (x.name != y.name || x.x != y.x || x.y != y.y || x.cx != y.cx || x.cy != y.cy ||
            x.style != y.style || x.caption != y.caption || x.fontSize != y.fontSize ||
            x.fontName != y.fontName || x.items.size() != y.items.size())
            return false;
        for (size_t i = 0; i < x.items.size(); ++i) {
            const DialogItem &p = x.items[i], &q = y.items[i];
            if (p.text != q.text || p.id != q.id || p.cls != q.cls || p.style != q.style ||
                p.x != q.x || p.y != q.y || p.cx != q.cx || p.cy != q.cy)
                return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string script(reinterpret_cast<const char *>(data), size);
    ResourceSet set;
    std::string error;
    if (!ParseScript(script, nullptr, set, error)) {
        long line = 0;
        char rest = 0;
        fuzz::Check(std::sscanf(error.c_str(), "line %ld%c", &line, &rest) == 2 && rest == ':',
                    "the error names a line: " + error);
        long lines = 1;
        for (char c : script) lines += c == '\n';
        fuzz::Check(line >= 1 && line <= lines, "the error's line is in the script: " + error);
        return 0;
    }
    if (!set.icons.empty()) return 0;
    std::string again = Write(set);
    ResourceSet back;
    fuzz::Check(ParseScript(again, nullptr, back, error), "written back, it parses: " + error);
    fuzz::Check(Same(set, back), "written back, it parses the same");
    return 0;
}
