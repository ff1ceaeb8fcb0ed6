#include "screenshot.h"

#include <cstdio>

#include "framebuffer.h"
#include "win/frontend.h"

namespace front {

bool SaveScreenshot(const std::string &path) {
    std::string error;
    const Font *font = SystemFont(&error);
    if (!font) {
        std::fprintf(stderr, "screenshot %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    Framebuffer fb(width, height, *font);
    fb.SetApplicationIcon(win::res::FindIcon("PENSTAND"));
    win::PaintScreen(fb, RECT{0, 0, width, height});
    if (!fb.WritePng(path)) {
        std::fprintf(stderr, "screenshot %s: cannot write the file\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace front
