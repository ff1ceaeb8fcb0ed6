// The shell's state: the variables that live as long as the main window,
// shared with every other subsystem under these names. They are defined in
// globals.cpp; the comment of each says who writes it.
#pragma once

#include "mailbox/mailbox.h"
#include "shell/ids.h"
#include "win/crt.h"
#include "win/windows.h"

extern HINSTANCE ghInstance;      // WinMain, first step
extern HWND hWnd;                 // WinMain, once CreateWindow returns (0 during WM_CREATE)
extern const char gszAppName[9];  // "Penstand": class, title, icon and menu name
extern HWND hListBox;             // WM_CREATE: the message list, control id 50
extern crt::FILE *ofp;            // the output script, null while none is open
extern HGLOBAL hMemInfo;          // WM_CREATE: the message index block
extern mailinfo *minfo;           // WM_CREATE: the locked index, valid while the block grows
extern DWORD items;               // FillList: messages plus one
extern HGLOBAL hMemFoldr;         // WM_CREATE: the folder-name table block
extern char *folders;             // WM_CREATE: the locked folder-name table
extern int32_t foldrptr;          // the slot the next accepted Choose Folder dialog fills
extern std::string readerText;    // display_mail: the reader text, until ShowReaderText takes it
extern int16_t NoFile;            // 1 when this run has no usable output script; never cleared
extern int16_t DoneHit;           // 1 once Done has freed the memory blocks
extern int16_t IsRead;            // 1 while the reader window exists
extern int16_t IsSend;            // 1 while the compose window exists
extern DWORD Mpos;                // the message whose text was last loaded; all bits set before
extern char keyword[20];          // compose mode letter at 0, reply reference from 2
extern int16_t Sort;              // list order: 0 newest on top, else oldest on top
extern int16_t FFquit;            // FoldrProc: 1 when Choose Folder was cancelled
extern DLGPROC lpfnSetupProc, lpfnFoldrProc, lpfnFfldrProc;
extern WNDCLASS Rwndclass, Swndclass;

// The message list's control id.
constexpr int kListBoxId = IDC_MAIN_LIST;

// Menu command ids (and the dialogs' control ids): shell/ids.h, which the
// resource script reads too.

// The status message `number` had in the mail file at the last scan that
// worked (0 unread, 1 read); 0 for a number that scan did not list.
int8_t ScanStatus(int number);

int16_t WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpszCmdLine, int16_t nCmdShow);
LRESULT WndProc(HWND hWnd, UINT iMessage, WPARAM wParam, LPARAM lParam);
