// The terminal front end: Penstand in a terminal through ncursesw. The
// screen is the terminal's cells, 8 x 16 pixels each of the layer's
// coordinates; keys and xterm mouse reports are the input.
#pragma once

// Sets up the terminal, runs the program on it and puts the terminal back
// as it was. Returns the program's exit code, or 1 when the terminal
// cannot be used (a message on stderr says why).
int RunTerminalFrontEnd();
