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
#define IDM_FIND 17
#define IDM_FINDNEXT 18
#define IDM_FINDPREV 19
#define IDM_GOTO 20
#define IDM_MARKREAD 21
#define IDM_MARKUNREAD 22
#define IDM_MARKONSELECT 23
#define IDM_HELPKEYS 24
#define IDM_ABOUT 25

// Commands that only keys give (shell/keys.cpp), also as WM_COMMAND.
#define IDK_OPEN 60       // open the reader on the selected message
#define IDK_DELTOGGLE 61  // Delete, or Undelete a deleted message
#define IDK_DOWN 62       // the next line of the list, as Down
#define IDK_UP 63         // the line before, as Up
#define IDK_PAGE 64       // the reader's next page, then the next message
#define IDK_CLOSE 65      // close the main window, as its close box does
#define IDK_VIEW 66       // the reader's decoded or raw view

// The windows the program makes itself: the main window's message list
// and status line, the reader, the compose window and Help. penstand-drive
// knows these names too, so that the scenarios name the controls.
#define IDC_MAIN_LIST 50
#define IDC_MAIN_STATUS 51
#define IDC_COMPOSE_SEND 1001
#define IDC_COMPOSE_BODY 1002
#define IDC_COMPOSE_TO 1003
#define IDC_COMPOSE_CC 1004
#define IDC_COMPOSE_QUIT 1005
#define IDC_COMPOSE_SUBJECT 1006
#define IDC_READER_TEXT 2000
#define IDC_READER_QUIT 2001
#define IDC_READER_VIEW 2002
#define IDC_READER_SHOWN 2003
#define IDC_HELP_TEXT 3000
#define IDC_HELP_CLOSE 3001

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

// Find (FIND): the text and the two ways to look for it.
#define IDC_FIND_TEXT 501
#define IDC_FIND_HEADERS 502
#define IDC_FIND_WHOLE 503
#define IDC_FIND_CANCEL 504

// Go to (GOTO): a message number.
#define IDC_GOTO_NUMBER 601
#define IDC_GOTO_OK 602
#define IDC_GOTO_CANCEL 603

// Folder Files (FOLDRFILES).
#define IDC_FILES_COMBO 401
#define IDC_FILES_ADD 402
#define IDC_FILES_REMOVE 403
#define IDC_FILES_DONE 404
