// The shell: the main window's procedure and the program's entry. The
// state it shares with every subsystem is state/state.h.
#pragma once

#include "mailbox/mailbox.h"
#include "state/state.h"

// Menu command ids (and the dialogs' control ids): state/ids.h, which the
// resource script reads too.

// The status message `number` had in the mail file at the last scan that
// worked (0 unread, 1 read); 0 for a number that scan did not list.
int8_t ScanStatus(int number);

int16_t WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpszCmdLine, int16_t nCmdShow);
LRESULT WndProc(HWND hWnd, UINT iMessage, WPARAM wParam, LPARAM lParam);
