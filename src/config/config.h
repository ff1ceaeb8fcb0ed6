// Configuration: the setup file, the window layout with its saving and
// reset, the Setup dialog, the folder list and the folder dialogs.
#pragma once

#include <string>
#include <vector>

#include "win/crt.h"
#include "win/windows.h"

constexpr const char *kSetupFile = "quill.sup";
constexpr const char *kTempFile = "quill.tmp";
constexpr const char *kFolderFile = "folders.dat";
constexpr const char *kFolderBackup = "folders.bak";
// The temp file through which folders.dat and folders.bak are rewritten.
constexpr const char *kFolderTemp = "folders.tmp";

// ---- the setup file: every reader and writer
// The box text when the setup file cannot be opened.
constexpr const char *kCannotOpenSetup = "Can not open the quill.sup file";
// The box text when a rewrite of the setup file could not be written.
constexpr const char *kSetupNotWritten = "Can not write the quill.sup file, it is left as it was";
// The box for a rewrite of the setup file that did not happen, after the
// writer's result: 0 (the file could not be opened) shows cannotOpen, a
// negative result kSetupNotWritten.
void SetupNotRewrittenBox(HWND owner, int result, const char *cannotOpen = kCannotOpenSetup);
// The box text when the setup file has no line "SORT: " with a digit, where
// the list's order and form are kept.
constexpr const char *kNoSortLine =
    "The quill.sup file has no line \"SORT: 0\", so the list's order and form are not kept: "
    "add it after the FOLDER PATH line";
// Creates the setup file with its 15 first-run lines; FALSE when it cannot.
// The setup file's rewrites are whole: a failure leaves the old content.
BOOL CreateDefaultSetupFile();
// The setup file's lines, whole however long, each without its line feed;
// false when the file cannot be opened.
bool ReadSetupLines(std::vector<std::string> *lines);
// The mail file path (second word of the first line that begins with
// "MAILFILE:") and the SORT value (the word after "SORT:" on the first line
// that begins so) as the scanner reads them. Returns 1, or 0 when the file
// cannot be opened, -1 without a MAILFILE line or path (mailfile
// unchanged), -2 without a SORT line (mailfile set, sort unchanged). The
// words after the SORT line's digit are the list's choices: `envelopes` is
// set to 1 when one is "ENVELOPE", to 0 otherwise; `markOnSelect` to 0 when
// one is "NOREAD" (selecting a message only shows it), to 1 otherwise.
int ReadMailFileSetting(char *mailfile121, int16_t *sort, int16_t *envelopes = nullptr,
                        int16_t *markOnSelect = nullptr);
// Writes the list's choices after the digit of the SORT line the scan reads
// ("SORT: 0 ENVELOPE NOREAD", each word only where its choice is taken),
// through the temp file: 1, or 0 when the setup file or the temp file
// cannot be opened, -2 when the file has no SORT line with a digit, -1 when
// writing the new file failed; the file is then unchanged.
int WriteListChoices(BOOL envelopes, BOOL markOnSelect);
// The output directory: the word after "OUTPATH:" on line 1. Returns 1, 0
// when the setup file cannot be opened, -1 when the line has no such value.
int ReadOutputDir(char *dir, int size);
// The folder directory: line 2 from its 14th character. Returns 1, or 0
// when the setup file cannot be opened.
int ReadFolderDir(char *dir, int size);
// The three fields of the Setup dialog as it shows them; FALSE when the
// setup file cannot be opened (the fields are then empty).
BOOL ReadSetupFields(char *mail, int mailSize, char *out, int outSize, char *folder,
                     int folderSize);
// The Setup dialog's rewrite of lines 1 and 2: 1, or 0 when the setup file
// or the temp file cannot be opened, -1 when writing the new file failed
// (the file is unchanged in both cases).
int WriteSetupLines(const char *mail, const char *out, const char *folder);
// The ReverseSort change of the digit of the SORT line the scan reads, the
// rest of the file byte for byte as it was: 1, or 0 when the setup file
// cannot be opened, -2 when it has no SORT line with a digit, -1 when
// writing the new file failed; the file and Sort are then unchanged.
int FlipSortDigit(int16_t *sort);

// ---- the window layout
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
// The height in pixels of a status line at the bottom of the main window's
// client area, which the default message list leaves free; 0 while there
// is none (the main window sets it before it reads the layout).
extern int16_t StatusHgt;
// The main window's menu, whose bar the default layout leaves room for
// (the main window sets it before it reads the layout; 0 while there is
// none), and how many pixels more than the one row AdjustWindowRect counts
// that bar takes in a client area of the given width, where it wraps onto
// further rows.
extern HMENU MainMenu;
int MainBarExtra(int clientWidth);
// The system font's cell, which the default layout counts lines in.
constexpr int kCharCols = 8, kCharRows = 16;
// A window's or control's place in the layout: position and size.
struct LayoutRect {
    int x, y, w, h;
    bool operator==(const LayoutRect &) const = default;
};
struct DefaultRects {
    LayoutRect mn, lb, rd, re, sd, se, st, sc, ss;
};
// The default layout for a screen of W x H pixels: the main window fills
// it, the list fills the main window down to the status line, the reader
// opens over the lower part of the list (beside it on a wide screen), the
// compose window is large enough to write in. Every window lies on the
// screen.
DefaultRects DefaultLayout(int W, int H);
// The message list's default height in a main window's client area of the
// given height: all of it but the status line.
int DefaultListHeight(int clientHeight);
// Sets every window's rectangle above to the default layout for the
// screen's size (ScrWth and ScrHgt too).
void OrigConfig();
// The setup file's lines as the layout is read from them and rewritten:
// `head`, the lines before the layout (at most three, none beginning with
// "^"); and for each section found (a line that is its header alone), the
// lines after its header, at most as many as it has rectangles (2, 5 and
// 2), fewer where the next header or the end of the file comes first. A
// section found more than once is taken from its last; every other line is
// no part of the layout.
enum LayoutSection { kMainSection, kSendSection, kReadSection, kLayoutSections };
extern const char *const kLayoutHeaders[kLayoutSections];
extern const int kLayoutRects[kLayoutSections];
struct LayoutFile {
    std::vector<std::string> head;
    bool found[kLayoutSections] = {};
    std::vector<std::string> rects[kLayoutSections];
};
// False when the setup file cannot be opened.
bool ReadLayoutFile(LayoutFile *file);
// Brings the rectangles above onto the screen: each window is moved onto it
// and, as far as it must, made smaller (not below the size its buttons and
// fields need, where the screen has room), and each control into its
// window. The setup file is not changed.
void KeepLayoutOnScreen();
// The screen is now W x H pixels: rectangles that hold the default for the
// old size (ScrWth x ScrHgt) take the default for the new one, and so do the
// open windows that stand at their old default; ScrWth and ScrHgt follow.
void FollowScreen(int W, int H);
// The main window has a new size (WM_SIZE), by hand or by the program: the
// list, where it stands at its default for the window's old size, takes
// the one for the new size, and so do the reader and its text where they
// stand at theirs (over the window's lower part, or beside the list).
void FollowMainWindow();
// While the reader covers the lower part of the message list across its
// width, the list ends where the reader begins, so that its selected line
// stays in view; once the reader is closed it takes its layout's size
// again. A list the user sized otherwise is left as it is.
void FitListToReader(bool readerOpen);
// Gives the reader's text the height its view needs (forView), or the one
// its layout gives it (to save or move it by the layout): the raw view's
// horizontal scroll bar stays clear of the window's bottom frame.
void FitReaderText(bool forView);
// The default layout, then the rectangles of the setup file's layout
// sections where it has them.
void GetWinConfigs();

// ---- layout saving and reset (the SaveConfig and OrigConfig commands)
// Moves the main window, the list and the open reader and compose windows
// to the rectangles above.
void ReConfig(HWND hwnd, HWND hList);
// The layout sections of the setup file's rewrite: each writes to out its
// header and the rectangles of its windows as they stand, or, for a reader
// or compose window that is not open, the section as `file` holds it
// (main: 3 lines, compose: 6, reader: 3, placeholders where it has none).
void GetMainWndRec(HWND hwnd, HWND hList, crt::FILE *out);
void GetSendWndRec(const LayoutFile &file, crt::FILE *out);
void GetReadWndRec(const LayoutFile &file, crt::FILE *out);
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
