// penstand-drive runs Penstand from a file of steps (docs/penstand-drive.md).

#include "drive/driver.h"
#include "shell/shell.h"
#include "win/resource.h"

int main(int argc, char **argv) {
    return drive::Main(argc, argv, [] {
        win::res::InstallProgramResources();
        return static_cast<int>(WinMain(1, 0, const_cast<LPSTR>(""), SW_SHOW));
    });
}
