// The Framebuffer surface drawn into directly: what a person would check on
// a screenshot, and the PNG it writes.
#include "framebuffer/framebuffer.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

using front::Framebuffer;
using win::Color;

constexpr uint32_t kNavy = 0x000080, kWhite = 0xFFFFFF, kBlack = 0x000000, kGrey = 0xC0C0C0,
                   kShadow = 0x808080;

const front::Font &Unifont() {
    std::string error;
    const front::Font *font = front::SystemFont(&error);
    if (!font) {
        ADD_FAILURE() << error;
        static front::Font empty;
        return empty;
    }
    return *font;
}

// The pixels of a cell as rows of '#' (ink) and '.' (anything else).
std::string Picture(const Framebuffer &fb, int x, int y, int w, int h, uint32_t ink) {
    std::string out;
    for (int row = 0; row < h; ++row) {
        for (int col = 0; col < w; ++col) out += fb.Pixel(x + col, y + row) == ink ? '#' : '.';
        out += '\n';
    }
    return out;
}

TEST(FramebufferText, LetterShowsItsUnifontPixels) {
    Framebuffer fb(32, 16, Unifont());
    fb.Text(8, 0, "A", Color::WindowText, Color::Window, RECT{0, 0, 32, 16});
    EXPECT_EQ(Picture(fb, 8, 0, 8, 16, kBlack),
              "........\n"
              "........\n"
              "........\n"
              "........\n"
              "...##...\n"
              "..#..#..\n"
              "..#..#..\n"
              ".#....#.\n"
              ".#....#.\n"
              ".######.\n"
              ".#....#.\n"
              ".#....#.\n"
              ".#....#.\n"
              ".#....#.\n"
              "........\n"
              "........\n");
    // The cell's background is the given colour; the rest is untouched.
    EXPECT_EQ(fb.Pixel(8, 0), kWhite);
    EXPECT_EQ(fb.Pixel(7, 0), front::ColorRgb(Color::Desktop));
    EXPECT_EQ(fb.Pixel(16, 0), front::ColorRgb(Color::Desktop));
}

TEST(FramebufferText, WideCharacterTakesTwoColumns) {
    Framebuffer fb(40, 16, Unifont());
    // U+4E2D, then a narrow letter that must start 16 pixels later.
    fb.Text(0, 0,
            "\xE4\xB8\xAD"
            "A",
            Color::WindowText, Color::Window, RECT{0, 0, 40, 16});
    std::string wide = Picture(fb, 0, 0, 16, 16, kBlack);
    // Its vertical stroke runs down the middle, from the top row to the bottom.
    for (int row = 0; row < 16; ++row) EXPECT_EQ(wide[row * 17 + 7], '#') << "row " << row;
    // The box of the character: its top edge spans columns 2 to 12.
    EXPECT_EQ(wide.substr(4 * 17, 16), "..###########...");
    EXPECT_EQ(Picture(fb, 16, 4, 8, 1, kBlack), "...##...\n");
}

TEST(FramebufferText, BytesThatAreNotUtf8ShowAsLatin1) {
    Framebuffer a(64, 16, Unifont()), b(64, 16, Unifont());
    // "\xC4" alone and "\xC4" before a non-continuation byte are Latin-1.
    a.Text(0, 0, "\xC4\xC4x", Color::WindowText, Color::Window, RECT{0, 0, 64, 16});
    b.Text(0, 0, "\xC3\x84\xC3\x84x", Color::WindowText, Color::Window, RECT{0, 0, 64, 16});
    EXPECT_EQ(Picture(a, 0, 0, 64, 16, kBlack), Picture(b, 0, 0, 64, 16, kBlack));
    EXPECT_EQ(a.TextWidth("\xC4\xC4x"), 24);
}

TEST(FramebufferText, CutToTheClipAndToPushedClips) {
    Framebuffer fb(64, 32, Unifont());
    uint32_t desk = front::ColorRgb(Color::Desktop);
    fb.PushClip(RECT{0, 0, 64, 8});
    fb.Text(0, 0, "AAAAAAAA", Color::WindowText, Color::Window, RECT{4, 0, 20, 32});
    fb.PopClip();
    EXPECT_EQ(fb.Pixel(3, 0), desk);
    EXPECT_EQ(fb.Pixel(4, 0), kWhite);
    EXPECT_EQ(fb.Pixel(19, 7), kWhite);
    EXPECT_EQ(fb.Pixel(20, 0), desk);
    EXPECT_EQ(fb.Pixel(4, 8), desk);
    // After PopClip the whole surface is open again.
    fb.Fill(RECT{0, 20, 64, 32}, Color::Highlight);
    EXPECT_EQ(fb.Pixel(63, 31), kNavy);
}

TEST(FramebufferEdges, BevelLightAndDarkSides) {
    struct Case {
        bool raised;
        uint32_t topLeft, bottomRight, innerBottomRight;
    } cases[] = {
        {true, kWhite, kShadow, kShadow},  // a push button: a two-pixel shadow
        {false, kShadow, kWhite, kGrey},   // pressed or sunken: one pixel each
    };
    for (const Case &c : cases) {
        Framebuffer fb(40, 30, Unifont());
        RECT r{5, 5, 35, 25};
        fb.Fill(r, Color::ButtonFace);
        fb.Bevel(r, c.raised);
        SCOPED_TRACE(c.raised ? "raised" : "sunken");
        EXPECT_EQ(fb.Pixel(20, 5), c.topLeft);
        EXPECT_EQ(fb.Pixel(5, 15), c.topLeft);
        EXPECT_EQ(fb.Pixel(20, 24), c.bottomRight);
        EXPECT_EQ(fb.Pixel(34, 15), c.bottomRight);
        EXPECT_EQ(fb.Pixel(20, 23), c.innerBottomRight);
        EXPECT_EQ(fb.Pixel(33, 15), c.innerBottomRight);
        EXPECT_EQ(fb.Pixel(20, 15), kGrey);
    }
}

// The caption bar: dark blue across the whole width between the boxes for
// the active window, grey for an inactive one, with the title centred.
TEST(FramebufferCaption, ColourAcrossTheWidthAndCentredTitle) {
    for (bool active : {true, false}) {
        SCOPED_TRACE(active ? "active" : "inactive");
        Framebuffer fb(300, 18, Unifont());
        fb.CaptionBar(RECT{0, 0, 300, 18}, "Penstand", active, true, true, true);
        uint32_t bar = active ? kNavy : kGrey, ink = active ? kWhite : kBlack;
        for (int x = 18; x < 300 - 36; ++x) {
            ASSERT_EQ(fb.Pixel(x, 0), bar) << "x " << x;
            ASSERT_EQ(fb.Pixel(x, 17), bar) << "x " << x;
        }
        int first = -1, last = -1;
        for (int x = 0; x < 300; ++x)
            for (int y = 1; y < 17; ++y)
                if (x > 18 && x < 300 - 36 && fb.Pixel(x, y) == ink) {
                    if (first < 0) first = x;
                    last = x;
                }
        ASSERT_GE(first, 0);
        // The title area runs from 18 to 264; "Penstand" is 64 pixels wide.
        int centre = (first + last + 1) / 2;
        EXPECT_NEAR(centre, (18 + 264) / 2, 4);
        // The system-menu box and the two boxes at the right are grey faces.
        EXPECT_EQ(fb.Pixel(1, 1), kGrey);
        EXPECT_EQ(fb.Pixel(299 - 20, 9), kGrey);
    }
}

TEST(FramebufferCaption, BoxesShowArrowsUpForMaximiseDownForMinimise) {
    Framebuffer fb(200, 18, Unifont());
    fb.CaptionBar(RECT{0, 0, 200, 18}, "", true, false, true, true);
    auto inkRows = [&](int left) {
        std::vector<int> widths;
        for (int y = 0; y < 18; ++y) {
            int n = 0;
            for (int x = left + 2; x < left + 16; ++x) n += fb.Pixel(x, y) == kBlack;
            if (n) widths.push_back(n);
        }
        return widths;
    };
    std::vector<int> up = inkRows(182), down = inkRows(164);
    ASSERT_FALSE(up.empty());
    ASSERT_FALSE(down.empty());
    EXPECT_LT(up.front(), up.back());
    EXPECT_GT(down.front(), down.back());
    // No system-menu box: the bar starts at the left edge.
    EXPECT_EQ(fb.Pixel(0, 9), kNavy);
}

TEST(FramebufferCaret, InvertsOneColumn) {
    Framebuffer fb(40, 20, Unifont());
    fb.Fill(RECT{0, 0, 40, 20}, Color::Window);
    fb.Caret(10, 2, 16);
    EXPECT_EQ(fb.Pixel(10, 2), kBlack);
    EXPECT_EQ(fb.Pixel(10, 17), kBlack);
    EXPECT_EQ(fb.Pixel(10, 18), kWhite);
    EXPECT_EQ(fb.Pixel(9, 10), kWhite);
    EXPECT_EQ(fb.Pixel(11, 10), kWhite);
}

// Where the thumb of a vertical bar 16 x 100 sits: next to the top arrow at
// the first position, next to the bottom one at the last, absent when all
// fits in a page.
TEST(FramebufferScrollBar, ThumbFollowsThePosition) {
    auto thumbTop = [](long pos, long page, long total) {
        Framebuffer fb(16, 100, Unifont());
        fb.ScrollBar(RECT{0, 0, 16, 100}, true, pos, page, total);
        // The thumb's raised face has a white top-left line, the track none.
        for (int y = 16; y < 84; ++y)
            if (fb.Pixel(1, y) == kWhite && fb.Pixel(0, y - 1) == kBlack &&
                fb.Pixel(8, y - 1) == kBlack)
                return y - 1;
        return -1;
    };
    EXPECT_EQ(thumbTop(0, 10, 100), 15);
    EXPECT_EQ(thumbTop(90, 10, 100), 100 - 16 - 15);
    EXPECT_EQ(thumbTop(1000, 10, 100), 100 - 16 - 15);
    int middle = thumbTop(45, 10, 100);
    EXPECT_GT(middle, 30);
    EXPECT_LT(middle, 54);
    EXPECT_EQ(thumbTop(0, 10, 10), -1);
}

TEST(FramebufferIcons, MessageBoxPicturesAndTheProgramIcon) {
    Framebuffer fb(100, 40, Unifont());
    fb.Fill(RECT{0, 0, 100, 40}, Color::ButtonFace);
    fb.DrawIcon(0, 0, win::Icon::Exclamation);
    fb.DrawIcon(34, 0, win::Icon::Question);
    // The exclamation mark: a yellow disc with a black stroke down its middle.
    EXPECT_EQ(fb.Pixel(6, 16), 0xFFFF00u);
    EXPECT_EQ(fb.Pixel(16, 12), kBlack);
    EXPECT_EQ(fb.Pixel(34 + 6, 16), kWhite);
    EXPECT_EQ(fb.Pixel(0, 0), kGrey);  // outside the disc

    win::res::IconImage icon;
    icon.width = icon.height = 2;
    icon.pixels = {0xFFFF0000, 0x00FFFFFF, 0x800000FF, 0xFF00FF00};
    fb.SetApplicationIcon(&icon);
    fb.DrawIcon(70, 0, win::Icon::Application);
    EXPECT_EQ(fb.Pixel(70, 0), 0xFF0000u);
    EXPECT_EQ(fb.Pixel(71, 0), kGrey);      // transparent
    EXPECT_EQ(fb.Pixel(70, 1), 0x5F5FDFu);  // half blue over grey
    EXPECT_EQ(fb.Pixel(71, 1), 0x00FF00u);
}

// Reads back the PNG: signature, IHDR, and the inflated rows.
TEST(FramebufferPng, WritesTheSurfaceAsRgb) {
    Framebuffer fb(3, 2, Unifont());
    fb.Fill(RECT{0, 0, 3, 2}, Color::Window);
    fb.Fill(RECT{1, 1, 2, 2}, Color::ActiveCaption);
    std::string path = ::testing::TempDir() + "framebuffer_test.png";
    ASSERT_TRUE(fb.WritePng(path));
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string png = ss.str();
    std::remove(path.c_str());
    ASSERT_GT(png.size(), 8u + 25 + 12 + 12);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    EXPECT_EQ(png.substr(16, 13), std::string("\0\0\0\3\0\0\0\2\x08\x02\0\0\0", 13));
    uLong crc = crc32(0, reinterpret_cast<const Bytef *>(png.data() + 12), 17);
    EXPECT_EQ(static_cast<unsigned char>(png[29]), (crc >> 24) & 0xFF);
    size_t idat = png.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    uint32_t len = 0;
    for (int k = 0; k < 4; ++k) len = len << 8 | static_cast<unsigned char>(png[idat - 4 + k]);
    std::string rows(2 * 10, '\0');
    uLongf rowsLen = rows.size();
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef *>(rows.data()), &rowsLen,
                         reinterpret_cast<const Bytef *>(png.data() + idat + 4), len),
              Z_OK);
    EXPECT_EQ(rowsLen, 20u);
    EXPECT_EQ(rows, std::string("\0\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"
                                "\0\xFF\xFF\xFF\0\0\x80\xFF\xFF\xFF",
                                20));
    EXPECT_EQ(png.substr(png.size() - 8, 4), "IEND");
    EXPECT_FALSE(fb.WritePng("/nonexistent-folder/x.png"));
}

TEST(FramebufferFont, ErrorsNameTheProblem) {
    front::Font font;
    std::string error;
    EXPECT_FALSE(font.Load("/nonexistent/unifont.hex", error));
    EXPECT_NE(error.find("unifont"), std::string::npos) << error;
    EXPECT_FALSE(font.Parse("0041:00\n", error));
    EXPECT_EQ(error, "line 1: not a glyph of 8 x 16 or 16 x 16");
    ASSERT_TRUE(font.Parse(
        "# comment\n0041:" + std::string(32, 'F') + "\r\n1F600:" + std::string(64, '0') + "\n",
        error));
    EXPECT_EQ(font.Size(), 2u);
    EXPECT_EQ(font.Find(U'A').width, 8);
    EXPECT_EQ(font.Find(U'A').bits[15], 0xFF);
    EXPECT_EQ(font.Find(0x1F600).width, 16);
    EXPECT_EQ(font.Find(U'B').width, 0);
    EXPECT_FALSE(font.Parse("0041:" + std::string(31, 'F') + "G\n", error));
    EXPECT_EQ(font.Size(), 2u);  // a failed parse leaves the font as it was
}

}  // namespace
