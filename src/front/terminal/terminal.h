// The terminal front end: Penstand in a terminal through ncursesw. The
// screen is the terminal's cells, 8 x 16 pixels each of the layer's
// coordinates; keys and xterm mouse reports are the input.
#pragma once

#include <functional>

namespace win {
class FrontEnd;
}

// Sets up the terminal, calls run with the terminal's front end (the
// program runs in it) and puts the terminal back as it was. Returns what
// run returned, or 1 when the terminal cannot be used (a message on stderr
// says why).
int RunInTerminal(const std::function<int(win::FrontEnd &)> &run);
