// The headless front end: a queue of input events and a screen of a chosen
// size, for penstand-drive and the tests. When the queue is empty it asks
// its idle callback for more; when that has none, the program ends, so that
// no test can hang.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "frontend.h"

namespace front {

// A message box as the layer told of it when it opened.
struct OpenedBox {
    HWND box = 0;
    std::string caption;
    std::string text;
    UINT flags = 0;
};

class Headless : public win::FrontEnd {
public:
    Headless(int width, int height) : width_(width), height_(height) {}

    int ScreenWidth() override { return width_; }
    int ScreenHeight() override { return height_; }
    bool NextEvent(win::InputEvent &ev) override;
    void MessageBoxOpened(HWND box, const char *caption, const char *text, UINT flags) override;
    void MessageBoxClosed(HWND box) override;
    // The message box that waits for an answer (the last opened), or null.
    const OpenedBox *OpenBox() const { return boxes_.empty() ? nullptr : &boxes_.back(); }

    void Push(const win::InputEvent &ev) { queue_.push_back(ev); }
    // A new size, told to the layer as a resize event.
    void Resize(int width, int height);
    // A new size before the program runs.
    void SetSize(int width, int height) {
        width_ = width;
        height_ = height;
    }

    // Called whenever the program waits for input and the queue is empty.
    // It may push events; returning false ends the program.
    std::function<bool()> onIdle;
    std::function<void(HWND, const char *, const char *, UINT)> onBox;

private:
    int width_, height_;
    std::deque<win::InputEvent> queue_;
    std::vector<OpenedBox> boxes_;  // open, the first opened first
};

// Input events a user's actions make.
win::InputEvent KeyPress(int vk, bool shift = false, bool ctrl = false, bool alt = false);
win::InputEvent Typed(const std::string &bytes);
// A press and a release of the mouse button on window target at x, y
// (screen pixels), as if nothing covered it; with twice, a second press
// and release that make it a double click.
void Click(Headless &fe, HWND target, int x, int y, bool twice = false);

}  // namespace front
