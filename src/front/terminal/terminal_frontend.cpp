// Sections: colours; painting; input; running the program.
#include "terminal_frontend.h"

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "terminal.h"

namespace front {

using win::Color;

namespace {

// The longest wait for input before a request to end is looked at again.
constexpr long kEndCheckMs = 200;

// The terminal colour of a role. Terminals with 16 colours or more get
// bright white for text areas and grey for shadows and disabled text.
short TerminalColour(Color c, bool bright) {
    short white = bright ? 15 : COLOR_WHITE;
    short grey = bright ? 8 : COLOR_BLACK;
    switch (c) {
        case Color::Desktop:
            return COLOR_CYAN;
        case Color::Window:
        case Color::ButtonLight:
        case Color::CaptionText:
        case Color::HighlightText:
            return white;
        case Color::ButtonFace:
        case Color::InactiveCaption:
        case Color::ScrollTrack:
            return COLOR_WHITE;
        case Color::ButtonShadow:
        case Color::GrayText:
            return grey;
        case Color::ActiveCaption:
        case Color::Highlight:
            return COLOR_BLUE;
        case Color::WindowText:
        case Color::ButtonText:
        case Color::InactiveCaptionText:
        case Color::Frame:
            return COLOR_BLACK;
    }
    return COLOR_BLACK;
}

}  // namespace

long NowMs() {
    using namespace std::chrono;
    return static_cast<long>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

TerminalFrontEnd::TerminalFrontEnd() : grid_(COLS, LINES) {
    colours_ = has_colors() && start_color() == OK;
    mousemask(BUTTON1_PRESSED | BUTTON1_RELEASED | BUTTON4_PRESSED | BUTTON5_PRESSED |
                  REPORT_MOUSE_POSITION | BUTTON_SHIFT | BUTTON_CTRL | BUTTON_ALT,
              nullptr);
    mouseinterval(0);
    // Where the terminal sends its mouse reports in the SGR form, the key
    // decoder reads them from the characters ncurses passes on, and waits
    // for the rest of a report it has begun: ncurses waits for a report's
    // parts no longer than for an Escape's, so that a report that came in
    // parts (a slow link, a loaded machine) was taken for keys, or its
    // release for a move.
    const char *report = tigetstr(const_cast<char *>("kmous"));
    if (report != nullptr && report != reinterpret_cast<char *>(-1) &&
        std::strcmp(report, "\033[<") == 0)
        keyok(KEY_MOUSE, FALSE);
    // Ask for motion reports while a button is held, so that a title row
    // can be dragged; ncurses itself asks for presses only.
    putp("\033[?1002h");
    fflush(stdout);
}

TerminalFrontEnd::~TerminalFrontEnd() {
    putp("\033[?1002l");
    fflush(stdout);
}

// ------------------------------------------------------------------ colours

short TerminalFrontEnd::Pair(Color fg, Color bg) {
    int key = static_cast<int>(fg) * 256 + static_cast<int>(bg);
    auto it = pairs_.find(key);
    if (it != pairs_.end()) return it->second;
    short n = static_cast<short>(pairs_.size() + 1);
    if (n >= COLOR_PAIRS) return 0;
    bool bright = COLORS >= 16;
    init_pair(n, TerminalColour(fg, bright), TerminalColour(bg, bright));
    pairs_[key] = n;
    return n;
}

// Without colours, what a colour would set apart shows inverted: the
// active caption, the selection, a pressed button, the focus; disabled
// text is dim.
attr_t TerminalFrontEnd::Attributes(const CellGrid::Cell &c, short &pair) {
    attr_t a = A_NORMAL;
    pair = 0;
    bool inverse = (c.flags & (CellGrid::kPressed | CellGrid::kMarked)) != 0;
    if (colours_) {
        pair = Pair(c.fg, c.bg);
    } else {
        if (c.bg == Color::ActiveCaption || c.bg == Color::Highlight) inverse = !inverse;
        if (c.fg == Color::GrayText) a |= A_DIM;
    }
    if (inverse) a |= A_REVERSE;
    if (c.flags & CellGrid::kBright) a |= A_BOLD;
    // A mnemonic letter is underlined, or bright where the terminal cannot
    // underline.
    if (c.flags & CellGrid::kMnemonic) a |= (termattrs() & A_UNDERLINE) ? A_UNDERLINE : A_BOLD;
    return a;
}

// ----------------------------------------------------------------- painting

void TerminalFrontEnd::Show(const CellRect &r) {
    for (int row = std::max(0, r.top); row < std::min(grid_.Rows(), r.bottom); ++row) {
        // A wide character that starts left of the rectangle is written whole.
        int first = std::max(0, r.left - 1);
        for (int col = first; col < std::min(grid_.Cols(), r.right); ++col) {
            const CellGrid::Cell &c = grid_.At(col, row);
            if (c.flags & CellGrid::kTail) continue;
            short pair;
            attr_t a = Attributes(c, pair);
            wchar_t text[2] = {static_cast<wchar_t>(c.ch), 0};
            cchar_t cc;
            setcchar(&cc, text, a, pair, nullptr);
            mvadd_wch(row, col, &cc);
        }
    }
}

void TerminalFrontEnd::Paint() {
    RECT screen{0, 0, ScreenWidth(), ScreenHeight()};
    RECT d = CoverRect(win::DirtyRect());
    RECT clip{std::max(d.left, screen.left), std::max(d.top, screen.top),
              std::min(d.right, screen.right), std::min(d.bottom, screen.bottom)};
    if (clip.right > clip.left && clip.bottom > clip.top) {
        // The whole grid is painted again, so that no cell outside the
        // changed part keeps a frame's claim or a character of an earlier
        // paint that the new one would build on; only the changed part is
        // written to the terminal.
        win::PaintScreen(grid_, screen);
        Show(SnapRect(clip));
    }
    win::ClearDirty();
    int col, row;
    if (grid_.CaretCell(col, row)) {
        move(row, col);
        curs_set(1);
    } else {
        curs_set(0);
    }
    refresh();
}

// -------------------------------------------------------------------- input

void TerminalFrontEnd::ReadMouse(long now) {
    MEVENT m;
    while (getmouse(&m) == OK) keys_.Mouse(m.x, m.y, m.bstate, now);
}

bool TerminalFrontEnd::Decoded(win::InputEvent &ev) {
    if (!keys_.Next(ev)) return false;
    if (ev.type == win::EventType::Resize) {
        ev.width = ScreenWidth();
        ev.height = ScreenHeight();
    }
    return true;
}

void TerminalFrontEnd::ReadInput(long waitMs) {
    timeout(static_cast<int>(waitMs));
    wint_t ch;
    int got = get_wch(&ch);
    long now = NowMs();
    if (got == ERR) {
        keys_.Tick(now);
    } else if (got == KEY_CODE_YES && ch == KEY_MOUSE) {
        ReadMouse(now);
    } else if (got == KEY_CODE_YES) {
        if (ch == KEY_RESIZE) {
            grid_.Resize(COLS, LINES);
            clearok(stdscr, TRUE);
            win::InvalidateScreen();
        }
        keys_.Code(static_cast<int>(ch), now);
    } else {
        keys_.Char(ch, now);
    }
}

bool TerminalFrontEnd::NextEvent(win::InputEvent &ev) {
    for (;;) {
        // Asked to end (SIGTERM, or SIGHUP when the terminal went away):
        // no more input will come.
        if (win::EndRequested()) return false;
        if (win::ScreenDirty()) Paint();
        if (Decoded(ev)) return true;
        // The wait is bounded, so that a request to end is seen soon also
        // where the read goes on after the signal.
        long wait = keys_.WaitMs(NowMs());
        if (wait < 0 || wait > kEndCheckMs) wait = kEndCheckMs;
        ReadInput(wait);
    }
}

bool TerminalFrontEnd::PollEvent(win::InputEvent &ev) {
    if (win::ScreenDirty()) Paint();
    if (Decoded(ev)) return true;
    ReadInput(0);
    return Decoded(ev);
}

}  // namespace front

// ------------------------------------------------------ running the program

int RunInTerminal(const std::function<int(win::FrontEnd &)> &run) {
    std::setlocale(LC_ALL, "");
    SCREEN *screen = newterm(nullptr, stdout, stdin);
    if (!screen) {
        const char *term = std::getenv("TERM");
        std::fprintf(stderr, "penstand: cannot use this terminal (TERM=%s)\n", term ? term : "");
        return 1;
    }
    set_escdelay(static_cast<int>(front::KeyDecoder::kEscapeWaitMs));
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    int rc;
    {
        front::TerminalFrontEnd fe;
        rc = run(fe);
        win::SetFrontEnd(nullptr);
    }
    endwin();
    delscreen(screen);
    return rc;
}
