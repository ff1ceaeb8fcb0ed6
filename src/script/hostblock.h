// The host side of the output script: the block that finds the host's mail
// program and starts it in its own terms, runs the script once, looks up the
// messages the work names by what identifies them, and tells what was done.
//
// Every message the here-document acts on or replies to is named by its
// "From " line and Message-ID as the scanner kept them, and by a digest of
// its header lines where it has no Message-ID or those two do not tell it
// apart from another message. On the host, the host's own program lists the sizes of the
// messages of a private copy of the mailbox; the script cuts the copy there,
// finds each named message and rewrites the actions to the host's numbers.
// A message that is gone, or that more than one host message matches, is
// not acted on; a reply to it is kept as text.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mailbox/mailbox.h"

// The script as the C shell reads it, with its placeholders (see
// hosttemplate.cpp).
extern const char *const kHostTemplate;

// A value longer than this is written, and compared on the host, as its
// digest, so that no line of the script grows with what a mailbox holds.
constexpr std::size_t kLiteralMax = 1000;

// The numbers of the messages that the here-document's lines act on ("N",
// "d N", "s N PATH") or reply to ("r N", "R N"), ascending, each once. The
// lines of a compose or reply block, up to its "~.", are mail text and
// name no message.
std::vector<int> GuardedNumbers(const std::vector<std::string_view> &hereDoc);

// The fixed-length digest of a text, as the script's helper program makes
// it: "H", the length, and two remainders of the bytes read as a number
// (base 257 modulo 2147483647, base 263 modulo 2147483629), separated by
// ":".
std::string Digest(std::string_view text);

// A value as the identity data hold it: "L" and the value where it is at
// most kLiteralMax bytes long, else its digest.
std::string IdentityKey(std::string_view value);

// The header lines that identify a message: its header text (the lines
// after the "From " line up to the first empty line) without the lines
// that mail programs rewrite (Status, X-Status, X-UID, X-IMAP, X-IMAPbase,
// X-Keywords, Content-Length, Lines, each with its continuation lines),
// every line without a trailing CR and ending in "\n".
std::string StableHeaders(std::string_view headerText);

// The identity data for those messages: "n N"; "f " and the key of its
// "From " line (without a trailing CR); "i " and the key of its Message-ID
// with blanks, tabs and CRs taken out (the key of an empty text where it
// has none); "h " and the digest of StableHeaders where the message has no
// Message-ID or another message of the copy has both its "From " line and
// its Message-ID; "s " and
// at most 100 bytes of its "From " line, to name it by. `headersOf(N)`
// gives message N's header text. A number the scanner kept nothing for
// gets the key of an empty "From " line, which no host message has.
std::vector<std::string> IdentityData(const std::vector<int> &numbers,
                                      const std::vector<mailmeta> &meta,
                                      const std::function<std::string(int)> &headersOf);

// The closing line of a quoted here-document whose lines are `lines`: the
// quoted base word, or the base with 1, 2, ... appended, the first that no
// line equals.
std::string HelperWord(std::string_view base, const std::vector<std::string_view> &lines);

// The script to run on the host, made from the finished script (LF line
// ends, the mail here-document's closing word settled): the host block with
// the script's here-document lines, the identity data and `id` (letters,
// digits and "-"), its name in the run record, and "echo Done" last. Empty
// when `finished` is not such a script or `id` is not such a name.
std::optional<std::string> AddHostBlock(std::string_view finished,
                                        const std::vector<mailmeta> &meta, std::string_view id,
                                        const std::function<std::string(int)> &headersOf);
