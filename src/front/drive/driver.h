// penstand-drive: runs a program as a user would, from a file of steps,
// and prints what the user would see. The language is described in
// docs/penstand-drive.md.
#pragma once

#include <functional>
#include <map>
#include <string>

namespace win {
class FrontEnd;
}

namespace drive {

// The program's entry point (RunPenstand): runs it in the current directory
// on the driver's headless front end and returns its exit code.
using Entry = std::function<int(win::FrontEnd &)>;

// Runs the driver with its command line (penstand-drive [--screen WxH] FILE).
// Returns 0 when every step held, 1 when one did not, 2 for a malformed file
// or command line.
int Main(int argc, char **argv, const Entry &entry);

// Saves the screen as a PNG; set by a build that has the Framebuffer. Returns
// false, with a reason in error, when it cannot.
using ShotWriter = std::function<bool(const std::string &path, std::string &error)>;
void SetShotWriter(ShotWriter writer);

// The screen as a terminal shows it, as rows of characters each ended by a
// line feed; set by a build that has the CellGrid.
using CellsRenderer = std::function<std::string()>;
void SetCellsRenderer(CellsRenderer renderer);
// The screen as a terminal shows it with its marks: each mnemonic letter
// in brackets, each run of bright text in braces.
void SetMarksRenderer(CellsRenderer renderer);

// The names a step may give a control's id by (IDC_COMPOSE_TO for 1003);
// set by the program, whose ids header names them. The driver itself knows
// the layer's IDOK and IDCANCEL.
using ControlNames = std::map<std::string, int>;
void SetControlNames(ControlNames names);

// The lines of an output script that its mail program is fed, each ending in
// a line feed, or false where the text is not such a script; set by the
// program, which has the script's own reader (expect heredoc).
using MailLinesReader = std::function<bool(const std::string &script, std::string &lines)>;
void SetMailLinesReader(MailLinesReader reader);

}  // namespace drive
