// The ids of the main window's menu commands and of the dialogs' controls.
// The resource script (res/penstand.rc) includes this header and reads its
// #define lines, so the menu and the dialog templates use these names and
// the program and its resources cannot disagree. Only #define lines with a
// number count for the script.
#pragma once

// Menu commands: the wParam of the WM_COMMAND the main window receives.
#define IDM_DONE 2
#define IDM_DELETE 3
#define IDM_COMPOSE 4
#define IDM_REPLYSENDER 5
#define IDM_REPLYALL 6
#define IDM_UNDELETE 7
#define IDM_SETUP 8
#define IDM_FORWARD 9
#define IDM_SAVECONFIG 10
#define IDM_ORIGCONFIG 11
#define IDM_READMAILFILE 12
#define IDM_SAVE 13
#define IDM_FOLDERFILE 14
#define IDM_REVERSESORT 15
#define IDM_ENVELOPES 16

// Setup (A_SETUP): three labels and the three fields they name, OK, and
// Cancel (IDCANCEL, as Escape).
#define IDC_SETUP_MAILLABEL 101
#define IDC_SETUP_MAILFILE 102
#define IDC_SETUP_OK 103
#define IDC_SETUP_FOLDERLABEL 104
#define IDC_SETUP_FOLDERPATH 105
#define IDC_SETUP_OUTLABEL 106
#define IDC_SETUP_OUTPATH 107

// Choose Folder (A_FOLDERS).
#define IDC_CHOOSE_COMBO 201
#define IDC_CHOOSE_CANCEL 202
#define IDC_CHOOSE_OK 203

// Folder Files (FOLDRFILES).
#define IDC_FILES_COMBO 401
#define IDC_FILES_ADD 402
#define IDC_FILES_REMOVE 403
#define IDC_FILES_DONE 404
