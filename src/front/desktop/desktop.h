// The desktop front end: an SDL2 window is the screen. Its size (in screen
// pixels, after integer scaling on a high-density display) is what
// GetSystemMetrics reports, and resizing it is a new display resolution.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "desktop/translate.h"
#include "framebuffer/framebuffer.h"
#include "frontend.h"

namespace front {

// The room a label or button needs beyond its text on the desktop: a
// button's bevel and frame, a few pixels each side; nothing snaps.
inline int DesktopLabelPadding(bool button) {
    return button ? 10 : 2;
}

class DesktopFrontEnd : public win::FrontEnd {
public:
    DesktopFrontEnd() = default;
    DesktopFrontEnd(const DesktopFrontEnd &) = delete;
    DesktopFrontEnd &operator=(const DesktopFrontEnd &) = delete;
    ~DesktopFrontEnd() override;

    // Starts SDL and opens the window. False when there is no display to
    // open it on or the font is missing; error then says which.
    bool Open(std::string &error);

    int ScreenWidth() override { return fb_ ? fb_->Width() : 0; }
    int ScreenHeight() override { return fb_ ? fb_->Height() : 0; }
    // Shows what changed, then waits for the next event the layer wants.
    bool NextEvent(win::InputEvent &ev) override;
    bool PollEvent(win::InputEvent &ev) override;
    int LabelWidth(std::string_view bytes) override {
        return fb_ ? fb_->LabelWidth(bytes) : FrontEnd::LabelWidth(bytes);
    }
    int LabelPadding(bool button) override { return DesktopLabelPadding(button); }

private:
    // Paints what changed into the framebuffer and the texture, and shows
    // the texture when it or the window's contents are stale.
    void Present();
    // An SDL event as the layer's event; false for one the layer does not
    // take.
    bool Take(const SDL_Event &e, win::InputEvent &ev);
    // Follows the window's drawable size: the screen size, the texture
    // and the framebuffer. True when the screen size changed.
    bool FollowWindowSize();
    void UpdateTitle();

    SDL_Window *window_ = nullptr;
    SDL_Renderer *renderer_ = nullptr;
    SDL_Texture *texture_ = nullptr;
    std::unique_ptr<Framebuffer> fb_;
    EventTranslator translator_;
    PointMap map_;
    int forcedScale_ = 0;
    HWND titleWindow_ = 0;
    std::string title_;
    bool stale_ = true;
};

}  // namespace front
