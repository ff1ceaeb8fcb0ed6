// The mailbox: the message index that the scanner builds from the mail
// file, the message list in the main window, and the reader window.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "config/sizes.h"
#include "state/state.h"
#include "win/crt.h"
#include "win/windows.h"

// The index block is first allocated for this many entries (start-up and
// the scanner share it).
constexpr DWORD kFirstIndexEntries = 11;

// What the scanner keeps of each message beside the index, for the reader
// and for the replay guard: entry i describes message i (entry 0 is unused);
// entry n + 1 (MaxItems) holds only fromOffset, where the last listed
// message ends (the end of the file, or the first message not listed).
// The texts are kept by the scanner until the next scan begins, in a few
// large blocks rather than a heap block for each.
struct mailmeta {
    long fromOffset = 0;         // raw offset of the message's "From " line
    std::string_view fromLine;   // the whole "From " line, without its line end
    std::string_view messageId;  // its Message-ID header's value, or empty
    // The list line after its frame (sender, date, subject) once listMade
    // is set, which happens when the list first needs it. Until then it
    // holds what the text is made from: the From:, Date: and Subject:
    // values as read, one after the other, the first two of rawFrom and
    // rawDate bytes.
    std::string_view listText;
    uint16_t rawFrom = 0;
    uint16_t rawDate = 0;
    bool listMade = false;
};

// Written by FillList (the scanner).
extern int32_t MaxItems;         // messages plus one after a successful scan
extern char mailfile[kPathBuf];  // the mail file's path from the setup file
extern std::vector<mailmeta> msgmeta;

// The scanner. Returns the number of messages, -1 when the setup file is
// missing or lacks what the scan needs, -2 when the mail file cannot be
// opened.
int32_t FillList(HWND lhLst, HGLOBAL hinfo, mailinfo *minfo, DWORD *items);

// FillList on the program's message list and index (hListBox, hMemInfo,
// minfo, items), with its result; a scan that works keeps each message's
// status for ScanStatus.
int32_t Scan();
// The status message `number` had in the mail file at the last scan that
// worked (0 unread, 1 read); 0 for a number that scan did not list.
int8_t ScanStatus(int number);

// The message list. A list line is its frame, the number in four columns
// (more from 10,000), a blank, the status mark and a blank, and then the
// message's text: the sender's name, a short date and the subject, or, with
// Envelopes set, the sender text of its "From " line. It takes at most
// kListColumns columns (UTF-8, so more bytes than that), as many as a list
// across a wide desktop shows: the list shows what its width holds.
constexpr size_t kListColumns = 480;
constexpr size_t kListLineBuf = 4 * kListColumns + 8;  // the longest list line and its zero byte
extern int16_t Envelopes;  // 1: the list shows the "From " lines' sender texts
// 1 (the default): selecting a message marks it read; 0: it is only shown.
extern int16_t MarkOnSelect;
// The columns of a line's frame for message number n.
size_t FrameWidth(int32_t n);
// Fetches line `at` of the list into buf; false when there is no such line
// or it is longer than a list line can be.
bool FetchListLine(HWND lb, LRESULT at, char (&buf)[kListLineBuf]);
// The number at the start of a list line and the column of its status mark,
// the column after the number's blank; false for a line without a number, a
// blank after it and a mark.
bool ParseListLine(const char *line, long &number, size_t &markAt);
// The message number of line `at` of the list, or -1: from the line's key
// where it was put in by InsertListLine (its text is not made), else from
// its text.
long ListLineNumber(HWND lb, LRESULT at);

// Writes the list line of message n into buf (kListLineBuf bytes) and
// returns its length.
size_t WriteListLine(char *buf, int32_t n, char mark, std::string_view text);
// The text after the frame that the list shows for message n, as Envelopes
// chooses, or in the envelope form or not.
std::string_view ListTextOf(int32_t n);
std::string_view ListTextOf(int32_t n, bool envelopes);
// Message n's list text in the new form (sender, date, subject), decoded the
// first time it is asked for (the scanner keeps it).
std::string_view DecodedListText(int32_t n);
// The same text, made without keeping it where it is not kept yet: for a
// walk through every message, which keeps none of a million texts.
std::string DecodedListTextCopy(int32_t n);
// Has the list make the texts of lines inserted by InsertListLine.
void UseListLineKeys(HWND lb);
// Inserts before `at` (-1: at the end) message n's line with the given
// mark, in the form Envelopes now chooses; its text is made when the list
// first needs it.
void InsertListLine(HWND lb, LRESULT at, int32_t n, char mark);
// Rewrites every line of the list for the Envelopes setting now in force,
// keeping the lines' order, marks and selection.
void ReshowMailList(HWND lb);
// Marks the list's selected line: its status mark becomes statc and its
// message's entry the status statn (1 read, 2 deleted, as in mailinfo). A
// read (statn 1) leaves a deleted message or one marked for a folder as it
// is. statn -2 is Undelete's read: status 1 even for a deleted message. A
// deleted line (statn 2) is put back at the end of the list. Returns the
// number of the message the selected line then shows, or, for a read that
// left the message as it was, that message's number; 0 when no line is
// selected or the line names no listed message.
int32_t update_LBstatus(HWND hListBox, char statc, int8_t statn, mailinfo *minfo);
void RedisplayMailList(HWND lb);

// The reader window. It shows a message decoded, or with RawView set its
// raw text from the "Date:" line on; the view button, or the key F2, switches
// (SwitchReaderView) and keeps the choice for the messages read next.
// The most of a message's text that the reader holds, and that Forward and
// the replies take: a message of gigabytes is shown, and answered, by its
// first 32 MB, so that selecting it stays quick and memory stays bounded.
constexpr size_t kShownTextMax = size_t{32} << 20;
// The line that ends a text cut at kShownTextMax, saying how many bytes of
// the mail file were left out; with its CR LF.
std::string NotShownNote(long long bytes);
void SwitchReaderView();
// The decoded view of message indx, or the decoded text of its first text
// part; false when it names no message or the mail file cannot be read.
bool DecodedTextOf(DWORD indx, bool firstTextOnly, std::string &text);
void create_open_readwin(WNDCLASS *wndclass);
// Makes message indx's text, in the view the reader shows, the reader text.
int16_t display_mail(DWORD indx);
// Gives the reader window (when open) the reader text that display_mail
// last made, whose bytes it takes over; when there is none new, the window
// shows its own text again from the top.
void ShowReaderText();
LRESULT ReadProc(HWND hWnd, UINT iMessage, WPARAM wParam, LPARAM lParam);
