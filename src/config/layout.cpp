// The window layout: the nine rectangles the program's windows and controls
// are created and moved at, their defaults for the screen, and the reading
// of the layout sections saved in the setup file.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "config/config.h"
#include "config/sizes.h"

int16_t ScrWth = 0, ScrHgt = 0, WinOffset = 0;
int16_t MN_left = 0, MN_top = 0, MN_right = 0, MN_bottom = 0;
int16_t LB_left = 0, LB_top = 0, LB_right = 0, LB_bottom = 0;
int16_t RD_left = 0, RD_top = 0, RD_right = 0, RD_bottom = 0;
int16_t RE_left = 0, RE_top = 0, RE_right = 0, RE_bottom = 0;
int16_t SD_left = 0, SD_top = 0, SD_right = 0, SD_bottom = 0;
int16_t SE_left = 0, SE_top = 0, SE_right = 0, SE_bottom = 0;
int16_t ST_left = 0, ST_top = 0, ST_right = 0, ST_bottom = 0;
int16_t SC_left = 0, SC_top = 0, SC_right = 0, SC_bottom = 0;
int16_t SS_left = 0, SS_top = 0, SS_right = 0, SS_bottom = 0;

namespace {

// Stores a computed value into a 16-bit layout variable, held to its range
// so that an extreme saved rectangle cannot wrap around.
int16_t Clamp16(long v) {
    if (v < INT16_MIN) return INT16_MIN;
    if (v > INT16_MAX) return INT16_MAX;
    return static_cast<int16_t>(v);
}

void Set(int16_t &l, int16_t &t, int16_t &r, int16_t &b, long left, long top, long width,
         long height) {
    l = Clamp16(left);
    t = Clamp16(top);
    r = Clamp16(width);
    b = Clamp16(height);
}

// One rectangle line as saved: a word, then left, top, right and bottom in
// screen pixels.
struct Saved {
    bool ok = false;
    long left = 0, top = 0, right = 0, bottom = 0;
};

// Takes a line apart as "%s %d %d %d %d" would, but only accepts it when
// all four numbers are there and fit 16 bits.
Saved ParseRect(const char *line) {
    Saved s;
    const char *p = line;
    while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
    if (!*p) return s;
    while (*p && !std::isspace(static_cast<unsigned char>(*p))) ++p;
    long v[4];
    for (long &n : v) {
        char *end = nullptr;
        errno = 0;
        n = std::strtol(p, &end, 10);
        if (end == p || errno == ERANGE || n < INT16_MIN || n > INT16_MAX) return s;
        p = end;
    }
    s.ok = true;
    s.left = v[0];
    s.top = v[1];
    s.right = v[2];
    s.bottom = v[3];
    return s;
}

// The layout variables of one window or control.
struct Target {
    int16_t *l, *t, *r, *b;
};

// Reads a section of a window and its controls and turns it into the
// layout: the window keeps its screen position and gets its size; each
// control is placed relative to the window's client area, found from the
// window's saved corner and the corrections for its frame. Whatever a line
// does not give keeps its default; without the window's own line its
// controls cannot be placed and keep theirs as well.
void ReadSection(const std::vector<std::string> &lines, const Target &win, const Target *controls,
                 int count, int dx, int dy) {
    Saved w = lines.empty() ? Saved{} : ParseRect(lines[0].c_str());
    if (w.ok)
        Set(*win.l, *win.t, *win.r, *win.b, w.left, w.top, w.right - w.left, w.bottom - w.top);
    for (int i = 0; i < count; ++i) {
        const auto at = static_cast<std::size_t>(i) + 1;
        Saved c = at < lines.size() ? ParseRect(lines[at].c_str()) : Saved{};
        if (!w.ok || !c.ok) continue;
        const Target &k = controls[i];
        Set(*k.l, *k.t, *k.r, *k.b, c.left - (w.left + dx), c.top - (w.top + dy), c.right - c.left,
            c.bottom - c.top);
    }
}

}  // namespace

namespace {

constexpr int kKeptListLines = 5;  // list lines the reader leaves in view at least
constexpr int kWideScreen = 1200;  // from this width on the reader opens beside the list

// The frame, caption and menu bar around a client area of the given style.
RECT Around(DWORD style, BOOL menu) {
    RECT r{0, 0, 0, 0};
    AdjustWindowRect(&r, style, menu);
    return r;
}

// The reader's text begins right below its buttons (1 pixel down, 25 high).
constexpr int kReaderTextTop = 26;

// A reader whose top lies 7 pixels above a row of character cells shows,
// on a screen of cells, its caption on its frame's top row, its buttons on
// the next row and, below its text's frame, its text from the row after:
// three rows above the text instead of four. These give such a top: the one
// whose frame falls on the row that y falls on, and the first at or below y.
int ReaderTopOnRow(int y) {
    return (y + 7) / kCharRows * kCharRows - 7;
}
int ReaderTopAtOrBelow(int y) {
    const int t = ReaderTopOnRow(y);
    return t < y ? t + kCharRows : t;
}

}  // namespace

int16_t StatusHgt = 0;
HMENU MainMenu = 0;

int MainBarExtra(int clientWidth) {
    if (!MainMenu) return 0;
    RECT with{0, 0, 0, 0}, without{0, 0, 0, 0};
    AdjustWindowRect(&with, WS_OVERLAPPEDWINDOW, TRUE);
    AdjustWindowRect(&without, WS_OVERLAPPEDWINDOW, FALSE);
    return std::max(MenuBarHeight(MainMenu, clientWidth) - (without.top - with.top), 0);
}

int DefaultListHeight(int clientHeight) {
    return std::max(clientHeight - StatusHgt, 2 * kCharRows);
}

DefaultRects DefaultLayout(int W, int H) {
    DefaultRects d{};
    const RECT mainAround = Around(WS_OVERLAPPEDWINDOW, TRUE);
    const RECT popAround = Around(WS_POPUP | WS_CAPTION | WS_THICKFRAME, FALSE);
    const RECT listAround = Around(WS_CHILD | WS_CAPTION | WS_THICKFRAME, FALSE);
    const int mainClientW = std::max(W - (mainAround.right - mainAround.left), 0);
    const int barExtra = MainBarExtra(mainClientW);
    const int mainClientH = std::max(H - (mainAround.bottom - mainAround.top) - barExtra, 0);
    const int mainClientTop = -mainAround.top + barExtra;
    const int popW = popAround.right - popAround.left, popH = popAround.bottom - popAround.top;

    d.mn = {0, 0, W, H};
    // The list's top frame goes under the menu bar and its bottom frame
    // under the status line, so that on a screen of character cells its
    // caption takes one row and its lines reach the status line's row.
    const int under = 3;
    d.lb = {0, -under, mainClientW, DefaultListHeight(mainClientH) + 2 * under};

    // The reader: beside the list on a wide screen, below the list's
    // caption, else over the lower part of the main window below the first
    // lines of the list, which then keeps the selection in view (on a small
    // screen it keeps eight rows, the least a window keeps). It ends above
    // the status line, which stays in view.
    const int listTextTop = mainClientTop + d.lb.y - listAround.top;
    const int listLines = std::max((d.lb.h - (listAround.bottom - listAround.top)) / kCharRows, 0);
    const int rdBottom = mainClientTop + mainClientH - StatusHgt;
    if (W >= kWideScreen) {
        const int top = ReaderTopAtOrBelow(listTextTop);
        d.rd = {W / 2, top, W - W / 2, std::max(rdBottom - top, 0)};
    } else {
        const int keep = std::max(kKeptListLines, listLines / 4);
        const int top = std::max(
            ReaderTopOnRow(std::min(listTextTop + keep * kCharRows, rdBottom - 8 * kCharRows)),
            ReaderTopAtOrBelow(0));
        d.rd = {0, top, W, std::max(rdBottom - top, 0)};
    }
    // Its text runs to the window's frame on the sides and at the bottom,
    // right below the buttons' row.
    const int rdClientW = std::max(d.rd.w - popW, 0), rdClientH = std::max(d.rd.h - popH, 0);
    d.re = {-3, kReaderTextTop, rdClientW + 6, std::max(rdClientH - kReaderTextTop + 3, kCharRows)};

    // The compose window: two thirds of a large screen, all of a small one.
    // Its top keeps to a row of character cells, and its one-line fields
    // are two rows apart and a little less than two rows high, each
    // beside its label, so that on a screen of character cells each field,
    // its text and its label take one row.
    const int sdW = std::min(W, std::max(W * 2 / 3, 640));
    const int sdH = std::min(H, std::max(H * 2 / 3, 400));
    d.sd = {(W - sdW) / 2, (H - sdH) / 2 / kCharRows * kCharRows, sdW, sdH};
    const int sdClientW = std::max(sdW - popW, 0), sdClientH = std::max(sdH - popH, 0);
    const int fieldH = 3 * kCharRows / 2, fieldTop = 7, bodyTop = fieldTop + 6 * kCharRows;
    d.st = {115, fieldTop, std::max(sdClientW - 115 - 5, 3 * kCharCols), fieldH};
    d.ss = {155, fieldTop + 2 * kCharRows, std::max(sdClientW - 155 - 5, 3 * kCharCols), fieldH};
    d.sc = {115, fieldTop + 4 * kCharRows, std::max(sdClientW - 115 - 5, 3 * kCharCols), fieldH};
    d.se = {5, bodyTop, std::max(sdClientW - 5 + 3, 3 * kCharCols),
            std::max(sdClientH - bodyTop + 3, 3 * kCharRows)};
    return d;
}

void OrigConfig() {
    const int W = GetSystemMetrics(SM_CXSCREEN);
    const int H = GetSystemMetrics(SM_CYSCREEN);
    ScrWth = Clamp16(W);
    ScrHgt = Clamp16(H);
    const DefaultRects d = DefaultLayout(W, H);
    Set(MN_left, MN_top, MN_right, MN_bottom, d.mn.x, d.mn.y, d.mn.w, d.mn.h);
    Set(LB_left, LB_top, LB_right, LB_bottom, d.lb.x, d.lb.y, d.lb.w, d.lb.h);
    Set(RD_left, RD_top, RD_right, RD_bottom, d.rd.x, d.rd.y, d.rd.w, d.rd.h);
    Set(RE_left, RE_top, RE_right, RE_bottom, d.re.x, d.re.y, d.re.w, d.re.h);
    Set(SD_left, SD_top, SD_right, SD_bottom, d.sd.x, d.sd.y, d.sd.w, d.sd.h);
    Set(SE_left, SE_top, SE_right, SE_bottom, d.se.x, d.se.y, d.se.w, d.se.h);
    Set(ST_left, ST_top, ST_right, ST_bottom, d.st.x, d.st.y, d.st.w, d.st.h);
    Set(SC_left, SC_top, SC_right, SC_bottom, d.sc.x, d.sc.y, d.sc.w, d.sc.h);
    Set(SS_left, SS_top, SS_right, SS_bottom, d.ss.x, d.ss.y, d.ss.w, d.ss.h);
}

const char *const kLayoutHeaders[kLayoutSections] = {"^Main:", "^Send:", "^Read:"};
const int kLayoutRects[kLayoutSections] = {2, 5, 2};

bool ReadLayoutFile(LayoutFile *file) {
    std::vector<std::string> lines;
    if (!ReadSetupLines(&lines)) return false;
    *file = LayoutFile{};
    auto headerOf = [](const std::string &line) {
        std::size_t end = line.find_last_not_of(" \t");
        std::string_view text(line.data(), end == std::string::npos ? 0 : end + 1);
        for (int k = 0; k < kLayoutSections; ++k)
            if (text == kLayoutHeaders[k]) return k;
        return -1;
    };
    std::size_t i = 0;
    while (i < lines.size() && file->head.size() < 3 && !lines[i].starts_with("^"))
        file->head.push_back(lines[i++]);
    while (i < lines.size()) {
        int k = headerOf(lines[i++]);
        if (k < 0) continue;
        std::vector<std::string> rects;
        while (i < lines.size() && static_cast<int>(rects.size()) < kLayoutRects[k] &&
               headerOf(lines[i]) < 0)
            rects.push_back(lines[i++]);
        file->found[k] = true;
        file->rects[k] = std::move(rects);
    }
    return true;
}

void GetWinConfigs() {
    OrigConfig();
    LayoutFile file;
    if (!ReadLayoutFile(&file)) return;

    static const Target mainWin{&MN_left, &MN_top, &MN_right, &MN_bottom};
    static const Target mainCtl[] = {{&LB_left, &LB_top, &LB_right, &LB_bottom}};
    static const Target readWin{&RD_left, &RD_top, &RD_right, &RD_bottom};
    static const Target readCtl[] = {{&RE_left, &RE_top, &RE_right, &RE_bottom}};
    static const Target sendWin{&SD_left, &SD_top, &SD_right, &SD_bottom};
    static const Target sendCtl[] = {{&SE_left, &SE_top, &SE_right, &SE_bottom},
                                     {&ST_left, &ST_top, &ST_right, &ST_bottom},
                                     {&SC_left, &SC_top, &SC_right, &SC_bottom},
                                     {&SS_left, &SS_top, &SS_right, &SS_bottom}};

    // A control's place is taken relative to its window's client area: the
    // window's saved corner less its frame (3 pixels for every window) and
    // caption, as the windows are created.
    // A main window so narrow that its menu bar wraps has its client area
    // lower by the bar's further rows.
    if (file.found[kMainSection]) {
        const auto &rects = file.rects[kMainSection];
        const Saved w = rects.empty() ? Saved{} : ParseRect(rects[0].c_str());
        const RECT around = Around(WS_OVERLAPPEDWINDOW, TRUE);
        const int extra =
            w.ok ? MainBarExtra(static_cast<int>(w.right - w.left) - (around.right - around.left))
                 : 0;
        ReadSection(rects, mainWin, mainCtl, 1, 3, 2 * WinOffset - 5 + extra);
    }
    if (file.found[kSendSection])
        ReadSection(file.rects[kSendSection], sendWin, sendCtl, 4, 3, WinOffset);
    if (file.found[kReadSection])
        ReadSection(file.rects[kReadSection], readWin, readCtl, 1, 3, WinOffset);
    KeepLayoutOnScreen();
}
