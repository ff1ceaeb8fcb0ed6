// The window layout: the defaults for the screen and the reading of the
// saved layout sections.
#include <array>
#include <string>

#include "config/config.h"
#include "fixture.h"

namespace {

using Rect = std::array<int, 4>;

struct Layout {
    Rect mn, lb, rd, re, sd, se, st, sc, ss;
};

Layout Current() {
    return {{MN_left, MN_top, MN_right, MN_bottom}, {LB_left, LB_top, LB_right, LB_bottom},
            {RD_left, RD_top, RD_right, RD_bottom}, {RE_left, RE_top, RE_right, RE_bottom},
            {SD_left, SD_top, SD_right, SD_bottom}, {SE_left, SE_top, SE_right, SE_bottom},
            {ST_left, ST_top, ST_right, ST_bottom}, {SC_left, SC_top, SC_right, SC_bottom},
            {SS_left, SS_top, SS_right, SS_bottom}};
}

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

const Layout k640 = {{0, 0, 640, 480},   {0, 0, 624, 190},    {2, 240, 480, 240},
                     {-3, 27, 470, 170}, {213, 36, 426, 240}, {5, 115, 406, 95},
                     {115, 10, 190, 30}, {115, 80, 190, 30},  {155, 45, 150, 30}};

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

TEST_F(Layout_, DefaultsFollowTheScreen) {
    struct Case {
        int w, h;
        Layout want;
    };
    const Case cases[] = {
        {640, 480, k640},
        {800,
         600,
         {{0, 0, 800, 600},
          {0, 0, 784, 250},
          {2, 300, 600, 300},
          {-3, 27, 590, 230},
          {266, 46, 533, 300},
          {5, 115, 513, 155},
          {115, 10, 270, 30},
          {115, 80, 270, 30},
          {155, 45, 230, 30}}},
        // Odd sizes: every division and fraction truncates.
        {1023,
         767,
         {{0, 0, 1023, 767},
          {0, 0, 1007, 333},
          {2, 383, 767, 383},
          {-3, 27, 757, 313},
          {341, 59, 682, 383},
          {5, 115, 662, 238},
          {115, 10, 381, 30},
          {115, 80, 381, 30},
          {155, 45, 341, 30}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        screen.Resize(c.w, c.h);
        OrigConfig();
        EXPECT_EQ(ScrWth, c.w);
        EXPECT_EQ(ScrHgt, c.h);
        ExpectLayout(c.want);
    }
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
                  {6, 119, 380, 190},
                  {115, 17, 190, 30},  // 219 - 100 - 4, 88 - 50 - 21
                  {115, 87, 190, 30},
                  {155, 52, 150, 30}});
}

TEST_F(Layout_, SectionsInAnyOrderAmongPlaceholdersWithEitherLineEnd) {
    const std::string body =
        "^X\n^Read:\nMain 10 200 610 450\nEdit 12 230 602 430\n^X\n^X\n"
        "^Main:\nMain 30 40 530 440\nList 40 100 340 300\n^X\n";
    for (bool crlf : {true, false}) {
        SCOPED_TRACE(crlf ? "CR LF" : "LF");
        Write(kSetupFile, crlf ? Crlf(kHead + body) : kHead + body);
        GetWinConfigs();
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

TEST_F(Layout_, NegativeCoordinatesKeepTheirSigns) {
    WriteSetup("^Main:\nMain -10 -5 630 470\nList -12 30 288 230\n");
    GetWinConfigs();
    Layout want = k640;
    want.mn = {-10, -5, 640, 475};
    want.lb = {-5, -2, 300, 200};  // -12 - (-10 + 3), 30 - (-5 + 37)
    ExpectLayout(want);
}

TEST_F(Layout_, WhatALineDoesNotGiveKeepsItsDefault) {
    struct Case {
        const char *name;
        std::string layout;
        Layout want;
    };
    Layout listBad = k640;
    listBad.mn = {30, 40, 500, 400};
    Layout cut = k640;
    cut.sd = {100, 50, 400, 350};
    cut.se = {6, 119, 380, 190};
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

TEST_F(Layout_, OnlyTheFirstThreeLinesAreSkipped) {
    // A file cut before its layout, and one whose third line is a section
    // header: neither is taken as layout.
    Write(kSetupFile, Crlf("MAILFILE: m OUTPATH: o\n"));
    GetWinConfigs();
    ExpectLayout(k640);
    Write(kSetupFile, Crlf("x\ny\n^Main:\nMain 30 40 530 440\nList 40 100 340 300\n"));
    GetWinConfigs();
    ExpectLayout(k640);
}

}  // namespace
