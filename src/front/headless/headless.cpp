/*
 * Hands queued input events to the layer in the order they were pushed and keeps a list of open
 * message boxes. KeyPress and Typed only build an event for the caller to push, while Click and
 * Resize queue theirs themselves. NextEvent drains that queue and turns to onIdle once it is
 * empty.
 */
#include "headless.h"

namespace front {

bool Headless::NextEvent(win::InputEvent &ev) {
    for (;;) {
        // Tested again after onIdle, which may itself request the end; events still queued are
        // then not delivered.
        if (win::EndRequested()) return false;
        if (!queue_.empty()) {
            ev = queue_.front();
            queue_.pop_front();
            return true;
        }
        if (!onIdle || !onIdle()) return false;
        if (queue_.empty()) return false;
    }
}

void Headless::MessageBoxOpened(HWND box, const char *caption, const char *text, UINT flags) {
    // Recorded before onBox runs, so that the callback already finds this box through OpenBox.
    boxes_.push_back(OpenedBox{box, caption, text, flags});
    if (onBox) onBox(box, caption, text, flags);
}

void Headless::MessageBoxClosed(HWND box) {
    // Searched by handle, so boxes may close in any order; an unknown handle changes nothing.
    for (auto it = boxes_.begin(); it != boxes_.end(); ++it)
        if (it->box == box) {
            boxes_.erase(it);
            return;
        }
}

void Headless::Resize(int width, int height) {
    // The new size holds at once, even while older events still wait ahead of the resize event.
    width_ = width;
    height_ = height;
    win::InputEvent ev;
    ev.type = win::EventType::Resize;
    ev.width = width;
    ev.height = height;
    queue_.push_back(ev);
}

win::InputEvent KeyPress(int vk, bool shift, bool ctrl, bool alt) {
    win::InputEvent ev;
    ev.type = win::EventType::Key;
    ev.vk = vk;
    ev.shift = shift;
    ev.ctrl = ctrl;
    ev.alt = alt;
    return ev;
}

win::InputEvent Typed(const std::string &bytes) {
    win::InputEvent ev;
    ev.type = win::EventType::Char;
    ev.bytes = bytes;
    return ev;
}

void Click(Headless &fe, HWND target, int x, int y, bool twice) {
    win::InputEvent ev;
    ev.x = x;
    ev.y = y;
    ev.target = target;
    // With twice, four events go out, their clicks being 1, 1, 2, 2.
    for (int clicks = 1; clicks <= (twice ? 2 : 1); ++clicks) {
        ev.clicks = clicks;
        ev.type = win::EventType::MouseDown;
        fe.Push(ev);
        ev.type = win::EventType::MouseUp;
        fe.Push(ev);
    }
}

}  // namespace front
