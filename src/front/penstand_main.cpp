// The penstand program: it picks a front end and runs the application on
// it. The desktop one is taken when a display is there and SDL opens a
// window on it, the terminal one otherwise or when --terminal asks for it.
// This is the one place where the environment decides anything.
#define SDL_MAIN_HANDLED

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#ifdef PENSTAND_HAVE_DESKTOP
#include "desktop/desktop.h"
#include "shell/shell.h"
#include "win/frontend.h"
#include "win/resource.h"
#endif
#ifdef PENSTAND_HAVE_TERMINAL
#include "terminal/terminal.h"
#endif

namespace {

// Runs the program on the desktop when it can and gives its exit code;
// otherwise says why not in reason and returns false.
bool RunDesktop(int &code, std::string &reason) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        reason = "there is no display (DISPLAY and WAYLAND_DISPLAY are unset)";
        return false;
    }
#ifdef PENSTAND_HAVE_DESKTOP
    front::DesktopFrontEnd fe;
    win::res::InstallProgramResources();
    if (!fe.Open(reason)) return false;
    win::SetFrontEnd(&fe);
    code = WinMain(1, 0, (LPSTR) "", SW_SHOW);
    return true;
#else
    (void)code;
    reason = "this penstand was built without the desktop front end";
    return false;
#endif
}

}  // namespace

int main(int argc, char **argv) {
    bool terminal = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--terminal") {
            terminal = true;
        } else {
            std::fprintf(stderr, "usage: penstand [--terminal]\n");
            return 2;
        }
    }
    std::string reason = "the terminal was asked for";
    int code = 0;
    if (!terminal && RunDesktop(code, reason)) return code;
#ifdef PENSTAND_HAVE_TERMINAL
    return RunTerminalFrontEnd();
#else
    std::fprintf(stderr, "penstand: %s, and this penstand has no terminal front end\n",
                 reason.c_str());
    return 1;
#endif
}
