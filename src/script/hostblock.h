// The host side of the output script: the block that finds the host's mail
// program and starts it in its own terms, runs the script once, looks up the
// messages the work names by what identifies them, and tells what was done.
//
// Every message the here-document acts on or replies to is named by its
// "From " line and Message-ID as the scanner kept them, and by a digest of
// its header lines where it has no Message-ID or those two do not tell it
// apart from another message. On the host, the host's own program lists the
// sizes of the messages of a private copy of the mailbox; the script cuts
// the copy there, finds each named message (by its place, where the host
// mailbox begins with the bytes of the copy) and rewrites the actions to the
// host's numbers. A message that is gone, or that more than one host
// message matches, is not acted on; a reply to it is kept as text.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mailbox/mailbox.h"

// The output script as the host's C shell reads it once it is finished, with
// the placeholders that AddHostBlock fills in:
//   @ID@                    the script's own name in the run record
//   @AWK@   @MAIL@          closing words of the helper program and of the
//                           mail here-document
//   @NAMED@                 how many messages the work names
//   @DATALINE@              the line of this file where its data begin
//   a line @HEREDOC@        the mail here-document's lines
//   a line @DATA@           the data (see below)
// The build joins it from src/script/host: the C-shell frame quill.csh and
// the helper program helper.awk, which takes the place of the frame's line
// "@HELPER@" (tools/hostgen.cpp checks both).
// Nothing taken from a mailbox or from a mail is put into a C shell word:
// identities are data after the script's last command, which only awk
// reads, the mail lines go into the here-document, and the shell sees only
// what awk prints, which is words of its own.
// Helper files live in a folder that mktemp makes (mode 700) and that the
// script removes at its end and on an interrupt. Commands are written with
// a leading backslash where a user's alias could change them.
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

// The key of a message's StableHeaders as the identity data hold it: "L"
// and the text with each backslash doubled and each line break written as
// a backslash and "n", where that is at most kLiteralMax bytes long, else
// the digest of the text.
std::string HeaderKey(std::string_view stable);

// The header lines that identify a message: its header text (the lines
// after the "From " line up to the first empty line) without the lines
// that mail programs rewrite (Status, X-Status, X-UID, X-IMAP, X-IMAPbase,
// X-Keywords, Content-Length, Lines, each with its continuation lines),
// every line without a trailing CR and ending in "\n".
std::string StableHeaders(std::string_view headerText);

// The identity data for those messages: for each, "m", its number N, the
// key of its Message-ID with blanks, tabs and CRs taken out (the key of an
// empty text where it has none; no key holds a blank) and the key of its
// "From " line (without a trailing CR); and right after it "h", N and the
// HeaderKey of StableHeaders where the message has no Message-ID or
// another message of the copy has both its "From " line and its
// Message-ID ("g" in place of "h" where no other message of the copy has
// its "From " line). `headersOf(N)` gives message N's header text. A number
// the scanner kept nothing for gets the key of an empty "From " line, which
// no host message has. `alike`, one for each number, is how many messages of
// the copy have all of that message's identity, itself included: those the
// host cannot tell apart.
// IdentityData keeps the "h" and "g" lines (few) with the place of their
// message in the numbers; WriteIdentityLines makes the lines from them and
// the messages' data one at a time, so that the lines of a work of many
// messages are never all in memory at once.
struct Identities {
    std::vector<std::pair<std::size_t, std::string>> headerLines;
    std::vector<int> alike;
};
Identities IdentityData(const std::vector<int> &numbers, const std::vector<mailmeta> &meta,
                        const std::function<std::string(int)> &headersOf);
void WriteIdentityLines(const std::vector<int> &numbers, const std::vector<mailmeta> &meta,
                        const Identities &identities,
                        const std::function<void(std::string_view)> &add);
// All of them at once.
std::vector<std::string> IdentityLines(const std::vector<int> &numbers,
                                       const std::vector<mailmeta> &meta,
                                       const Identities &identities);

// What a reply to each message the here-document replies to ("r N", "R N")
// is sent to: the host sends a reply as a new mail, in the program's send
// mode, since each program would choose other addresses by its settings
// (bsd-mailx sends a reply to all to a Reply-To address alone; s-nail and
// GNU mail follow Reply-To; flipr and Replyall swap the two kinds): "t N"
// and the addr-spec of its From address, the one address a reply to the
// sender reaches; "u N" and that address followed by those of its To and
// Cc fields, each once, those a reply to all reaches; "j N" and the reply's subject, "Re: " and
// the message's Subject (as it stands where it begins with "Re:"); and "k
// N" and its Message-ID, where it has one of the form "<...>". None for
// a message whose From field is not one address, or one of whose addresses
// is not plain letters, digits and "._+=-" around an "@": a reply to it is
// not sent. `headersOf(N)` gives message N's header text.
std::vector<std::string> ReplyData(const std::vector<std::string_view> &hereDoc,
                                   const std::function<std::string(int)> &headersOf);

// The copy of the mailbox as the scan read it, byte for byte: its size, the
// CRC that POSIX cksum prints for it, and its "From " lines. Where the host
// mailbox begins with exactly these bytes, the check knows each message of
// the work by its place and reads only what follows them.
class CopyShape {
public:
    // A "From " line of the copy, as read back.
    struct FromLine {
        long long offset = 0;      // its first byte
        long long line = 0;        // its number, from 1
        bool emptyBefore = false;  // the line before it is empty
        bool cr = false;           // it ends in a CR
        // Where its header lines run into the next "From " line (no line
        // that is empty or a lone CR between): that line's number; -1
        // where they run to the end of the copy; 0 where they end before.
        long long openTo = 0;
        bool operator==(const FromLine &) const = default;
    };

    // The "From " lines in order, one at a time.
    class Reader {
    public:
        explicit Reader(const CopyShape &copy) : copy_(copy) {}
        // The next line; false after the last.
        bool Next(FromLine &out);

    private:
        struct Kept {
            long long offset = 0, line = 0;
            unsigned flags = 0;
        };
        // The next line as kept; false after the last.
        bool Pull(Kept &out);
        const CopyShape &copy_;
        std::size_t block_ = 0, at_ = 0;   // where the next kept line's bytes are
        long long offset_ = 0, line_ = 0;  // those of the line pulled last
        bool lastPulled_ = false;
        bool ahead_ = false;  // the line after the one read is pulled, into next_
        Kept next_;
    };

    // The copy's bytes, in order, in pieces of any size.
    void Feed(std::string_view bytes);

    long long Size() const { return lineStart_ + lineLength_; }
    long long Lines() const { return lines_; }
    std::uint32_t Cksum() const;
    bool EndsLine() const { return lineStart_ > 0 && lineLength_ == 0; }
    bool EndsEmpty() const { return lastEmpty_; }
    // Some message's header lines end on the line right before a "From "
    // line, or on the copy's last line: a message with no body, which GNU
    // mail takes as one with the message after it.
    bool EmptyBody() const { return emptyBody_ || (lines_ > 0 && closedAt_ == lines_); }
    std::size_t FromCount() const { return fromCount_; }
    bool FromLineEndsInCr() const { return crFrom_; }
    // All of them at once (a copy of millions of them is read with a
    // Reader).
    std::vector<FromLine> FromLines() const;

private:
    void EndLine();
    // Keeps the last "From " line, whose header lines are settled now.
    void KeepLast();

    std::uint32_t crc_ = 0;
    long long lines_ = 0;
    long long lineStart_ = 0;   // the offset of the line not yet ended
    long long lineLength_ = 0;  // and its length so far
    char head_[5] = {};         // its first bytes
    char last_ = 0;             // its last byte
    bool lastEmpty_ = false;    // the last line ended was empty
    long long closedAt_ = 0;    // the line that last ended a message's header lines
    bool emptyBody_ = false;
    // The "From " lines but the last, each kept as its distance in bytes
    // and in lines from the one before and its flags, a few bytes in all:
    // a copy of a million messages may have millions of them. In blocks
    // that are never moved, none of which splits a line's bytes.
    std::vector<std::string> blocks_;
    // The last "From " line, whose header lines may still run on.
    long long lastOffset_ = 0, lastLine_ = 0;
    unsigned lastFlags_ = 0;
    bool open_ = false;                        // its header lines are still open
    long long keptOffset_ = 0, keptLine_ = 0;  // those of the last line in blocks_
    std::size_t fromCount_ = 0;
    bool crFrom_ = false;  // a "From " line ends in a CR
};

// A "From " line of the form that bsd-mailx, s-nail and GNU mail all take
// as the start of a message (measured: GNU mail takes neither a day of the
// month with no blank or digit before it, nor a time zone, nor a trailing
// blank): "From ", a sender of printable bytes without blanks, blanks, and
// "Www Mmm dd hh:mm:ss yyyy" with nothing after it. The helper program's
// plainfrom is the same test.
bool PlainFromLine(std::string_view line);

// The data's lines for a host mailbox that begins with the copy: the "F"
// line (size, cksum, line count, 1 where the copy's last line is empty, else
// 0, how many lines follow it here, so that the host can skip them, and the
// number of the copy's messages where every host program numbers them as
// the scan did, else 0: where each "From " line of the copy begins a
// message the scan listed, has an empty line before it (but the first) and
// the plain form of PlainFromLine, no message's header lines run into the
// next or have no body after them, and the copy ends with an empty line;
// the host then takes the copy's numbering and has the program list
// nothing);
// "S" lines with the size in lines of each message the scan listed, in
// order, 700 to a line (none where a message does not begin at a "From "
// line of the copy); an "A" line with the number and `alike` count of each
// message of the work whose count is above 1; an "O" line with the number
// of each whose header lines run into a "From " line; and for each "From " line of
// the copy its number, the message of the work that begins there or 0, 1
// where an empty line comes before it, its FromLine::openTo, and the
// message's `alike` count. Empty (the check then
// goes by identity alone) where the copy does not begin with a "From " line,
// does not end a line, has a "From " line ending in CR, or a message of the
// work does not begin at a "From " line of it.
// AppendPlaceData writes them, each with its line feed, at the end of out
// and returns true; false, writing nothing, where there are none.
bool AppendPlaceData(std::string &out, const CopyShape &copy, const std::vector<int> &numbers,
                     const std::vector<int> &alike, const std::vector<mailmeta> &meta);
std::vector<std::string> PlaceData(const CopyShape &copy, const std::vector<int> &numbers,
                                   const std::vector<int> &alike,
                                   const std::vector<mailmeta> &meta);

// What the work does, for the comment lines that follow the script's first
// line, so that the user can read it before running it: each mail (its To,
// CC and Subject), each reply (to whom, and the message by its number,
// sender and subject) and each save (the message and the folder), in the
// here-document's order, kSummaryItems of them at most; then the messages
// read and deleted as runs of numbers. Every line begins with "#", holds no
// control byte and is short.
constexpr std::size_t kSummaryItems = 200;
std::vector<std::string> WorkSummary(const std::vector<std::string_view> &hereDoc,
                                     const std::vector<mailmeta> &meta);

// The script to run on the host, made from the finished script (LF line
// ends, the mail here-document's closing word settled): the host block with
// the script's here-document lines and `id` (letters, digits and "-"), its
// name in the run record, then "echo Done" and "exit", and after them the
// data, which only the helper program reads: PlaceData where the work names
// a message, `copyOf` gives the copy and they can be made, a line "W", the
// identity data and the ReplyData; and "echo Done" again last, as every
// finished script ends; the WorkSummary follows its first line. Empty when
// `finished` is not such a script or `id` is
// not such a name.
std::optional<std::string> AddHostBlock(
    std::string_view finished, const std::vector<mailmeta> &meta, std::string_view id,
    const std::function<std::string(int)> &headersOf,
    const std::function<std::optional<CopyShape>()> &copyOf = {});

// The same script handed to `write` in pieces as it is made, a megabyte or
// so at a time, so that a script of many megabytes (a copy of millions of
// "From " lines) is never whole in memory. False where AddHostBlock gives
// none (nothing is written then) or `write` returned false (nothing more
// is written after it).
bool WriteHostScript(std::string_view finished, const std::vector<mailmeta> &meta,
                     std::string_view id, const std::function<std::string(int)> &headersOf,
                     const std::function<std::optional<CopyShape>()> &copyOf,
                     const std::function<bool(std::string_view)> &write);
