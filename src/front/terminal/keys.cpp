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
    if (!report_.empty() && now - reportAt_ >= kReportWaitMs) FlushReport();
}

long KeyDecoder::WaitMs(long now) const {
    long at = !report_.empty() ? reportAt_ + kReportWaitMs
              : escape_        ? escapeAt_ + kEscapeWaitMs
                               : -1;
    if (at < 0) return -1;
    return at > now ? at - now : 0;
}

void KeyDecoder::FlushReport() {
    if (report_.empty()) return;
    std::vector<wint_t> chars;
    chars.swap(report_);
    Plain(chars[0], true);
    for (size_t i = 1; i < chars.size(); ++i) Plain(chars[i], false);
}

bool KeyDecoder::ReportChar(wint_t ch, long now) {
    const size_t n = report_.size();
    bool more;
    if (n == 1) {
        more = ch == '<' || ch == 'M';
    } else if (report_[1] == '<') {
        // A bounded number of digits and separators, then M or m.
        more = ((ch >= '0' && ch <= '9') || ch == ';') && n < 24;
        if (ch == 'M' || ch == 'm') {
            report_.push_back(ch);
            ReportDone(now);
            return true;
        }
    } else {
        // The X10 form: the button and the cell as characters from 32 up.
        more = ch >= 32;
        if (more && n == 4) {
            report_.push_back(ch);
            ReportDone(now);
            return true;
        }
    }
    if (!more) {
        FlushReport();
        return false;
    }
    report_.push_back(ch);
    reportAt_ = now;
    return true;
}

// The button number of either form: 0 to 2 a button (3 a release in the
// X10 form), +4 Shift, +8 Alt, +16 Control, +32 a move, 64 and 65 the wheel.
void KeyDecoder::ReportDone(long now) {
    std::vector<wint_t> r;
    r.swap(report_);
    long b = -1, x = -1, y = -1;
    bool release = false;
    if (r[1] == '<') {
        long v[3] = {-1, -1, -1};
        int k = 0;
        for (size_t i = 2; i + 1 < r.size() && k < 3; ++i) {
            if (r[i] == ';') {
                ++k;
            } else {
                v[k] = (v[k] < 0 ? 0 : v[k] * 10) + static_cast<long>(r[i] - '0');
                if (v[k] > 100000) k = 3;
            }
        }
        if (k != 2 || v[0] < 0 || v[1] < 1 || v[2] < 1) return;
        b = v[0];
        x = v[1];
        y = v[2];
        release = r.back() == 'm';
    } else {
        b = static_cast<long>(r[2]) - 32;
        x = static_cast<long>(r[3]) - 32;
        y = static_cast<long>(r[4]) - 32;
        release = (b & 3) == 3;
        if (x < 1 || y < 1) return;
    }
    mmask_t state = 0;
    if (b & 4) state |= BUTTON_SHIFT;
    if (b & 8) state |= BUTTON_ALT;
    if (b & 16) state |= BUTTON_CTRL;
    if (b & 64) {
        if (!release) state |= (b & 1) ? BUTTON5_PRESSED : BUTTON4_PRESSED;
    } else if (b & 32) {
        state |= REPORT_MOUSE_POSITION;
    } else if (release) {
        state |= BUTTON1_RELEASED;
    } else if ((b & 3) == 0) {
        state |= BUTTON1_PRESSED;
    }
    Mouse(static_cast<int>(x - 1), static_cast<int>(y - 1), state, now);
}

// An Escape waits; a character that follows within the wait makes it
// Alt+that key, anything later finds it gone as a plain Escape. Escape and
// "[" begin what may be a mouse report that ncurses gave as characters,
// having waited for its rest no longer than an Escape waits: it is read
// here, waiting longer, and where it is not a report its characters go as
// the keys they are.
void KeyDecoder::Char(wint_t ch, long now) {
    Tick(now);
    if (!report_.empty() && ReportChar(ch, now)) return;
    bool alt = escape_;
    escape_ = false;
    if (ch == 27) {
        if (alt) Key(VK_ESCAPE, false, false, false);
        escape_ = true;
        escapeAt_ = now;
        return;
    }
    if (alt && ch == '[') {
        report_.push_back(ch);
        reportAt_ = now;
        return;
    }
    Plain(ch, alt);
}

void KeyDecoder::Plain(wint_t ch, bool alt) {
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
    FlushReport();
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
    FlushReport();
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
