// The key decoder: ncurses key codes, characters, Alt sequences and mouse
// reports to the layer's input events, with a clock the test sets.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/keys.h"

namespace {

using front::KeyDecoder;
using win::EventType;
using win::InputEvent;

// An event as one line: "key VK +shift +ctrl +alt", "char BYTES", "down X,Y
// N", "up X,Y", "move X,Y", "wheel X,Y N", "resize".
std::string Show(const InputEvent &ev) {
    switch (ev.type) {
        case EventType::Key:
            return "key " + std::to_string(ev.vk) + (ev.shift ? " +shift" : "") +
                   (ev.ctrl ? " +ctrl" : "") + (ev.alt ? " +alt" : "");
        case EventType::Char:
            return "char " + ev.bytes;
        case EventType::MouseDown:
            return "down " + std::to_string(ev.x) + "," + std::to_string(ev.y) + " " +
                   std::to_string(ev.clicks);
        case EventType::MouseUp:
            return "up " + std::to_string(ev.x) + "," + std::to_string(ev.y);
        case EventType::MouseMove:
            return "move " + std::to_string(ev.x) + "," + std::to_string(ev.y);
        case EventType::Wheel:
            return "wheel " + std::to_string(ev.x) + "," + std::to_string(ev.y) + " " +
                   std::to_string(ev.wheel);
        case EventType::Resize:
            return "resize";
        case EventType::Close:
            return "close";
    }
    return "?";
}

std::vector<std::string> Drain(KeyDecoder &d) {
    std::vector<std::string> out;
    InputEvent ev;
    while (d.Next(ev)) out.push_back(Show(ev));
    return out;
}

std::string Key(int vk, const char *mods = "") {
    return "key " + std::to_string(vk) + mods;
}

TEST(TerminalKeys, KeyCodesBecomeKeys) {
    struct Case {
        int code;
        std::string want;
    } cases[] = {
        {KEY_UP, Key(VK_UP)},
        {KEY_DOWN, Key(VK_DOWN)},
        {KEY_LEFT, Key(VK_LEFT)},
        {KEY_RIGHT, Key(VK_RIGHT)},
        {KEY_SR, Key(VK_UP, " +shift")},
        {KEY_PPAGE, Key(VK_PRIOR)},
        {KEY_NPAGE, Key(VK_NEXT)},
        {KEY_HOME, Key(VK_HOME)},
        {KEY_END, Key(VK_END)},
        {KEY_BTAB, Key(VK_TAB, " +shift")},
        {KEY_ENTER, Key(VK_RETURN)},
        {KEY_BACKSPACE, Key(VK_BACK)},
        {KEY_DC, Key(VK_DELETE)},
        {KEY_F(1), Key(VK_F1)},
        {KEY_F(10), Key(VK_F10)},
        {KEY_F(22), Key(VK_F10, " +shift")},
        {KEY_F(52), Key(VK_F4, " +alt")},
        // F6 in any form is the switch to the next top-level window.
        {KEY_F(6), Key(VK_F6, " +ctrl")},
        {KEY_F(30), Key(VK_F6, " +ctrl")},
        {KEY_RESIZE, "resize"},
    };
    for (const Case &c : cases) {
        KeyDecoder d;
        d.Code(c.code, 0);
        EXPECT_EQ(Drain(d), std::vector<std::string>{c.want}) << "code " << c.code;
    }
}

TEST(TerminalKeys, CharactersBecomeKeysOrText) {
    struct Case {
        wint_t ch;
        std::string want;
    } cases[] = {
        {'\t', Key(VK_TAB)},     {'\r', Key(VK_RETURN)},  {'\n', Key(VK_RETURN)},
        {127, Key(VK_BACK)},     {8, Key(VK_BACK)},       {'a', "char a"},
        {' ', "char  "},         {0xE9, "char \xC3\xA9"}, {0x65E5, "char \xE6\x97\xA5"},
        {3, Key('C', " +ctrl")},
    };
    for (const Case &c : cases) {
        KeyDecoder d;
        d.Char(c.ch, 0);
        EXPECT_EQ(Drain(d), std::vector<std::string>{c.want}) << "character " << c.ch;
    }
}

// Escape waits a little for a key that makes it Alt+key; alone it goes
// once the wait is over, without another key to push it out.
TEST(TerminalKeys, EscapeAloneGoesAfterTheWaitAndEscapeLetterIsAlt) {
    const long wait = KeyDecoder::kEscapeWaitMs;
    struct Step {
        char what;  // c: character, k: key code, t: tick
        int value;
        long at;
    };
    struct Case {
        const char *name;
        std::vector<Step> steps;
        std::vector<std::string> want;
    } cases[] = {
        {"Escape alone", {{'c', 27, 100}, {'t', 0, 100 + wait}}, {Key(VK_ESCAPE)}},
        {"not before the wait", {{'c', 27, 100}, {'t', 0, 100 + wait - 1}}, {}},
        {"Alt+d", {{'c', 27, 100}, {'c', 'd', 101}}, {Key('D', " +alt")}},
        {"Alt+C", {{'c', 27, 100}, {'c', 'C', 101}}, {Key('C', " +alt")}},
        {"Alt+F4 as ESC F4", {{'c', 27, 100}, {'k', KEY_F(4), 102}}, {Key(VK_F4, " +alt")}},
        {"Alt+Space", {{'c', 27, 100}, {'c', ' ', 101}}, {Key(VK_SPACE, " +alt")}},
        {"a letter after the wait",
         {{'c', 27, 100}, {'c', 'd', 100 + wait}},
         {Key(VK_ESCAPE), "char d"}},
        {"Escape twice",
         {{'c', 27, 100}, {'c', 27, 101}, {'t', 0, 101 + wait}},
         {Key(VK_ESCAPE), Key(VK_ESCAPE)}},
    };
    for (const Case &c : cases) {
        KeyDecoder d;
        for (const Step &s : c.steps) {
            if (s.what == 'c') d.Char(static_cast<wint_t>(s.value), s.at);
            if (s.what == 'k') d.Code(s.value, s.at);
            if (s.what == 't') d.Tick(s.at);
        }
        EXPECT_EQ(Drain(d), c.want) << c.name;
    }
}

TEST(TerminalKeys, WaitMsSaysWhenAPendingEscapeIsDue) {
    KeyDecoder d;
    EXPECT_EQ(d.WaitMs(0), -1);
    d.Char(27, 1000);
    EXPECT_EQ(d.WaitMs(1000), KeyDecoder::kEscapeWaitMs);
    EXPECT_EQ(d.WaitMs(1000 + KeyDecoder::kEscapeWaitMs + 5), 0);
}

// Mouse reports land on the centre of their cell; two presses in one
// cell close together are a double click.
TEST(TerminalKeys, MouseReportsBecomeMouseEvents) {
    KeyDecoder d;
    d.Mouse(2, 1, BUTTON1_PRESSED, 0);
    d.Mouse(3, 1, REPORT_MOUSE_POSITION, 10);
    d.Mouse(3, 1, BUTTON1_RELEASED, 20);
    d.Mouse(3, 1, BUTTON1_PRESSED, 100);
    d.Mouse(3, 1, BUTTON1_RELEASED, 110);
    d.Mouse(3, 1, BUTTON1_PRESSED, 200);
    d.Mouse(3, 1, BUTTON1_PRESSED, 1000);
    d.Mouse(0, 0, BUTTON4_PRESSED, 1100);
    d.Mouse(0, 0, BUTTON5_PRESSED, 1200);
    EXPECT_EQ(Drain(d), (std::vector<std::string>{"down 20,24 1", "move 28,24", "up 28,24",
                                                  "down 28,24 1", "up 28,24", "down 28,24 2",
                                                  "down 28,24 1", "wheel 4,8 1", "wheel 4,8 -1"}));
}

// A mouse report that ncurses gave as characters (its parts came further
// apart than its wait) is read whole: each character may come up to the
// report wait after the one before. What is not a report goes as the keys
// it is.
TEST(TerminalKeys, AReportGivenAsCharactersIsReadWhole) {
    const long wait = KeyDecoder::kReportWaitMs;
    struct Case {
        const char *name;
        std::string chars;  // after the Escape, at 100; each 10 ms on unless gap
        long gap;           // the wait before the last character
        std::vector<std::string> want;
    } cases[] = {
        {"an SGR press", "[<0;3;2M", 10, {"down 20,24 1"}},
        {"an SGR release after a long gap", "[<0;3;2m", wait - 1, {"up 20,24"}},
        {"a wheel with Control", "[<81;1;1M", 10, {"wheel 4,8 -1"}},
        {"a move", "[<32;10;5M", 10, {"move 76,72"}},
        {"another button", "[<2;3;2M", 10, {}},
        {"an X10 press", std::string("[M") + char(32) + char(35) + char(34), 10, {"down 20,24 1"}},
        {"a report broken off by a letter",
         "[<0;3x",
         10,
         {Key('[', " +alt"), "char <", "char 0", "char ;", "char 3", "char x"}},
        {"Alt+[ and a letter", "[a", 10, {Key('[', " +alt"), "char a"}},
        {"too long a wait",
         "[<0;3;2M",
         wait,
         {Key('[', " +alt"), "char <", "char 0", "char ;", "char 3", "char ;", "char 2", "char M"}},
    };
    for (const Case &c : cases) {
        KeyDecoder d;
        d.Char(27, 100);
        long at = 100;
        for (size_t i = 0; i < c.chars.size(); ++i) {
            at += i + 1 == c.chars.size() ? c.gap : 10;
            d.Char(static_cast<unsigned char>(c.chars[i]), at);
        }
        EXPECT_EQ(Drain(d), c.want) << c.name;
    }
}

// A report begun waits no longer than its wait: Alt+[ alone goes then, and
// the decoder says when that is.
TEST(TerminalKeys, AReportBegunGoesAfterItsWait) {
    KeyDecoder d;
    d.Char(27, 100);
    d.Char('[', 110);
    EXPECT_EQ(d.WaitMs(110), KeyDecoder::kReportWaitMs);
    d.Tick(110 + KeyDecoder::kReportWaitMs - 1);
    EXPECT_TRUE(Drain(d).empty());
    d.Tick(110 + KeyDecoder::kReportWaitMs);
    EXPECT_EQ(Drain(d), std::vector<std::string>{Key('[', " +alt")});
    EXPECT_EQ(d.WaitMs(1000), -1);
}

}  // namespace
