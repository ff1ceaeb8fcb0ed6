// Sections: opening the window; screen size and scaling; showing the
// screen; events.
#include "desktop/desktop.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace front {

namespace {

// The screen sizes offered at start, the largest that fits the display
// first; a person resizes the window from there.
constexpr struct { int width, height; } kStartSizes[] = {{1024, 768}, {800, 600}, {640, 480}};

}  // namespace

// ------------------------------------------------------- opening the window

DesktopFrontEnd::~DesktopFrontEnd() {
    // PENSTAND_CUT_LABELS=FILE: the label texts that were drawn cut, one a
    // line, for the desktop test to read.
    if (const char *path = std::getenv("PENSTAND_CUT_LABELS"); path && fb_) {
        if (FILE *f = std::fopen(path, "w")) {
            for (const std::string &t : fb_->CutLabels()) std::fprintf(f, "%s\n", t.c_str());
            std::fclose(f);
        }
    }
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (window_) SDL_Quit();
}

bool DesktopFrontEnd::Open(std::string &error) {
    const Font *font = SystemFont(&error);
    if (!font) return false;
    // PENSTAND_SCALE=N shows each screen pixel as N x N, overriding the
    // scale chosen from the display's density.
    if (const char *s = std::getenv("PENSTAND_SCALE"))
        forcedScale_ = std::clamp(std::atoi(s), 0, 8);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot start SDL: ") + SDL_GetError();
        return false;
    }
    // Where the display cannot be reached SDL falls back to drivers that
    // show nothing a person can see or answer; those count as no display.
    std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (driver != "x11" && driver != "wayland") {
        error = "cannot reach the display (SDL found only \"" + driver + "\")";
        SDL_Quit();
        return false;
    }
    int scale = forcedScale_;
    if (scale == 0) {
        float ddpi = 0;
        scale = SDL_GetDisplayDPI(0, &ddpi, nullptr, nullptr) == 0 && ddpi > 0
                    ? std::max(1, static_cast<int>(std::lround(ddpi / 96.0)))
                    : 1;
    }
    SDL_Rect usable{0, 0, 1024, 768};
    SDL_GetDisplayUsableBounds(0, &usable);
    int width = kStartSizes[2].width, height = kStartSizes[2].height;
    for (const auto &size : kStartSizes) {
        if (size.width * scale <= usable.w && size.height * scale + 32 <= usable.h) {
            width = size.width;
            height = size.height;
            break;
        }
    }
    window_ =
        SDL_CreateWindow("Penstand", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width * scale,
                         height * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!window_ || !renderer_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        if (window_) SDL_DestroyWindow(window_);
        window_ = nullptr;
        SDL_Quit();
        return false;
    }
    map_.scale = scale;
    fb_ = std::make_unique<Framebuffer>(0, 0, *font);
    const win::res::IconImage *icon = win::res::FindIcon("PENSTAND");
    fb_->SetApplicationIcon(icon);
    fb_->SetLabelFont(SystemLabelFont());
    if (icon) {
        SDL_Surface *surface = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<uint32_t *>(icon->pixels.data()), icon->width, icon->height, 32,
            icon->width * 4, SDL_PIXELFORMAT_ARGB8888);
        if (surface) {
            SDL_SetWindowIcon(window_, surface);
            SDL_FreeSurface(surface);
        }
    }
    FollowWindowSize();
    SDL_StartTextInput();
    return true;
}

// --------------------------------------------------- screen size and scaling

bool DesktopFrontEnd::FollowWindowSize() {
    int pointsW = 0, pointsH = 0, pixelsW = 0, pixelsH = 0;
    SDL_GetWindowSize(window_, &pointsW, &pointsH);
    SDL_GetRendererOutputSize(renderer_, &pixelsW, &pixelsH);
    map_.pixelsPerPoint = pointsW > 0 ? static_cast<double>(pixelsW) / pointsW : 1.0;
    // A display that scales windows itself has already made the drawable
    // denser; the integer scale then follows its factor.
    if (forcedScale_ == 0 && map_.pixelsPerPoint >= 1.5)
        map_.scale = std::max(1, static_cast<int>(std::lround(map_.pixelsPerPoint)));
    int width = std::max(1, pixelsW / map_.scale), height = std::max(1, pixelsH / map_.scale);
    if (texture_ && width == fb_->Width() && height == fb_->Height()) return false;
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                 width, height);
    fb_->Resize(width, height);
    win::InvalidateScreen();
    stale_ = true;
    return true;
}

// ---------------------------------------------------------- showing the screen

void DesktopFrontEnd::UpdateTitle() {
    if (!titleWindow_ || !IsWindow(titleWindow_)) {
        // The main window is the first top-level window the program makes;
        // once it is gone the oldest one left (the lowest unowned one) takes
        // its place.
        titleWindow_ = 0;
        for (HWND w = GetWindow(GetTopWindow(0), GW_HWNDLAST); w; w = GetWindow(w, GW_HWNDPREV)) {
            if (!GetWindow(w, GW_OWNER)) {
                titleWindow_ = w;
                break;
            }
        }
    }
    std::string title = "Penstand";
    if (titleWindow_) {
        char text[256] = "";
        if (GetWindowText(titleWindow_, text, sizeof text) > 0) title = text;
    }
    if (title != title_) {
        title_ = title;
        SDL_SetWindowTitle(window_, title_.c_str());
    }
}

// Repaints the changed part of the screen into the framebuffer, copies that
// part into the texture, and shows the texture scaled up.
void DesktopFrontEnd::Present() {
    if (win::ScreenDirty()) {
        RECT d = win::DirtyRect();
        d.left = std::max(d.left, 0);
        d.top = std::max(d.top, 0);
        d.right = std::min(d.right, fb_->Width());
        d.bottom = std::min(d.bottom, fb_->Height());
        win::ClearDirty();
        if (d.right > d.left && d.bottom > d.top) {
            win::PaintScreen(*fb_, d);
            SDL_Rect area{d.left, d.top, d.right - d.left, d.bottom - d.top};
            SDL_UpdateTexture(texture_, &area,
                              fb_->Data() + static_cast<size_t>(d.top) * fb_->Width() + d.left,
                              fb_->Width() * 4);
            stale_ = true;
        }
    }
    UpdateTitle();
    if (!stale_) return;
    stale_ = false;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_Rect shown{0, 0, fb_->Width() * map_.scale, fb_->Height() * map_.scale};
    SDL_RenderCopy(renderer_, texture_, nullptr, &shown);
    SDL_RenderPresent(renderer_);
}

// ------------------------------------------------------------------ events

bool DesktopFrontEnd::Take(const SDL_Event &e, win::InputEvent &ev) {
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED) stale_ = true;
    if (!translator_.Translate(e, map_, ev)) return false;
    if (ev.type != win::EventType::Resize) return true;
    // The translated size is in the window's points; the drawable itself
    // says how many screen pixels there are.
    if (!FollowWindowSize()) return false;
    ev.width = fb_->Width();
    ev.height = fb_->Height();
    return true;
}

bool DesktopFrontEnd::NextEvent(win::InputEvent &ev) {
    for (;;) {
        Present();
        // The wait is bounded, so that a request to end (SIGTERM, SIGHUP)
        // is seen soon.
        if (win::EndRequested()) return false;
        SDL_Event e;
        if (!SDL_WaitEventTimeout(&e, 200)) continue;
        if (Take(e, ev)) return true;
    }
}

bool DesktopFrontEnd::PollEvent(win::InputEvent &ev) {
    Present();
    SDL_Event e;
    while (SDL_PollEvent(&e))
        if (Take(e, ev)) return true;
    return false;
}

}  // namespace front
