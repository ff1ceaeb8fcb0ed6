// The recording surface: the lines other tests compare against.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "paint.h"

namespace {

TEST(RecordingPainter, OneLinePerPrimitive) {
    win::RecordingPainter p;
    RECT r{0, 0, 10, 10};
    p.PushClip(r);
    p.Fill(r, win::Color::Window);
    p.FlatFrame(r, win::Color::Frame);
    p.Bevel(r, true);
    p.Bevel(r, false);
    p.ThickFrame(r, 3, false);
    p.CaptionBar({3, 3, 200, 21}, "Pen \"x\"", true, true, false, true);
    p.Text(8, 16, "abc", win::Color::WindowText, win::Color::Window, {8, 16, 48, 32});
    // The length 9 is given so that the string is exactly the bytes a, tab, b, CR, LF, backslash,
    // 0x01, 0xC3 and 0xA9. The recorded line escapes the control bytes and the backslash, but
    // passes the UTF-8 pair through as it is.
    p.Text(0, 0, std::string("a\tb\r\n\\\x01\xC3\xA9", 9), win::Color::GrayText,
           win::Color::ButtonFace, r);
    // Eight cells (the UTF-8 pair is one, the lone 0xE9 another) fill 64
    // pixels exactly; one more is cut.
    p.Text(8, 0, "ab\xC3\xA9\xE9xyzw", win::Color::HighlightText, win::Color::Highlight,
           {8, 0, 72, 16});
    // Nine cells of 8 pixels starting at x = 8 end at 80, past the clip's right edge of 72, so the
    // line gains a "cut to" part.
    p.Text(8, 0, "ab\xC3\xA9\xE9xyzwv", win::Color::HighlightText, win::Color::Highlight,
           {8, 0, 72, 16});
    p.Caret(16, 16, 16);
    p.ScrollBar({100, 0, 116, 200}, true, 4, 10, 50);
    p.DrawIcon(20, 30, win::Icon::Exclamation);
    p.HighlightBar({0, 16, 100, 32});
    p.PopClip();
    // The whole list is compared, so a missing, extra or reordered call fails as well as a wrong
    // field. A false caption flag leaves no word in its line.
    const std::vector<std::string> want = {
        "clip 0,0,10,10",
        "fill 0,0,10,10 Window",
        "frame 0,0,10,10 Frame",
        "bevel 0,0,10,10 raised",
        "bevel 0,0,10,10 sunken",
        "thickframe 0,0,10,10 3 inactive",
        "caption 3,3,200,21 \"Pen \\\"x\\\"\" active sysmenu maxbox",
        "text 8,16 \"abc\" WindowText/Window",
        "text 0,0 \"a\\tb\\r\\n\\\\\\x01\xC3\xA9\" GrayText/ButtonFace cut to 0,0,10,10",
        "text 8,0 \"ab\xC3\xA9\xE9xyzw\" HighlightText/Highlight",
        "text 8,0 \"ab\xC3\xA9\xE9xyzwv\" HighlightText/Highlight cut to 8,0,72,16",
        "caret 16,16 16",
        "scrollbar 100,0,116,200 vertical 4/10/50",
        "icon 20,30 Exclamation",
        "highlight 0,16,100,32",
        "unclip",
    };
    EXPECT_EQ(p.calls, want);
}

TEST(RecordingPainter, EveryColourHasItsOwnName) {
    std::set<std::string> names;
    // The loop relies on ScrollTrack being the last colour; one added after it would not be
    // visited.
    for (int c = 0; c <= static_cast<int>(win::Color::ScrollTrack); ++c)
        names.insert(win::ColorName(static_cast<win::Color>(c)));
    // The set drops duplicates, so its size matches the number of colours only if no two share a
    // name. A single "?" would still count as a distinct name, hence the separate check below.
    EXPECT_EQ(names.size(), static_cast<size_t>(win::Color::ScrollTrack) + 1);
    EXPECT_EQ(names.count("?"), 0u);
}

}  // namespace
