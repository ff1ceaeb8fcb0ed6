// Configuration: the setup file, the window layout with its saving and
// reset, the Setup dialog, the folder list and the folder dialogs.
#pragma once

#include <string>

#include "win/crt.h"
#include "win/windows.h"

constexpr const char *kSetupFile = "quill.sup";
constexpr const char *kTempFile = "quill.tmp";
constexpr const char *kFolderFile = "folders.dat";
constexpr const char *kFolderBackup = "folders.bak";
// The temp file through which folders.dat and folders.bak are rewritten.
constexpr const char *kFolderTemp = "folders.tmp";

// ---- the setup file: every reader and writer
// The box text when a rewrite of the setup file could not be written.
constexpr const char *kSetupNotWritten = "Can not write the quill.sup file, it is left as it was";
// Creates the setup file with its 15 first-run lines; FALSE when it cannot.
// The setup file's rewrites are whole: a failure leaves the old content.
BOOL CreateDefaultSetupFile();
// The mail file path (second word of the "MAILFILE:" line) and the SORT
// value as the scanner reads them. Returns 1, or 0 when the file cannot be
// opened, -1 without a MAILFILE line or path (mailfile unchanged), -2
// without a SORT line (mailfile set, sort unchanged). The words after the
// SORT line's digit are the list's choices: `envelopes` is set to 1 when one
// is "ENVELOPE", to 0 otherwise; `markOnSelect` to 0 when one is "NOREAD"
// (selecting a message only shows it), to 1 otherwise.
int ReadMailFileSetting(char *mailfile121, int16_t *sort, int16_t *envelopes = nullptr,
                        int16_t *markOnSelect = nullptr);
// Writes the list's choices after the digit of the third line, "SORT: 0
// ENVELOPE NOREAD" (each word only where its choice is taken), through the
// temp file: 1, or 0 when the setup file or the temp file cannot be opened
// or its third line is no "SORT: " line with a digit, -1 when writing the
// new file failed; the file is then unchanged.
int WriteListChoices(BOOL envelopes, BOOL markOnSelect);
// The output directory: the word after "OUTPATH:" on line 1. Returns 1, 0
// when the setup file cannot be opened, -1 when the line has no such value.
int ReadOutputDir(char *dir, int size);
// The folder directory: line 2 from its 14th character, its line end
// dropped. Returns 1, or 0 when the setup file cannot be opened.
int ReadFolderDir(char *dir, int size);
// The three fields of the Setup dialog as it shows them; FALSE when the
// setup file cannot be opened (the fields are then empty).
BOOL ReadSetupFields(char *mail, int mailSize, char *out, int outSize, char *folder,
                     int folderSize);
// The Setup dialog's rewrite of lines 1 and 2: 1, or 0 when the setup file
// or the temp file cannot be opened, -1 when writing the new file failed
// (the file is unchanged in both cases).
int WriteSetupLines(const char *mail, const char *out, const char *folder);
// The ReverseSort change of the order digit, the rest of the file byte for
// byte as it was: 1, or 0 when the setup file cannot be opened or its third
// line (as 119-character reads count lines) is no "SORT: " line with a
// digit, -1 when writing the new file failed; the file and Sort are then
// unchanged.
int FlipSortDigit(int16_t *sort);

// ---- the window layout
// The main window's status line across the bottom of its client area,
// below the message list: one text line at its top and half a line below,
// so that a terminal, whose window frame takes a whole row of cells, still
// shows the text.
constexpr int kStatusLineHeight = 24;
extern int16_t ScrWth, ScrHgt, WinOffset;
extern int16_t MN_left, MN_top, MN_right, MN_bottom;
extern int16_t LB_left, LB_top, LB_right, LB_bottom;
extern int16_t RD_left, RD_top, RD_right, RD_bottom;
extern int16_t RE_left, RE_top, RE_right, RE_bottom;
extern int16_t SD_left, SD_top, SD_right, SD_bottom;
extern int16_t SE_left, SE_top, SE_right, SE_bottom;
extern int16_t ST_left, ST_top, ST_right, ST_bottom;
extern int16_t SC_left, SC_top, SC_right, SC_bottom;
extern int16_t SS_left, SS_top, SS_right, SS_bottom;
// Sets every window's rectangle above to the default layout for the
// screen's size (ScrWth and ScrHgt too).
void OrigConfig();
// The default layout, then the rectangles of the setup file's layout
// sections ("^Main:", "^Read:", "^Send:", after its first three lines)
// where it has them.
void GetWinConfigs();

// ---- layout saving and reset (the SaveConfig and OrigConfig commands)
// Moves the main window, the list and the open reader and compose windows
// to the rectangles above.
void ReConfig(HWND hwnd, HWND hList);
// The layout blocks of the setup file's rewrite: each reads past its block
// of in and writes to out the rectangles of its windows as they stand, or,
// for a reader or compose window that is not open, copies the block as it
// was (main: 3 lines, compose: 6, reader: 3).
void GetMainWndRec(HWND hwnd, HWND hList, crt::FILE *in, crt::FILE *out);
void GetSendWndRec(crt::FILE *in, crt::FILE *out);
void GetReadWndRec(crt::FILE *in, crt::FILE *out);
// SaveConfig: rewrites the setup file whole with the layout of the windows
// as they stand, then reads it back; a box says when it cannot.
void SaveConfigCommand(HWND hwnd);
// OrigConfig: the default layout, applied to the open windows, and a box
// that says it lasts only until SaveConfig stores it.
void OrigConfigCommand(HWND hwnd);

// ---- dialogs
// A folder name or the folder path ends up in a save line of the output
// script ("s N PATH/NAME"), which every host mail program reads as a
// command line. The text of the box that refuses such a text, `lead` and
// the first byte in quotes that bsd-mailx, s-nail or GNU mail would not
// take literally there (measured: ";" ends the command in s-nail; quotes
// and a backslash are parsed by all three; "$", "`", "{", "*", "?", "["
// and "~" are expanded by s-nail's globbing or make bsd-mailx hand the
// whole name to a shell, which then also reads "&", "|", "<", ">", "(" and
// ")"; Ctrl-Z ends the program's own text files; a byte that is not UTF-8
// stalls s-nail), or empty when every byte is taken literally. Blanks are
// refused apart.
std::string UnliteralFolderText(const char *text, const char *lead);
BOOL SetupProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
BOOL FileFldrProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
BOOL FoldrProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
