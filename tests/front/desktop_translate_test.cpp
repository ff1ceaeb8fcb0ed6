// SDL events into the layer's input events, as a table: each case is a
// sequence of SDL events and the input events that must come of them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "desktop/translate.h"

namespace {

using front::EventTranslator;
using front::PointMap;

// A zeroed event with only the listed fields set. The modifiers are what the test claims, not
// tracked between calls, so a case that holds Alt passes KMOD_LALT with each key pressed under it.
SDL_Event KeyDown(SDL_Keycode key, Uint16 mod = KMOD_NONE, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    return e;
}

SDL_Event KeyUp(SDL_Keycode key, Uint16 mod = KMOD_NONE) {
    // A key release uses the same member of the SDL_Event union as a press, so only the type has
    // to change.
    SDL_Event e = KeyDown(key, mod);
    e.type = SDL_KEYUP;
    return e;
}

SDL_Event Text(const char *utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // The event starts zeroed and the copy stops one byte short of the array, so the text stays
    // terminated. A longer text would be cut, perhaps inside a UTF-8 character.
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    return e;
}

// Serves presses and releases, as SDL reports both through e.button; the type given must be one of
// those two.
SDL_Event Button(Uint32 type, Uint8 button, int x, int y, Uint8 clicks = 1) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    e.button.clicks = clicks;
    return e;
}

SDL_Event Motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

SDL_Event Wheel(int y, int mouseX, int mouseY, bool flipped = false) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = y;
    // SDL carries the pointer's position in the wheel event itself, so no Motion has to come
    // first.
    e.wheel.mouseX = mouseX;
    e.wheel.mouseY = mouseY;
    e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    return e;
}

// What data1 and data2 mean depends on the event: for SIZE_CHANGED they are the new width and
// height, and the other window events in the table leave them 0.
SDL_Event Window(Uint8 event, int data1 = 0, int data2 = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    e.window.data1 = data1;
    e.window.data2 = data2;
    return e;
}

SDL_Event Quit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    return e;
}

// Turns an input event into one short line, so that cases compare as strings and a failure prints
// readably. Only the fields printed for a type are checked: a MouseDown with Shift held reads the
// same as one without.
std::string Describe(const win::InputEvent &ev) {
    // The order is fixed as shift, ctrl, alt, and expected strings must follow it, as in "key 51
    // shift ctrl".
    std::string mods =
        std::string(ev.shift ? " shift" : "") + (ev.ctrl ? " ctrl" : "") + (ev.alt ? " alt" : "");
    auto at = [&] { return " " + std::to_string(ev.x) + "," + std::to_string(ev.y); };
    switch (ev.type) {
        case win::EventType::Key:
            // The virtual key code is printed in decimal: Tab is "key 9", and Alt with M is "key
            // 77 alt".
            return "key " + std::to_string(ev.vk) + mods;
        case win::EventType::Char:
            return "char " + ev.bytes;
        case win::EventType::MouseDown:
            // Only a count of exactly 2 is marked. A third quick click reads as a plain "down", so
            // the table cannot tell a count of 3 from a count of 1.
            return "down" + at() + (ev.clicks == 2 ? " double" : "");
        case win::EventType::MouseUp:
            return "up" + at();
        case win::EventType::MouseMove:
            return "move" + at();
        case win::EventType::Wheel:
            return "wheel " + std::to_string(ev.wheel) + at();
        case win::EventType::Resize:
            return "resize " + std::to_string(ev.width) + "x" + std::to_string(ev.height);
        case win::EventType::Close:
            return "close";
    }
    // Reached for a type without a case above; no expected string is "?", so such an event fails
    // its case.
    return "?";
}

struct Case {
    const char *what;
    std::vector<SDL_Event> events;
    std::vector<std::string> expected;
    // Window points times the first number, divided by the second, give the expected positions,
    // rounded down: with {1.0, 2} the point 101,51 becomes 50,25, and with {2.0, 2} the point
    // 320,240 stays 320,240.
    PointMap map = {};
};

// The order within a sequence matters, as the translator remembers earlier events. Alt yields "key
// 18" only when it is released with no other key or click in between, and the text that follows
// Alt+M is swallowed while the later "x" gets through.
TEST(DesktopTranslate, SdlEventsBecomeInputEvents) {
    const Case cases[] = {
        {"typed text of any script",
         {KeyDown(SDLK_a), Text("a"), Text("\xC3\xA9"), Text("\xE4\xB8\xAD")},
         {"char a", "char \xC3\xA9", "char \xE4\xB8\xAD"}},
        {"AltGr types text, it is not Alt",
         {KeyDown(SDLK_RALT), KeyDown(SDLK_q, KMOD_RALT), Text("@"), KeyUp(SDLK_RALT)},
         {"char @"}},
        {"navigation keys",
         {KeyDown(SDLK_TAB), KeyDown(SDLK_RETURN), KeyDown(SDLK_KP_ENTER), KeyDown(SDLK_ESCAPE),
          KeyDown(SDLK_UP), KeyDown(SDLK_DOWN), KeyDown(SDLK_LEFT), KeyDown(SDLK_RIGHT),
          KeyDown(SDLK_PAGEUP), KeyDown(SDLK_PAGEDOWN), KeyDown(SDLK_HOME), KeyDown(SDLK_END),
          KeyDown(SDLK_BACKSPACE), KeyDown(SDLK_DELETE)},
         {"key 9", "key 13", "key 13", "key 27", "key 38", "key 40", "key 37", "key 39", "key 33",
          "key 34", "key 36", "key 35", "key 8", "key 46"}},
        {"Shift+Tab and a repeated arrow",
         {KeyDown(SDLK_LSHIFT, KMOD_LSHIFT), KeyDown(SDLK_TAB, KMOD_LSHIFT),
          KeyDown(SDLK_DOWN, KMOD_NONE, true), KeyDown(SDLK_DOWN, KMOD_NONE, true)},
         {"key 9 shift", "key 40", "key 40"}},
        {"F10 and Alt alone open the menu bar",
         {KeyDown(SDLK_F10), KeyDown(SDLK_LALT, KMOD_LALT), KeyDown(SDLK_LALT, KMOD_LALT, true),
          KeyUp(SDLK_LALT)},
         {"key 121", "key 18"}},
        {"Alt with a letter is a mnemonic, its text is dropped",
         {KeyDown(SDLK_LALT, KMOD_LALT), KeyDown(SDLK_m, KMOD_LALT), Text("m"), KeyUp(SDLK_m),
          KeyUp(SDLK_LALT), KeyDown(SDLK_x), Text("x")},
         {"key 77 alt", "char x"}},
        {"Alt+Space, Alt+F4, Ctrl+Shift+digit",
         {KeyDown(SDLK_SPACE, KMOD_LALT), KeyDown(SDLK_F4, KMOD_LALT),
          KeyDown(SDLK_3, KMOD_LCTRL | KMOD_LSHIFT), Text("#")},
         {"key 32 alt", "key 115 alt", "key 51 shift ctrl"}},
        {"a key the layer has no code for says nothing, its text still counts",
         {KeyDown(SDLK_LALT, KMOD_LALT), KeyDown(SDLK_PRINTSCREEN, KMOD_LALT), KeyUp(SDLK_LALT),
          KeyDown(SDLK_SPACE), Text(" ")},
         {"char  "}},
        {"a click under Alt does not open the menu",
         {KeyDown(SDLK_LALT, KMOD_LALT), Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 6),
          KeyUp(SDLK_LALT)},
         {"down 5,6"}},
        {"clicks, double clicks, moves; other buttons say nothing",
         {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20),
          Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 10, 20),
          Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20, 2),
          Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20, 3),
          Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 10, 20), Motion(30, 40)},
         {"down 10,20", "up 10,20", "down 10,20 double", "down 10,20", "move 30,40"}},
        {"the wheel, also on a flipped touchpad",
         {Wheel(1, 50, 60), Wheel(-2, 50, 60), Wheel(1, 50, 60, true), Wheel(0, 1, 1)},
         {"wheel 1 50,60", "wheel -2 50,60", "wheel -1 50,60"}},
        {"scaled twice: window points halve",
         {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 101, 51), Wheel(1, 9, 9),
          Window(SDL_WINDOWEVENT_SIZE_CHANGED, 1280, 961)},
         {"down 50,25", "wheel 1 4,4", "resize 640x480"},
         {1.0, 2}},
        {"a display that doubles the drawable, scaled twice: points are pixels",
         {Motion(320, 240), Window(SDL_WINDOWEVENT_SIZE_CHANGED, 640, 480)},
         {"move 320,240", "resize 640x480"},
         {2.0, 2}},
        {"closing the window",
         {Window(SDL_WINDOWEVENT_CLOSE), Quit(), Window(SDL_WINDOWEVENT_EXPOSED)},
         {"close", "close"}},
    };
    for (const Case &c : cases) {
        // A new translator for each case, so that an Alt still held or a text still to be dropped
        // at the end of one case cannot change the next.
        EventTranslator t;
        std::vector<std::string> got;
        for (const SDL_Event &e : c.events) {
            win::InputEvent ev;
            // One SDL event gives at most one input event, and a false result means none, so ev is
            // not read then. Of the four wheel events in the table the last, with y 0, adds
            // nothing, which leaves three lines.
            if (t.Translate(e, c.map, ev)) got.push_back(Describe(ev));
        }
        // The whole lists are compared, so a missing, extra or misplaced event fails. EXPECT
        // rather than ASSERT lets the remaining cases run.
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

}  // namespace
