// The host side of the output script: the block that finds the host's mail
// program and starts it in its own terms, and the replay guard, which lets
// the script act on the host mailbox only while its messages are those of
// the copy the user worked on.
//
// The guard's data are, for every message the here-document acts on or
// replies to, its number, its "From " line and its Message-ID as the
// scanner kept them. Before mail runs, the script numbers the host mailbox
// as the host's program does and compares; where a message differs, only
// the new mail is sent.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mailbox/mailbox.h"

// The host block as the C shell reads it, with its placeholders (see
// hosttemplate.cpp).
extern const char *const kHostTemplate;

// The numbers of the messages that the here-document's lines act on ("N",
// "d N", "s N PATH") or reply to ("r N", "R N"), ascending, each once. The
// lines of a compose or reply block, up to its "~.", are mail text and
// name no message.
std::vector<int> GuardedNumbers(const std::vector<std::string_view> &hereDoc);

// The guard's data lines for those messages: "n N", "f " and the "From "
// line, and "i " and the Message-ID where the message has one. A number the
// scanner kept nothing for gets an empty "From " line, which no message of
// the host mailbox has, so the guard holds the work back.
std::vector<std::string> GuardData(const std::vector<int> &numbers,
                                   const std::vector<mailmeta> &meta);

// The closing line of a quoted here-document whose lines are `lines`: the
// quoted base word, or the base with 1, 2, ... appended, the first that no
// line equals.
std::string HelperWord(std::string_view base, const std::vector<std::string_view> &lines);

// The finished script (LF line ends, the mail here-document's closing word
// settled) with the host block in place of the plain start of mail, and the
// helper files removed before "echo Done". Empty when `finished` is not such
// a script.
std::optional<std::string> AddHostBlock(std::string_view finished,
                                        const std::vector<mailmeta> &meta);
