// The output script and the compose window.
#pragma once

#include <string>
#include <string_view>

#include "state/state.h"
#include "win/crt.h"
#include "win/windows.h"

// The output script's name in the output directory.
constexpr const char *kOutputName = "quill.out";

// Creates the output script anew in the configured output directory with its
// preamble written; null when it cannot (after its own message box when the
// setup file cannot be read).
crt::FILE *OpenOutPutFile();

// An earlier script that was moved out of the way: its new name and whether
// it had been finished.
struct KeptScript {
    std::string name;
    bool finished = false;
};
// Before a script is made at the configured place: an earlier one there
// that holds more than the preamble is kept as quill.out.1, the ones kept
// before moving up by one (quill.out.9 is the oldest kept). Returns 1 with
// `kept` filled, 0 when there is nothing to keep, -1 when it could not be
// moved (it is then still there, and no script must be made over it).
int KeepEarlierScript(KeptScript &kept);
// Whether the setup file names the folder that holds the open script.
bool OutputStaysInPlace();
// Carries everything the open script holds into a new script at the
// configured place and removes the old one; returns the new stream, or
// null, leaving the open script as it was, when it cannot. The caller has
// kept an earlier script there first.
crt::FILE *MoveOutPutFile();
// Whether the open script holds anything beyond its preamble: mail sent in
// this run.
bool ScriptHoldsMail();

// Done: writes the action and closing lines, converts the script to LF line
// ends and closes it, leaving ofp null. A message the copy had as read
// gets no number line. Returns FALSE, with ofp open and the script as it
// was, when the setup file cannot be read or the script cannot be written
// whole (after a box saying so).
BOOL CloseOutPutFile();
// Finishes the script as Done does but with no action lines: what was sent
// goes out on the host, and no message is acted on. FALSE as for
// CloseOutPutFile.
BOOL FinishOutPutFileWithoutActions();
// Closes the script of a run that ends without Done and holds no mail,
// rewritten to say on the host that it holds no work (where it cannot be
// rewritten, its preamble stays: it does nothing either way).
void CloseUnusedOutPutFile();
// The end of Done and of a close without it: flushes of (the open output
// script), reads the script back, adds tail (its line feeds written as CR
// LF), finishes it with the host block and puts the finished script in its
// place whole, through a temporary file beside it. Returns 1, with of closed, when the
// finished script stands; 0, after the box that says the script is not
// complete, with of still open, when any step failed: the script in its
// place is then left as it was.
int16_t StripM(crt::FILE *of, std::string tail);
// The box that tells the user a write to the output script failed and the
// script is not complete, naming the script's path.
void ScriptWriteFailedBox(HWND owner);

// The compose window.
void create_open_sendwin(WNDPROC wndproc, WNDCLASS *wndclass);
// Whether a compose window is open with text in any of its fields: a mail
// not sent, which closing the program would lose.
bool ComposeHoldsText();
// The question asked before the program ends while ComposeHoldsText: true
// when the user answers OK (Cancel is the default).
bool QuitLosingUnsentMail(HWND owner);
LRESULT SendProc(HWND hWnd, UINT iMessage, WPARAM wParam, LPARAM lParam);
