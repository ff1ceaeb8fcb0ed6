// Mail as a person reads it: header texts with their encoded words decoded,
// the sender's name and a short date for the message list, and the decoded
// view of a whole message for the reader, Forward and the replies.
//
// Everything handed out is well-formed UTF-8: text in a charset is
// converted, 8-bit text without one is read in the library's fallback
// charsets, and a byte still no part of a well-formed sequence becomes its
// Latin-1 character, as the screen shows such a byte anywhere
// (win/text.h). The MIME library behind this stays inside
// mimetext.cpp: nothing here names its types.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mimetext {

// A header field's value (what follows its colon, folded lines allowed)
// unfolded, with its encoded words decoded, tabs and line ends turned into
// blanks and the blanks at either end dropped.
std::string HeaderText(std::string_view value);

// The sender a From: value names: its display name, else its address;
// empty when it names neither.
std::string SenderName(std::string_view fromValue);

// A Date: value as "YYYY-MM-DD" in the date's own time zone; empty when it
// holds no date that can be read.
std::string ShortDate(std::string_view dateValue);
// The same for a value of the common forms ("Mon, 3 Jan 1994 10:00:00
// +0000", or the day alone as this writes it) without the library: true
// and the day in out, or false for any other form. ShortDate of that day
// is that day.
bool QuickShortDate(std::string_view dateValue, char (&out)[10]);

// The columns a UTF-8 text takes on the screen (a wide character two), as
// win::TextCells counts them.
size_t Columns(std::string_view text);

// The message list's text after a line's frame: the sender cut or padded to
// kSenderColumns, a blank, the date (or blanks), a blank and the subject,
// cut so that the whole takes at most `columns` columns. The three values
// are raw header values; each is decoded here.
constexpr size_t kSenderColumns = 20;
std::string ListText(std::string_view from, std::string_view date, std::string_view subject,
                     size_t columns);

// The decoded view of a message: a header block (From, To, Cc, Date and
// Subject, those it has), an empty line, then its readable parts in order
// and one line for each attachment. Lines end in CR LF.
//
// `message` is the message's header lines and body, without a mailbox's
// "From " line.
std::string DecodedView(std::string_view message);
// The decoded text of the message's first text part, CR LF line ends; empty
// when it has none.
std::string FirstText(std::string_view message);

// The same, for the message in the file `path` that begins at byte `from`
// with its "From " line and ends before byte `to`. The file is read a piece
// at a time and never held whole. False when the file cannot be read.
// `wholeTo`, when beyond `to`, is where the message really ends: [from, to)
// is then a window of it, and an attachment the window cuts is given the
// size of the whole part.
bool DecodedViewOfFile(const char *path, long from, long to, std::string &out, long wholeTo = -1);
bool FirstTextOfFile(const char *path, long from, long to, std::string &out, long wholeTo = -1);

}  // namespace mimetext
