// Reading a message's parts for a forward or a reply, and quoting its text.
#include "mailbox/message.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "config/sizes.h"
#include "mailbox/mailbox.h"
#include "win/crt.h"

bool ReadMessageParts(DWORD number, MessageParts &parts) {
    if (number == 0 || number >= msgmeta.size()) return false;
    crt::FILE *fp = crt::fopen(mailfile, "r");
    if (!fp) return false;
    long end = number + 1 < msgmeta.size() ? msgmeta[number + 1].fromOffset : -1;
    crt::fseek(fp, msgmeta[number].fromOffset, crt::kSeekSet);
    std::string line;
    char piece[4096];
    bool first = true, inHeader = true;
    // The headers taken, each its first occurrence, unfolded; `into` is the
    // one whose continuation lines follow.
    struct Taken {
        const char *name;
        std::string *value;
        bool have;
    } taken[] = {{"Subject:", &parts.subject, false},
                 {"From:", &parts.from, false},
                 {"To:", &parts.to, false},
                 {"Cc:", &parts.cc, false}};
    std::string *into = nullptr;
    // Reading stops once kShownTextMax bytes of the file or of the body
    // have been taken, whichever comes first.
    const long start = msgmeta[number].fromOffset;
    if (end > start) parts.body.reserve(std::min(static_cast<size_t>(end - start), kShownTextMax));
    bool cut = false;
    for (;;) {
        long at = crt::ftell(fp);
        if (end >= 0 && at >= end) break;
        line.clear();
        long n;
        bool got = false;
        for (;;) {
            // The 2 keep room for the CR LF that ends the line in the body.
            size_t used =
                std::max(static_cast<size_t>(at - start), parts.body.size() + line.size() + 2);
            if (used >= kShownTextMax) {
                cut = true;
                break;
            }
            int room = static_cast<int>(std::min(sizeof piece, kShownTextMax - used + 1));
            if ((n = crt::fgetsn(piece, room, fp)) <= 0) break;
            got = true;
            line.append(piece, static_cast<size_t>(n));
            at = crt::ftell(fp);
            if (line.back() == '\n') break;
        }
        if (cut) {
            // What was read of the line is kept as its own line.
            if (!inHeader && !line.empty()) parts.body += line + "\r\n";
            if (end >= 0) parts.notShown = end - crt::ftell(fp);
            break;
        }
        if (!got) break;
        if (!line.empty() && line.back() == '\n') line.pop_back();
        if (first) {
            first = false;
            continue;
        }
        if (inHeader) {
            if (line.empty()) {
                inHeader = false;
                continue;
            }
            bool continuation = line[0] == ' ' || line[0] == '\t';
            if (into && continuation) {
                *into += line;
                continue;
            }
            into = nullptr;
            for (Taken &t : taken) {
                size_t len = std::strlen(t.name);
                if (t.have || strncasecmp(line.c_str(), t.name, len) != 0) continue;
                size_t v = len;
                while (v < line.size() && (line[v] == ' ' || line[v] == '\t')) ++v;
                *t.value = line.substr(v);
                t.have = true;
                into = t.value;
                break;
            }
            continue;
        }
        parts.body += line;
        parts.body += "\r\n";
    }
    crt::fclose(fp);
    // The empty line before the next message's "From " line belongs to the
    // mailbox, not to the message.
    const std::string &body = parts.body;
    if (cut) return true;
    if (body == "\r\n" || (body.size() >= 4 && body.compare(body.size() - 4, 4, "\r\n\r\n") == 0))
        parts.body.resize(body.size() - 2);
    return true;
}

std::string QuotedForReply(std::string_view text) {
    // Sized at once: the text of a huge message is tens of megabytes, and a
    // string that doubles on its way holds half as much again.
    size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
    std::string quoted;
    quoted.reserve(text.size() + 2 * (lines + 1));
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        quoted += "> ";
        quoted.append(text, start, end - start);
        quoted += "\r\n";
        start = end + 2;
    }
    return quoted;
}
