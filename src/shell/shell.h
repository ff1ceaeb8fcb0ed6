// The shell: the main window's procedure and the program's entry. The
// state it shares with every subsystem is state/state.h.
#pragma once

#include "mailbox/mailbox.h"
#include "state/state.h"

// Menu command ids (and the dialogs' control ids): state/ids.h, which the
// resource script reads too.

int16_t WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpszCmdLine, int16_t nCmdShow);
LRESULT WndProc(HWND hWnd, UINT iMessage, WPARAM wParam, LPARAM lParam);
