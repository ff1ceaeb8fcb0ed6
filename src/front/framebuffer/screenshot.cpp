/*
 * Paints the screen into a temporary framebuffer and saves it. The icon and label font are set
 * before painting because drawing uses them; a null label font is accepted, a missing main font is
 * not.
 */
#include "screenshot.h"

#include "framebuffer.h"
#include "win/frontend.h"

namespace front {

bool SaveScreenshot(const std::string &path, std::string &error) {
    const Font *font = SystemFont(&error);
    if (!font) return false;
    int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    Framebuffer fb(width, height, *font);
    fb.SetApplicationIcon(win::res::FindIcon("PENSTAND"));
    fb.SetLabelFont(SystemLabelFont());
    win::PaintScreen(fb, RECT{0, 0, width, height});
    if (!fb.WritePng(path)) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace front
