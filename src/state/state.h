// The program's state: the variables that live as long as the main window,
// shared by the shell and every subsystem under these names. They are
// defined in globals.cpp, the reader's and the compose window's handles
// beside their windows (reader.cpp, compose.cpp); the comment of each says
// who writes it. This header names no subsystem: each of them may include
// it.
#pragma once

#include <string>

#include "state/ids.h"
#include "win/crt.h"
#include "win/windows.h"

// One entry of the message index: blocks of the index are a count of
// entries times sizeof(mailinfo). The number and the folder slot take any
// count up to 2^31 - 1, the offset any file size.
#pragma pack(push, 4)
struct mailinfo {
    int32_t num;     // message number, equal to the entry's own index
    int64_t pos;     // byte offset of the text the reader shows; 0 only in the end marker
    int8_t status;   // 0 unread, 1 read, 2 deleted, 4 to be saved into a folder
    int32_t folder;  // slot of the folder-name table, with status 4
};
#pragma pack(pop)
static_assert(sizeof(mailinfo) == 20, "a message index entry is 20 bytes");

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

// The reader window and its controls (create_open_readwin), and whether it
// shows the raw text (the view button, F2).
extern HWND hRd, hRdEdit, hRdQuit, hRdView, hRdShown;
extern int16_t RawView;
// The compose window and its controls (create_open_sendwin).
extern HWND hSend, hSndEdit, hSndTo, hSndCC, hSndSub, hSndButtn, hSndQuit;

// The message list's control id.
constexpr int kListBoxId = IDC_MAIN_LIST;
