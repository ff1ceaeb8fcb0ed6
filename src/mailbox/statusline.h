// The main window's status line: how many messages there are, unread,
// marked deleted and marked to be saved, how many mails this run put into
// the script, and the last thing that happened.
#pragma once

#include <string>

#include "win/windows.h"

// The status line's height: one text line at its top and a few pixels
// below, so that a terminal, whose window frame takes a whole row of cells,
// still shows the text. The list's default layout leaves it free
// (StatusHgt) but for the list's bottom frame, which goes under it.
constexpr int kStatusLineHeight = 22;

// Makes the status line in the main window (WM_CREATE, before the list, so
// that it stands over the list's bottom frame) and keeps it across the
// bottom of its client area (WM_SIZE).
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
