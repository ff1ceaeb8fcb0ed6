/*
 * Readies the window layer, then runs WinMain on it.
 */
#include "shell/run.h"

#include "controls/controls.h"
#include "frontend.h"
#include "resource.h"
#include "shell/shell.h"

int RunPenstand(win::FrontEnd &fe) {
    win::UseControls();
    win::res::InstallProgramResources();
    win::SetFrontEnd(&fe);
    // A zero hPrevInstance makes WinMain register its window class.
    return static_cast<int>(WinMain(1, 0, const_cast<LPSTR>(""), SW_SHOW));
}
