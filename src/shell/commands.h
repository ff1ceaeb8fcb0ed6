// The main window's commands: the menu items and the message list's
// notifications, dispatched from WndProc's WM_COMMAND.
#pragma once

#include "state/boxes.h"
#include "win/crt.h"
#include "win/windows.h"

void DoCommand(HWND hWnd, WPARAM wParam, LPARAM lParam);

// Scans the mail file again: a setup file that lacks what the scan needs
// runs the Setup command, a mail file that cannot be opened shows
// cannotOpen, a scan that worked names the mail file in the caption.
void Rescan(HWND hWnd, LPCSTR cannotOpen);

// Makes this run's output script at the configured place, keeping an
// earlier one there first (and saying so); null when no script can be made
// (the caller says so; a script that could not be kept has its own box).
crt::FILE *StartOutput(HWND hWnd);
struct KeptScript;
// The box that names a kept earlier script and says whether it is finished.
void KeptBox(HWND owner, const KeptScript &kept);
// The box for an earlier script that could not be moved out of the way.
void KeepFailedBox(HWND owner);

// The number of the message on the selected line of the list, or -1.
long SelectedNumber();
// Shows the selected message in a new reader window, marking it read when
// mark is set (unless it is deleted or to be saved); Mpos becomes its number.
void ShowSelection(HWND hWnd, bool mark);

// Whether any message's status differs from the one the last scan gave it.
bool StatusesChangedSinceScan();

// Sets the main window's caption to the program's name and the mail file's
// (penstand.cpp, beside WndProc).
void ShowMailFileCaption(HWND hwnd);
