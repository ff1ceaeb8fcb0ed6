// The one entry of the application, for every front end: the desktop, the
// terminal and penstand-drive each make their front end and hand it here.
#pragma once

namespace win {
class FrontEnd;
}

// Runs Penstand on the front end in the current directory: the controls'
// classes and the program's resources go into the layer, the front end
// becomes the layer's, and WinMain runs until the program ends. Returns
// WinMain's exit code. The front end stays the layer's afterwards.
int RunPenstand(win::FrontEnd &fe);
