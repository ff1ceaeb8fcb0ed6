// The key decoder: what ncurses reads (characters, key codes, mouse
// reports) turned into the layer's input events. It keeps no clock of its
// own; every call says what time it is, in milliseconds, so that tests
// control the wait that tells Escape from Alt+letter.
#pragma once

#include <curses.h>

#include <deque>
#include <vector>

#include "frontend.h"

namespace front {

class KeyDecoder {
public:
    // How long an Escape waits for a following key that makes it Alt+key.
    // ncurses waits as long again for a function key's sequence, so that
    // a lone Escape acts within about 50 ms.
    static constexpr long kEscapeWaitMs = 25;
    // How long a mouse report that has begun (Escape and "[", then its
    // parameters) waits for each of its next characters. A report comes in
    // one piece from a terminal nearby; over a slow link or from a loaded
    // machine it may come in parts, which ncurses, past its own wait, gives
    // as characters.
    static constexpr long kReportWaitMs = 500;
    // Two presses in the same cell this close together make a double click.
    static constexpr long kDoubleClickMs = 400;

    // A character read by wget_wch.
    void Char(wint_t ch, long now);
    // A key code (KEY_UP, KEY_F(10), KEY_RESIZE...) read by wget_wch. A
    // resize gives a Resize event of size 0 x 0, for the caller to fill in.
    void Code(int code, long now);
    // A mouse report in the cell at col, row.
    void Mouse(int col, int row, mmask_t state, long now);
    // Lets a waiting Escape, or a report begun, go once its wait has passed.
    void Tick(long now);
    // Milliseconds until a waiting Escape or report goes; -1 when none waits.
    long WaitMs(long now) const;

    // The next decoded event; false when there is none.
    bool Next(win::InputEvent &ev);

private:
    void Key(int vk, bool shift, bool ctrl, bool alt);
    // A character that is neither Escape nor part of a report.
    void Plain(wint_t ch, bool alt);
    // Ends the wait of an Escape as a plain Escape key.
    void FlushEscape();
    // Takes ch as the next character of the report begun; false where it
    // cannot be one, and the report's characters went as typed keys.
    bool ReportChar(wint_t ch, long now);
    // Gives the characters of a report begun that did not end as one as
    // the keys they are: Alt+[ and what followed it.
    void FlushReport();
    // A whole report: "[<B;X;Y" and M or m (the SGR form), or "[M" and three
    // characters (the X10 form).
    void ReportDone(long now);

    std::deque<win::InputEvent> out_;
    bool escape_ = false;
    long escapeAt_ = 0;
    // The characters after the Escape of a report begun, from its "[".
    std::vector<wint_t> report_;
    long reportAt_ = 0;
    long lastPress_ = -1000000;
    int lastCol_ = -1, lastRow_ = -1;
};

// The pixel at the centre of a cell, where mouse events are reported.
int CellCentreX(int col);
int CellCentreY(int row);

}  // namespace front
