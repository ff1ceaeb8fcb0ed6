// A message of the mail file as a forward or a reply takes it: its parts
// read from the file, and its text quoted for a reply.
#pragma once

#include <string>
#include <string_view>

#include "win/windows.h"

// What a forward or a reply takes from a message of the mail file: its
// first Subject, From, To and Cc headers, unfolded and undecoded, and its
// body lines (after the header's
// empty line, up to the next message). At most kShownTextMax bytes of the
// message are read, as the reader shows them; notShown says how many bytes
// of the mail file were left out.
struct MessageParts {
    std::string subject;
    std::string from, to, cc;
    std::string body;  // lines ending in CR LF
    long long notShown = 0;
};
bool ReadMessageParts(DWORD number, MessageParts &parts);

// The text quoted as a reply quotes it: each of its lines, which end in
// CR LF (the last one may lack it), as "> ", the line and CR LF. An empty
// text gives an empty one.
std::string QuotedForReply(std::string_view text);
