// The program's message-box shapes: every warning is an exclamation box with
// OK; most have the caption "Alert" or, for a file that cannot be opened or
// written, "No File".
#pragma once

#include <string>

#include "win/windows.h"

inline void ExclamationBox(HWND owner, const char *text, const char *caption) {
    MessageBox(owner, text, caption, MB_OK | MB_ICONEXCLAMATION);
}
inline void AlertBox(HWND owner, const char *text) {
    ExclamationBox(owner, text, "Alert");
}
inline void AlertBox(HWND owner, const std::string &text) {
    AlertBox(owner, text.c_str());
}
inline void NoFileBox(HWND owner, const char *text) {
    ExclamationBox(owner, text, "No File");
}
