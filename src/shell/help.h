// Help: a window with every key, what Done does and what happens on the
// host, and the program's version; and the About box.
#pragma once

#include <string>

#include "win/windows.h"

// Opens the Help window, or brings an open one to the front.
void OpenHelp();
// The Help window's text in lines of at most width columns, CR LF line
// ends.
std::string HelpText(size_t width);
// For the main loop: Escape in the Help window closes it (true).
bool HelpKey(const MSG &msg);
void AboutBox(HWND hWnd);
