// wsprintf: the formatting of the original system.
//
// A conversion is "%" [flags "-" "+" " " "#" "0"] [width] ["." precision]
// [size "h" or "l"] type, with the types d i u x X c s. Without a size, d
// and i take an int and u x X an unsigned int; "l" means a LONG or DWORD (32
// bits, as on the original system), "h" a 16-bit value. Any other character
// after "%" stands for itself, so "%%" gives "%". The output, its zero byte
// included, takes at most 1024 bytes.
#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "windows.h"

namespace {

constexpr size_t kMaxOutput = 1024;

}  // namespace

int wsprintf(LPSTR lpszOut, LPCSTR lpszFormat, ...) {
    va_list ap;
    va_start(ap, lpszFormat);
    std::string out;
    const char *p = lpszFormat;
    while (*p && out.size() < kMaxOutput - 1) {
        if (*p != '%') {
            out += *p++;
            continue;
        }
        const char *spec_begin = p++;
        while (*p && std::strchr("-+ #0", *p)) ++p;
        while (*p >= '0' && *p <= '9') ++p;
        if (*p == '.') {
            ++p;
            while (*p >= '0' && *p <= '9') ++p;
        }
        // The part from "%" to the type, which snprintf understands as it is.
        std::string spec(spec_begin, p);
        char size = 0;
        if (*p == 'l' || *p == 'h') size = *p++;
        char type = *p;
        if (!type) break;
        ++p;
        char piece[kMaxOutput + 64];
        int n = 0;
        switch (type) {
            case 'd':
            case 'i': {
                int v = va_arg(ap, int);
                if (size == 'h') v = static_cast<int16_t>(v);
                n = std::snprintf(piece, sizeof piece, (spec + 'd').c_str(), v);
                break;
            }
            case 'u':
            case 'x':
            case 'X': {
                unsigned v = va_arg(ap, unsigned);
                if (size == 'h') v = static_cast<uint16_t>(v);
                n = std::snprintf(piece, sizeof piece, (spec + type).c_str(), v);
                break;
            }
            case 'c': {
                int v = va_arg(ap, int);
                n = std::snprintf(piece, sizeof piece, (spec + 'c').c_str(), v);
                break;
            }
            case 's': {
                const char *v = va_arg(ap, const char *);
                n = std::snprintf(piece, sizeof piece, (spec + 's').c_str(), v ? v : "(null)");
                break;
            }
            default:
                piece[0] = type;
                n = 1;
                break;
        }
        if (n > 0) out.append(piece, std::min(static_cast<size_t>(n), sizeof piece - 1));
    }
    va_end(ap);
    if (out.size() > kMaxOutput - 1) out.resize(kMaxOutput - 1);
    std::memcpy(lpszOut, out.c_str(), out.size() + 1);
    return static_cast<int>(out.size());
}
