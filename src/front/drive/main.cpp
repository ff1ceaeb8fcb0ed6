// penstand-drive runs Penstand from a file of steps (docs/penstand-drive.md).

#include "drive/driver.h"
#include "shell/shell.h"
#include "win/resource.h"
#ifdef PENSTAND_HAVE_FRAMEBUFFER
#include "framebuffer/screenshot.h"
#endif

int main(int argc, char **argv) {
#ifdef PENSTAND_HAVE_FRAMEBUFFER
    drive::SetShotWriter(front::SaveScreenshot);
#endif
    return drive::Main(argc, argv, [] {
        // The resources are installed inside the entry, just before WinMain, so that they are in
        // place when it starts and nothing happens until the entry is called.
        win::res::InstallProgramResources();
        return static_cast<int>(WinMain(1, 0, const_cast<LPSTR>(""), SW_SHOW));
    });
}
