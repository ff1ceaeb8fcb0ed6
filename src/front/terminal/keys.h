// The key decoder: what ncurses reads (characters, key codes, mouse
// reports) turned into the layer's input events. It keeps no clock of its
// own; every call says what time it is, in milliseconds, so that tests
// control the wait that tells Escape from Alt+letter.
#pragma once

#include <curses.h>

#include <deque>

#include "frontend.h"

namespace front {

class KeyDecoder {
public:
    // How long an Escape waits for a following key that makes it Alt+key.
    // ncurses waits as long again for a function key's sequence, so that
    // a lone Escape acts within about 50 ms.
    static constexpr long kEscapeWaitMs = 25;
    // Two presses in the same cell this close together make a double click.
    static constexpr long kDoubleClickMs = 400;

    // A character read by wget_wch.
    void Char(wint_t ch, long now);
    // A key code (KEY_UP, KEY_F(10), KEY_RESIZE...) read by wget_wch. A
    // resize gives a Resize event of size 0 x 0, for the caller to fill in.
    void Code(int code, long now);
    // A mouse report in the cell at col, row.
    void Mouse(int col, int row, mmask_t state, long now);
    // Lets a waiting Escape go once its wait has passed.
    void Tick(long now);
    // Milliseconds until a waiting Escape goes; -1 when none waits.
    long WaitMs(long now) const;

    // The next decoded event; false when there is none.
    bool Next(win::InputEvent &ev);

private:
    void Key(int vk, bool shift, bool ctrl, bool alt);
    // Ends the wait of an Escape as a plain Escape key.
    void FlushEscape();

    std::deque<win::InputEvent> out_;
    bool escape_ = false;
    long escapeAt_ = 0;
    long lastPress_ = -1000000;
    int lastCol_ = -1, lastRow_ = -1;
};

// The pixel at the centre of a cell, where mouse events are reported.
int CellCentreX(int col);
int CellCentreY(int row);

}  // namespace front
