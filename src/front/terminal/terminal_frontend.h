// The FrontEnd over ncursesw: it paints what changed into a CellGrid,
// writes those cells to the terminal with the colours it has (attributes
// alone where it has none) and reads keys and mouse reports.
#pragma once

#include <map>

#include "cellgrid.h"
#include "frontend.h"
#include "keys.h"

namespace front {

class TerminalFrontEnd : public win::FrontEnd {
public:
    // ncurses must be set up (newterm or initscr) before, and stay so
    // while this lives.
    TerminalFrontEnd();
    ~TerminalFrontEnd() override;

    int ScreenWidth() override { return grid_.Cols() * kCellWidth; }
    int ScreenHeight() override { return grid_.Rows() * kCellHeight; }
    bool NextEvent(win::InputEvent &ev) override;
    bool PollEvent(win::InputEvent &ev) override;
    win::CaptionBoxes CaptionBoxesAt(const RECT &caption, bool sysmenu, bool minbox,
                                     bool maxbox) override {
        return grid_.CaptionBoxesAt(caption, sysmenu, minbox, maxbox);
    }

private:
    // Reads what the terminal sends within waitMs into the key decoder.
    void ReadInput(long waitMs);
    // The decoder's next event, a resize with the new size.
    bool Decoded(win::InputEvent &ev);
    // Paints the changed part of the screen and shows it with the caret.
    void Paint();
    void Show(const CellRect &r);
    // The attributes and colour pair that show a cell.
    attr_t Attributes(const CellGrid::Cell &c, short &pair);
    short Pair(win::Color fg, win::Color bg);
    void ReadMouse(long now);

    CellGrid grid_;
    KeyDecoder keys_;
    bool colours_ = false;
    std::map<int, short> pairs_;
};

// Milliseconds of a steady clock.
long NowMs();

}  // namespace front
