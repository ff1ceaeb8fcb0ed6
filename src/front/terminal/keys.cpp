#include "keys.h"

#include <cctype>

#include "cellgrid.h"

namespace front {

namespace {

struct CodeKey {
    int code;
    int vk;
    bool shift;
};

constexpr CodeKey kCodes[] = {
    {KEY_UP, VK_UP, false},        {KEY_DOWN, VK_DOWN, false},      {KEY_LEFT, VK_LEFT, false},
    {KEY_RIGHT, VK_RIGHT, false},  {KEY_SR, VK_UP, true},           {KEY_SF, VK_DOWN, true},
    {KEY_SLEFT, VK_LEFT, true},    {KEY_SRIGHT, VK_RIGHT, true},    {KEY_HOME, VK_HOME, false},
    {KEY_END, VK_END, false},      {KEY_SHOME, VK_HOME, true},      {KEY_SEND, VK_END, true},
    {KEY_PPAGE, VK_PRIOR, false},  {KEY_NPAGE, VK_NEXT, false},     {KEY_BTAB, VK_TAB, true},
    {KEY_ENTER, VK_RETURN, false}, {KEY_BACKSPACE, VK_BACK, false}, {KEY_DC, VK_DELETE, false},
    {KEY_SDC, VK_DELETE, true},
};

}  // namespace

int CellCentreX(int col) {
    return col * kCellWidth + kCellWidth / 2;
}

int CellCentreY(int row) {
    return row * kCellHeight + kCellHeight / 2;
}

void KeyDecoder::Key(int vk, bool shift, bool ctrl, bool alt) {
    win::InputEvent ev;
    ev.type = win::EventType::Key;
    ev.vk = vk;
    ev.shift = shift;
    ev.ctrl = ctrl;
    ev.alt = alt;
    out_.push_back(ev);
}

void KeyDecoder::FlushEscape() {
    if (!escape_) return;
    escape_ = false;
    Key(VK_ESCAPE, false, false, false);
}

void KeyDecoder::Tick(long now) {
    if (escape_ && now - escapeAt_ >= kEscapeWaitMs) FlushEscape();
}

long KeyDecoder::WaitMs(long now) const {
    if (!escape_) return -1;
    long left = escapeAt_ + kEscapeWaitMs - now;
    return left > 0 ? left : 0;
}

// An Escape waits; a character that follows within the wait makes it
// Alt+that key, anything later finds it gone as a plain Escape.
void KeyDecoder::Char(wint_t ch, long now) {
    Tick(now);
    bool alt = escape_;
    escape_ = false;
    if (ch == 27) {
        if (alt) Key(VK_ESCAPE, false, false, false);
        escape_ = true;
        escapeAt_ = now;
        return;
    }
    if (ch == '\t') return Key(VK_TAB, false, false, alt);
    if (ch == '\r' || ch == '\n') return Key(VK_RETURN, false, false, alt);
    if (ch == 127 || ch == 8) return Key(VK_BACK, false, false, alt);
    if (ch == ' ' && alt) return Key(VK_SPACE, false, false, true);
    if (ch >= 1 && ch <= 26) return Key('A' + static_cast<int>(ch) - 1, false, true, alt);
    if (ch < 32) return;
    if (alt && ch < 128) {
        int c = static_cast<int>(ch);
        return Key(std::isalpha(c) ? std::toupper(c) : c, false, false, true);
    }
    win::InputEvent ev;
    ev.type = win::EventType::Char;
    win::AppendUtf8(ev.bytes, static_cast<char32_t>(ch));
    out_.push_back(ev);
}

// Function keys with modifiers come as ncurses' higher F numbers: 13-24
// with Shift, 25-36 with Control, 49-60 with Alt. F6 in any form switches
// to the next top-level window (the layer's Ctrl+F6), since a terminal has
// no window manager to do it.
void KeyDecoder::Code(int code, long now) {
    Tick(now);
    bool alt = escape_;
    escape_ = false;
    if (code == KEY_RESIZE) {
        if (alt) Key(VK_ESCAPE, false, false, false);
        win::InputEvent ev;
        ev.type = win::EventType::Resize;
        out_.push_back(ev);
        return;
    }
    for (const CodeKey &k : kCodes)
        if (k.code == code) return Key(k.vk, k.shift, false, alt);
    if (code >= KEY_F(1) && code <= KEY_F(60)) {
        int n = code - KEY_F(0) - 1;
        int group = n / 12;
        int f = n % 12;
        bool shift = group == 1 || group == 3;
        bool ctrl = group == 2 || group == 3;
        alt = alt || group == 4;
        if (f == 5) return Key(VK_F6, false, true, false);
        return Key(VK_F1 + f, shift, ctrl, alt);
    }
}

void KeyDecoder::Mouse(int col, int row, mmask_t state, long now) {
    Tick(now);
    FlushEscape();
    win::InputEvent ev;
    ev.x = CellCentreX(col);
    ev.y = CellCentreY(row);
    ev.shift = (state & BUTTON_SHIFT) != 0;
    ev.ctrl = (state & BUTTON_CTRL) != 0;
    ev.alt = (state & BUTTON_ALT) != 0;
    if (state & (BUTTON4_PRESSED | BUTTON5_PRESSED)) {
        ev.type = win::EventType::Wheel;
        ev.wheel = state & BUTTON4_PRESSED ? 1 : -1;
    } else if (state & BUTTON1_PRESSED) {
        ev.type = win::EventType::MouseDown;
        bool again = now - lastPress_ < kDoubleClickMs && col == lastCol_ && row == lastRow_;
        ev.clicks = again ? 2 : 1;
        lastPress_ = again ? -1000000 : now;
        lastCol_ = col;
        lastRow_ = row;
    } else if (state & BUTTON1_RELEASED) {
        ev.type = win::EventType::MouseUp;
    } else if (state & REPORT_MOUSE_POSITION) {
        ev.type = win::EventType::MouseMove;
    } else {
        return;
    }
    out_.push_back(ev);
}

bool KeyDecoder::Next(win::InputEvent &ev) {
    if (out_.empty()) return false;
    ev = out_.front();
    out_.pop_front();
    return true;
}

}  // namespace front
