// The main window's status line: how many messages there are, unread,
// marked deleted and marked to be saved, how many mails this run put into
// the script, and the last thing that happened.
#pragma once

#include <string>

#include "win/windows.h"

// Makes the status line in the main window (WM_CREATE, after the list) and
// keeps it across the bottom of its client area (WM_SIZE).
void CreateStatusLine(HWND main);
void PlaceStatusLine(HWND main);
// The status line's text as it stands.
std::string StatusLineText();

// Counts again from the message index and shows them.
void StatusRefresh();
// The last thing that happened, with the counts; "" clears it.
void StatusNote(const std::string &what);
// A mail, reply or forward went into the script: counted, and said.
void NoteMailSent(const std::string &what);
// The script was begun anew (ReadMailFile): none of its mails is there now.
void NoteScriptBegun();
