// SDL events into the layer's input events, kept apart from the window so
// that tests can feed it events as a table.
#pragma once

#include <SDL.h>

#include "frontend.h"

namespace front {

// How a position in the SDL window (in its points) becomes a screen pixel:
// the drawable has pixelsPerPoint pixels a point (above 1 on a display
// that scales windows itself), and each screen pixel is shown as scale x
// scale drawable pixels.
struct PointMap {
    double pixelsPerPoint = 1.0;
    int scale = 1;
    int ToScreen(int points) const { return static_cast<int>(points * pixelsPerPoint) / scale; }
};

// Turns SDL events into input events. It remembers what one event leaves
// for the next: that the left Alt key is down with nothing pressed with it
// (its release then opens the menu bar, as F10 does), and that the text
// input which follows a key already reported as Ctrl or Alt with a letter
// belongs to that key.
//
// Only the left Alt key is Alt: on many keyboard layouts the right one is
// AltGr and types characters.
class EventTranslator {
public:
    // False when the event means nothing to the layer.
    bool Translate(const SDL_Event &e, const PointMap &map, win::InputEvent &out);

private:
    bool altAlone_ = false;
    bool dropText_ = false;
};

}  // namespace front
