// icon_png: writes the program's icon, an icon file of the resources, as a
// PNG with its transparency, for the desktop's icon theme.
//   icon_png ICON.ico OUT.png
#include <fstream>
#include <iostream>
#include <sstream>

#include "framebuffer/framebuffer.h"
#include "win/resource.h"

int main(int argc, char **argv) {
    if (argc != 3) {
        std::cerr << "usage: icon_png ICON.ico OUT.png\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    win::res::IconImage icon;
    if (!in || !win::res::DecodeIcon(bytes.str(), icon) || icon.pixels.empty()) {
        std::cerr << "icon_png: " << argv[1] << " is not an icon it can read\n";
        return 1;
    }
    if (!front::WritePng(argv[2], icon.width, icon.height, icon.pixels.data(), true)) {
        std::cerr << "icon_png: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
