// The output script and the compose window.
#pragma once

#include "win/crt.h"
#include "win/windows.h"

// The output script's name in the output directory.
constexpr const char *kOutputName = "quill.out";

// Creates the output script anew in the configured output directory with its
// preamble written; null when it cannot (after its own message box when the
// setup file cannot be read).
crt::FILE *OpenOutPutFile();
// Writes the action and closing lines, converts the script to LF line ends
// and closes it, leaving ofp null. Returns FALSE, changing nothing, when the
// setup file cannot be read.
BOOL CloseOutPutFile();
// Finishes the script as Done does: with the action lines of the messages'
// marks when `withActions`, else with none (the mail sent so far goes out
// when the script runs, and no message is acted on); then as CloseOutPutFile.
BOOL FinishOutPutFile(bool withActions);
int16_t StripM(crt::FILE *of);
int16_t Open_OF_Bin();
// The box that tells the user a write to the output script failed and the
// script is not complete.
void ScriptWriteFailedBox(HWND owner);

// The compose window.
extern HWND hSend, hSndEdit, hSndTo, hSndCC, hSndSub, hSndButtn, hSndQuit;
void create_open_sendwin(WNDPROC wndproc, WNDCLASS *wndclass);
LRESULT SendProc(HWND hWnd, UINT iMessage, WPARAM wParam, LPARAM lParam);
void write_object(HWND hWnd, LPCSTR input);
