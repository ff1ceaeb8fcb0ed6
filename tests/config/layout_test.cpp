// The window layout: the defaults for the screen and the reading of the
// saved layout sections.
#include <array>
#include <string>

#include "config/config.h"
#include "fixture.h"

namespace {

using Rect = std::array<int, 4>;

struct Layout {
    // The first two numbers are left and top; the last two are a width and a height, although the
    // globals they come from end in _right and _bottom. A saved line "Main 30 40 530 440" thus
    // becomes {30, 40, 500, 400}.
    Rect mn, lb, rd, re, sd, se, st, sc, ss;
};

// The initializer is positional: its rows must stay in the member order of Layout, or a rectangle
// is compared with another window's.
Layout Current() {
    return {{MN_left, MN_top, MN_right, MN_bottom}, {LB_left, LB_top, LB_right, LB_bottom},
            {RD_left, RD_top, RD_right, RD_bottom}, {RE_left, RE_top, RE_right, RE_bottom},
            {SD_left, SD_top, SD_right, SD_bottom}, {SE_left, SE_top, SE_right, SE_bottom},
            {ST_left, ST_top, ST_right, ST_bottom}, {SC_left, SC_top, SC_right, SC_bottom},
            {SS_left, SS_top, SS_right, SS_bottom}};
}

// Uses EXPECT rather than ASSERT, so one run reports each rectangle that differs, by its
// two-letter name.
void ExpectLayout(const Layout &want) {
    Layout got = Current();
    EXPECT_EQ(got.mn, want.mn) << "MN";
    EXPECT_EQ(got.lb, want.lb) << "LB";
    EXPECT_EQ(got.rd, want.rd) << "RD";
    EXPECT_EQ(got.re, want.re) << "RE";
    EXPECT_EQ(got.sd, want.sd) << "SD";
    EXPECT_EQ(got.se, want.se) << "SE";
    EXPECT_EQ(got.st, want.st) << "ST";
    EXPECT_EQ(got.sc, want.sc) << "SC";
    EXPECT_EQ(got.ss, want.ss) << "SS";
}

const Layout k640 = {{0, 0, 640, 480},   {0, -3, 634, 446},  {0, 137, 640, 340},
                     {-3, 26, 640, 293}, {0, 32, 640, 400},  {5, 103, 632, 276},
                     {115, 7, 514, 24},  {115, 71, 514, 24}, {155, 39, 474, 24}};

// Exactly three lines, because the layout reader skips that many before it looks for sections.
const std::string kHead = "MAILFILE: mbox OUTPATH: out\nFOLDER PATH: /u/f\nSORT: 0\n";

class Layout_ : public cfgtest::InTempDir {
protected:
    void SetUp() override {
        InTempDir::SetUp();
        WinOffset = 21;
    }
    // A setup file of the given layout lines after the first three.
    void WriteSetup(const std::string &layout) { Write(kSetupFile, Crlf(kHead + layout)); }
};

// The defaults on terminals of 80 x 24, 100 x 32, 120 x 40 and 60 x 15 cells
// and on desktops: the main window fills the screen and the list its client
// area above the status line; the reader leaves five lines of the list above it, or stands beside
// it on a wide screen; the compose body has room to write in; nothing lies
// off the screen or outside its window.
TEST_F(Layout_, DefaultsFollowTheScreen) {
    const int sizes[][2] = {{640, 384}, {800, 512},  {960, 640},   {480, 240},
                            {640, 480}, {1024, 768}, {1920, 1080}, {1600, 1200}};
    for (const auto &size : sizes) {
        const int W = size[0], H = size[1];
        SCOPED_TRACE(std::to_string(W) + "x" + std::to_string(H));
        screen.Resize(W, H);
        StatusHgt = 22;
        OrigConfig();
        StatusHgt = 0;
        EXPECT_EQ(ScrWth, W);
        EXPECT_EQ(ScrHgt, H);
        Layout got = Current();
        EXPECT_EQ(got.mn, (Rect{0, 0, W, H}));
        // The list leaves the status line free below it, but for its
        // bottom frame, which goes under it.
        EXPECT_EQ(got.lb, (Rect{0, -3, W - 6, H - 34 - 22}));
        for (const Rect &r : {got.mn, got.rd, got.sd}) {
            EXPECT_GE(r[0], 0);
            EXPECT_GE(r[1], 0);
            EXPECT_LE(r[0] + r[2], W);
            EXPECT_LE(r[1] + r[3], H);
        }
        // Controls stay in their window's client area, or reach at most
        // under its 3-pixel frame.
        auto inside = [](const Rect &c, const Rect &win) {
            const int cw = win[2] - 6, ch = win[3] - 24;
            return c[0] >= -3 && c[1] >= -3 && c[0] + c[2] <= cw + 3 && c[1] + c[3] <= ch + 3;
        };
        EXPECT_TRUE(inside(got.re, got.rd));
        for (const Rect &c : {got.se, got.st, got.sc, got.ss}) EXPECT_TRUE(inside(c, got.sd));
        // The reader ends above the status line. Its top lies 7 pixels
        // above a row of cells, so that its caption shares its frame's row.
        EXPECT_LE(got.rd[1] + got.rd[3], H - 3 - StatusHgt);
        EXPECT_EQ(got.rd[1] % 16, 9);
        if (W >= 1200) {
            // Beside the list, below its caption, which ends 55 pixels down.
            EXPECT_EQ(got.rd[0], W / 2);
            EXPECT_GE(got.rd[1], 55);
            EXPECT_LT(got.rd[1], 55 + 16);
        } else if (H >= 384) {
            // Over the list, whose lines then begin 37 pixels down (its
            // caption under the menu bar): five whole ones stay above.
            EXPECT_GE(got.rd[1], 37 + 5 * 16);
            EXPECT_EQ(got.rd[2], W);
        }
        // The body's lines, less its frame: ten at 80 x 24 and up, three
        // at 60 x 15.
        EXPECT_GE((got.se[3] - 6) / 16, H >= 384 ? 10 : 3);
        EXPECT_GE(got.se[2], 30 * 8);
    }
    // 640 x 480 exactly.
    screen.Resize(640, 480);
    OrigConfig();
    ExpectLayout(k640);
}

// The status line at the bottom of the main window is left free by the
// list, whatever its height.
TEST_F(Layout_, TheListStopsAtTheStatusLine) {
    StatusHgt = 16;
    OrigConfig();
    StatusHgt = 0;
    EXPECT_EQ(LB_bottom, 446 - 16);
}

TEST_F(Layout_, NoSavedLayoutKeepsTheDefaults) {
    // No setup file at all, then the first-run file of placeholders only.
    MN_left = 99;
    GetWinConfigs();
    ExpectLayout(k640);

    std::string placeholders;
    for (int i = 0; i < 12; ++i) placeholders += "^X\n";
    WriteSetup(placeholders);
    MN_left = 99;
    GetWinConfigs();
    ExpectLayout(k640);
}

// The sections as a program would save them, read back with the frame
// corrections: controls relative to their window's client area.
TEST_F(Layout_, SavedSectionsAreReadBackWithTheCorrections) {
    WriteSetup(
        "^Main:\nMain 30 40 530 440\nList 40 100 340 300\n"
        "^Send:\nMain 100 50 500 400\nEdit 110 190 490 380\nTo 219 88 409 118\n"
        "CC 219 158 409 188\nSubject 259 123 409 153\n"
        "^Read:\nMain 10 200 610 450\nEdit 12 230 602 430\n");
    GetWinConfigs();
    ExpectLayout({{30, 40, 500, 400},
                  {7, 23, 300, 200},  // 40 - 33, 100 - (40 + 2 * 21 - 5)
                  {10, 200, 600, 250},
                  {-1, 9, 590, 200},  // 12 - 13, 230 - 221
                  {100, 50, 400, 350},
                  {7, 119, 380, 190},
                  {116, 17, 190, 30},  // 219 - 100 - 3, 88 - 50 - 21
                  {116, 87, 190, 30},
                  {156, 52, 150, 30}});
}

TEST_F(Layout_, SectionsInAnyOrderAmongPlaceholdersWithEitherLineEnd) {
    const std::string body =
        "^X\n^Read:\nMain 10 200 610 450\nEdit 12 230 602 430\n^X\n^X\n"
        "^Main:\nMain 30 40 530 440\nList 40 100 340 300\n^X\n";
    for (bool crlf : {true, false}) {
        SCOPED_TRACE(crlf ? "CR LF" : "LF");
        Write(kSetupFile, crlf ? Crlf(kHead + body) : kHead + body);
        GetWinConfigs();
        // The body has no Send section, so the five compose rectangles must stay at their
        // defaults.
        Layout want = k640;
        want.mn = {30, 40, 500, 400};
        want.lb = {7, 23, 300, 200};
        want.rd = {10, 200, 600, 250};
        want.re = {-1, 9, 590, 200};
        ExpectLayout(want);
    }
}

TEST_F(Layout_, ASectionTwiceIsTakenFromItsLastOccurrence) {
    WriteSetup(
        "^Read:\nMain 10 200 610 450\nEdit 12 230 602 430\n"
        "^Read:\nMain 20 100 420 400\nEdit 25 130 415 390\n");
    GetWinConfigs();
    Layout want = k640;
    want.rd = {20, 100, 400, 300};
    want.re = {2, 9, 390, 260};
    ExpectLayout(want);
}

// A layout saved on a larger screen opens wholly on this one: each window
// moved onto it and shrunk as it must, each control into its window; a
// window saved with no size gets its least one. The file is not changed.
TEST_F(Layout_, SavedWindowsComeWhollyOntoTheScreen) {
    struct Case {
        const char *name;
        std::string layout;
        Rect mn, lb, rd, sd, se;
    };
    const Rect mn = k640.mn, lb = k640.lb, rd = k640.rd, sd = k640.sd, se = k640.se;
    const Case cases[] = {
        {"negative",
         "^Main:\nMain -10 -5 630 470\nList -12 30 288 230\n",
         {0, 0, 640, 475},
         {-3, -2, 300, 200},
         rd,
         sd,
         se},
        {"far away",
         "^Main:\nMain 2000 2000 2400 2400\nList 2003 2037 2303 2237\n",
         {240, 80, 400, 400},
         {0, 0, 300, 200},
         rd,
         sd,
         se},
        {"reader below the screen",
         "^Read:\nMain 10 2540 1210 3040\nEdit 12 2570 1202 3020\n",
         mn,
         lb,
         {0, 0, 640, 480},
         sd,
         se},
        {"no size",
         "^Send:\nMain 100 50 100 50\nEdit 110 190 110 190\nTo 219 88 409 118\n"
         "CC 219 158 409 188\nSubject 259 123 409 153\n",
         mn,
         lb,
         rd,
         {100, 50, 320, 224},
         {7, 119, 24, 16}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WriteSetup(c.layout);
        const std::string before = Read(kSetupFile);
        GetWinConfigs();
        Layout got = Current();
        EXPECT_EQ(got.mn, c.mn);
        EXPECT_EQ(got.lb, c.lb);
        EXPECT_EQ(got.rd, c.rd);
        EXPECT_EQ(got.sd, c.sd);
        EXPECT_EQ(got.se, c.se);
        EXPECT_EQ(Read(kSetupFile), before);
    }
}

TEST_F(Layout_, WhatALineDoesNotGiveKeepsItsDefault) {
    struct Case {
        const char *name;
        std::string layout;
        Layout want;
    };
    // A default control larger than its saved window is cut to it.
    Layout listBad = k640;
    listBad.mn = {30, 40, 500, 400};
    listBad.lb = {0, -3, 497, 366};
    Layout cut = k640;
    cut.sd = {100, 50, 400, 350};
    cut.se = {7, 119, 380, 190};
    cut.st = {115, 7, 282, 24};
    cut.sc = {115, 71, 282, 24};
    cut.ss = {155, 39, 242, 24};
    Layout readOnly = k640;
    readOnly.rd = {10, 200, 600, 250};
    readOnly.re = {-1, 9, 590, 200};
    const Case cases[] = {
        // A control line without four numbers: only that control stays.
        {"three numbers", "^Main:\nMain 30 40 530 440\nList 40 100 340\n", listBad},
        {"words", "^Main:\nMain 30 40 530 440\nList a b c d\n", listBad},
        {"over 16 bits", "^Main:\nMain 30 40 530 440\nList 40 100 340 40000\n", listBad},
        {"empty line", "^Main:\nMain 30 40 530 440\n\n", listBad},
        // Without its window's line a control cannot be placed.
        {"window line bad", "^Main:\nMain 30 40 x 440\nList 40 100 340 300\n", k640},
        // Cut short by the end of the file, also with no line end at all.
        {"send cut", "^Send:\nMain 100 50 500 400\nEdit 110 190 490 380\n", cut},
        {"header only", "^Read:\nMain 10 200 610 450\nEdit 12 230 602 430\n^Main:", readOnly},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WriteSetup(c.layout);
        GetWinConfigs();
        ExpectLayout(c.want);
    }
}

TEST_F(Layout_, SectionsAreFoundByTheirHeadersAlone) {
    Layout mainAt = k640;
    mainAt.mn = {30, 40, 500, 400};
    mainAt.lb = {7, 23, 300, 200};
    struct Case {
        const char *name;
        std::string file;
        Layout want;
    };
    const Case cases[] = {
        {"cut before its layout", "MAILFILE: m OUTPATH: o\n", k640},
        // A file that lacks a line before its layout still has its section.
        {"a line missing", "x\ny\n^Main:\nMain 30 40 530 440\nList 40 100 340 300\n", mainAt},
        // A line whose second character is M is no header; nor is a first
        // line longer than one read would take.
        {"stray line", kHead + "xMain 1 2 3 4\nList 5 6 7 8\n", k640},
        {"long first line",
         "MAILFILE: m OUTPATH: " + std::string(200, 'o') +
             "\nFOLDER PATH: f\nSORT: 0\n^Main:\nMain 30 40 530 440\nList 40 100 340 300\n",
         mainAt},
        // A section cut short by the next header ends there; the window it
        // gives is then made large enough for its fields, which are cut to it.
        {"cut by a header",
         kHead + "^Send:\nMain 1 2 3 4\n^Main:\nMain 30 40 530 440\nList 40 100 340 300\n",
         [] {
             Layout l = k640;
             l.mn = {30, 40, 500, 400};
             l.lb = {7, 23, 300, 200};
             l.sd = {1, 2, 320, 224};
             l.se = {5, 103, 312, 100};
             l.st = {115, 7, 202, 24};
             l.sc = {115, 71, 202, 24};
             l.ss = {155, 39, 162, 24};
             return l;
         }()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Write(kSetupFile, Crlf(c.file));
        GetWinConfigs();
        ExpectLayout(c.want);
    }
}

}  // namespace
