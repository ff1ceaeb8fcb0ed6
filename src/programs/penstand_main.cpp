// The penstand program: it picks a front end and runs the application on
// it. The desktop one is taken when a display is there and SDL opens a
// window on it, the terminal one otherwise or when --terminal asks for it.
// This is the one place where the environment decides anything.
#define SDL_MAIN_HANDLED

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "resource.h"
#include "shell/keys.h"
#include "shell/run.h"
#ifdef PENSTAND_HAVE_DESKTOP
#include "desktop/desktop.h"
#endif
#ifdef PENSTAND_HAVE_TERMINAL
#include "terminal/terminal.h"
#endif

namespace {

constexpr const char *kUsage =
    "usage: penstand [--terminal]\n"
    "       penstand --help | -h | --version\n";

constexpr const char *kHelp =
    "\n"
    "Penstand works through a copy of a Unix mailbox: read, delete, save into\n"
    "folders, reply, forward and write new mail. Nothing is sent: every action\n"
    "becomes a line of the C-shell script quill.out, which you run on the host\n"
    "with \"csh quill.out\" (\"csh quill.out again\" runs it once more, on purpose).\n"
    "Run penstand in the folder that holds its files.\n"
    "\n"
    "  --terminal   use the terminal even where there is a display\n"
    "  --help, -h   show this text\n"
    "  --version    show the version\n"
    "\n"
    "Files, in the current folder:\n"
    "  quill.sup    the setup: mail file, output folder, folders' path, list order,\n"
    "               window layout (made on the first run)\n"
    "  folders.dat  your mail folders on the host, one a line; folders.bak its backup\n"
    "  quill.tmp    the new quill.sup while it is written\n"
    "  quill.out    the script, written into the output folder of the setup;\n"
    "               an earlier one that holds work is kept as quill.out.1 to .9\n"
    "  quill.run    on the host, beside mail_log: the record that the script ran\n"
    "\n"
    "Exit status: 0 when the program ends, 1 when it cannot start (no terminal\n"
    "or display it can use, no font), 2 for a wrong argument.\n"
    "\n"
    "Keys (Help > Keys in the program lists them too):\n";

// Runs the program on the desktop when it can and gives its exit code;
// otherwise says why not in reason and returns false.
bool RunDesktop(int &code, std::string &reason) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        reason = "there is no display (DISPLAY and WAYLAND_DISPLAY are unset)";
        return false;
    }
#ifdef PENSTAND_HAVE_DESKTOP
    front::DesktopFrontEnd fe;
    // The window takes the program's icon as it opens.
    win::res::InstallProgramResources();
    if (!fe.Open(reason)) return false;
    code = RunPenstand(fe);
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
        std::string_view arg = argv[i];
        if (arg == "--terminal") {
            terminal = true;
        } else if (arg == "--help" || arg == "-h") {
            std::printf("%s%s%s", kUsage, kHelp, KeysText(78).c_str());
            return 0;
        } else if (arg == "--version") {
            std::printf("penstand %s\n", PENSTAND_VERSION);
            return 0;
        } else {
            std::fprintf(stderr, "penstand: unknown argument \"%s\"\n%s", argv[i], kUsage);
            return 2;
        }
    }
    std::string reason = "the terminal was asked for";
    int code = 0;
    if (!terminal && RunDesktop(code, reason)) return code;
#ifdef PENSTAND_HAVE_TERMINAL
    return RunInTerminal(RunPenstand);
#else
    std::fprintf(stderr, "penstand: %s, and this penstand has no terminal front end\n",
                 reason.c_str());
    return 1;
#endif
}
