// The text of the output script, made without files or windows: the
// preamble, the compose blocks, the action lines, the closing lines and the
// finishing rewrite that settles the here-document's closing word.
//
// Everything between the invocation line and the closing line is the
// here-document that the host's `mail` reads. It is quoted, so the C shell
// substitutes nothing in it, and no line of it can close it: the closing
// word is chosen at the end, when every line is known.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mailbox/mailbox.h"

// The preamble, each line without its line end. The last line starts the
// here-document with the first candidate closing word; the finishing rewrite
// puts the settled word there. Lines 1 and 2 (kStopLines of them) stop a
// script that was never finished: it says so and exits non-zero before
// anything runs, also with the CR LF line ends it is written with (each
// ends in a comment, which takes the CR). The finishing rewrite leaves them
// out.
constexpr int kPreambleLines = 10;
constexpr int kStopLines = 2;
extern const char *const kPreamble[kPreambleLines];
// The closing lines as written at Done, the first with the first candidate
// word.
constexpr int kClosingLines = 3;
extern const char *const kClosing[kClosingLines];

// The longest line the script may hold, in bytes: the C shell of the host
// (measured: csh stops the whole script with "Line overflow" at a
// here-document line of 8,189 bytes) would run nothing of a script with a
// longer one.
constexpr std::size_t kMaxScriptLine = 8000;

// The lines of a field's text: split at CR LF (and at a lone LF, which a
// text-mode write would turn into a line end as well). A zero byte is
// dropped. An empty text is one empty line, as an empty edit control has.
std::vector<std::string> SplitFieldLines(std::string_view text);

// A body line as it is written into the here-document: a leading "~" is
// doubled (the host's mail delivers one and runs no escape), and a line that
// is a single "." becomes ". ".
std::string BodyLine(std::string_view line);

// The fields of the compose window, each its whole text.
struct ComposeFields {
    std::string to;
    std::string cc;
    std::string subject;
    std::string body;
};

// One address of a To or CC field.
struct MailAddress {
    // As the script writes it: "Name <spec>" with the display name as
    // typed, "spec (comment)", or the bare spec.
    std::string written;
    // The address proper (addr-spec): what the mail is delivered to.
    std::string spec;
};

// The addresses of a To or CC field, split as a mail header's address
// list is split: at commas and line ends outside quoted strings, comments
// and angle brackets. A part without angle brackets may hold several bare
// addresses separated by blanks, each with an optional comment after a
// blank. False when a part is not such an address, or its addr-spec holds
// a character that one of the host's programs would split it at (blanks,
// quotes, parentheses, angle brackets, commas, semicolons, colons, a
// backslash, control bytes) or an "@" that is not between a local part and
// a domain; `bad` then holds that part as typed. A display name with 8-bit
// text or one of ":;@[]" is written in quotes.
bool ParseAddresses(std::string_view field, std::vector<MailAddress> &addresses, std::string &bad);

// The first address of the To or CC text that cannot be sent as typed: one
// that does not parse, or whose addr-spec the host's mail would take as a
// pipe, a file or an option (it begins with "|", "/", ".", "+" or "-").
// Empty when there is none.
std::string RefusedAddress(std::string_view to, std::string_view cc);

// The addresses of a field as the script writes them: each address's
// written form, separated by ", ". Parts that do not parse are left out.
std::string AddressList(std::string_view field);

// The compose block for the mode letter ('C' and 'F' new mail, 'R' the
// reply "r N", 'A' the reply "R N"; any other letter is taken as 'C'), with
// every line ending in "\n". A new mail's "mail" line holds its To list
// and one "~c" line its CC list (none when CC is empty), as AddressList
// writes them. The replies use neither To, CC nor Subject. The Subject is
// one line: line ends in it become blanks.
std::string ComposeBlock(char mode, int reply, const ComposeFields &fields);

// The length in bytes of the longest line of a text made of lines that end
// in "\n".
std::size_t LongestLine(std::string_view text);

// The message number of a reply reference ("12"): 1 to 2^31 - 1, or 0 when the
// text is not such a number.
int ReplyNumber(const char *reference);

// The action lines for the message index from entry 1 to the end marker,
// in message-number order: "%d" for read, "d %d" for deleted, "s %d
// DIR/NAME" for saved. A saved entry whose folder slot lies outside the
// table (folderBytes long, 80 bytes a slot) gives no line. A relative DIR
// that begins with a character the host's programs read specially at the
// start of a file name ("+", "%", "#", "|", "=", ":" and the like) is
// written after "./", so that it names the same folder literally; one that
// begins with "~" names a home folder, as every host program reads it.
// Where `scanStatus` is given, a read entry at a place it gives a status
// other than 0 (unread) for gives no line: the message was read already,
// and the host leaves its status as it is.
std::string ActionLines(const mailinfo *minfo, const char *folders, std::size_t folderBytes,
                        std::string_view folderDir, int8_t (*scanStatus)(int) = nullptr);

// The start of the line that feeds the here-document to the host's mail
// program; the quoted closing word follows it.
inline constexpr char kMailInvocation[] = "mail > mail_log <<";

// The closing line of a quoted here-document whose lines are `lines`: the
// quoted base word, or the base with 1, 2, ... appended, the first that no
// line equals.
std::string HelperWord(std::string_view base, const std::vector<std::string_view> &lines);

// The closing line that no line of the here-document equals: "'@@@@'",
// then "'@@@@1'", "'@@@@2'" and so on. The invocation line takes the same
// text after "<<".
std::string ClosingWord(const std::vector<std::string_view> &hereDoc);

// The finishing rewrite: the script as written (CR LF line ends, preamble
// first, "echo Done" last) with LF line ends and the settled closing word in
// the invocation line and the closing line. Every other byte stays as it
// is, a lone CR too. Empty when the text is not such a script.
std::optional<std::string> FinishScript(std::string_view written);
