/*
 * Turns one SDL event at a time into at most one input event for the layer, and answers false for
 * those that carry nothing. VirtualKey maps key codes; Translate picks the case by event type,
 * converts positions and sizes with the PointMap and fills out. Two flags carry state from one
 * call to the next, so a translator has to be given the events in the order SDL delivers them,
 * including those it answers with false.
 */
#include "translate.h"

namespace front {

namespace {

using win::EventType;

// The virtual-key code of a key that the layer takes as a key press, or 0.
// Letters and digits count only with Ctrl or Alt; alone they type text.
int VirtualKey(SDL_Keycode key, bool withCommand) {
    switch (key) {
        case SDLK_TAB:
            return VK_TAB;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return VK_RETURN;
        case SDLK_ESCAPE:
            return VK_ESCAPE;
        case SDLK_BACKSPACE:
            return VK_BACK;
        case SDLK_DELETE:
            return VK_DELETE;
        case SDLK_INSERT:
            return VK_INSERT;
        case SDLK_HOME:
            return VK_HOME;
        case SDLK_END:
            return VK_END;
        case SDLK_PAGEUP:
            return VK_PRIOR;
        case SDLK_PAGEDOWN:
            return VK_NEXT;
        case SDLK_LEFT:
            return VK_LEFT;
        case SDLK_RIGHT:
            return VK_RIGHT;
        case SDLK_UP:
            return VK_UP;
        case SDLK_DOWN:
            return VK_DOWN;
        default:
            break;
    }
    if (key >= SDLK_F1 && key <= SDLK_F12) return VK_F1 + (key - SDLK_F1);
    // Giving up here leaves a plain letter, digit or space to the SDL_TEXTINPUT event that SDL
    // sends for it; otherwise it would be reported twice.
    if (!withCommand) return 0;
    if (key == SDLK_SPACE) return VK_SPACE;
    // SDL's letter codes are lower case and virtual-key codes upper case: Ctrl+C arrives as SDLK_c
    // and gives 'A' + 2, which is 'C'.
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
    return 0;
}

}  // namespace

bool EventTranslator::Translate(const SDL_Event &e, const PointMap &map, win::InputEvent &out) {
    // The flag lasts for one event: it is taken and cleared before the type is looked at, so text
    // that comes after some other event is kept.
    bool dropText = dropText_;
    dropText_ = false;
    out = win::InputEvent{};
    switch (e.type) {
        case SDL_QUIT:
            out.type = EventType::Close;
            return true;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                out.type = EventType::Close;
                return true;
            }
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                out.type = EventType::Resize;
                out.width = map.ToScreen(e.window.data1);
                out.height = map.ToScreen(e.window.data2);
                return true;
            }
            return false;
        case SDL_KEYDOWN: {
            SDL_Keycode key = e.key.keysym.sym;
            Uint16 mod = e.key.keysym.mod;
            if (key == SDLK_LALT) {
                // Auto-repeat must not set the flag again: a repeat that came after Alt+F would
                // otherwise make the later release of Alt open the menu.
                if (!e.key.repeat) altAlone_ = true;
                return false;
            }
            if (key == SDLK_LSHIFT || key == SDLK_RSHIFT || key == SDLK_LCTRL ||
                key == SDLK_RCTRL || key == SDLK_RALT || key == SDLK_MODE)
                return false;
            // Cleared even for a key that VirtualKey does not know, since Alt was then held
            // together with something.
            altAlone_ = false;
            out.shift = (mod & KMOD_SHIFT) != 0;
            out.ctrl = (mod & KMOD_CTRL) != 0;
            out.alt = (mod & KMOD_LALT) != 0;
            out.vk = VirtualKey(key, out.ctrl || out.alt);
            if (out.vk == 0) return false;
            out.type = EventType::Key;
            dropText_ = out.ctrl || out.alt;
            return true;
        }
        case SDL_KEYUP:
            if (e.key.keysym.sym == SDLK_LALT && altAlone_) {
                altAlone_ = false;
                out.type = EventType::Key;
                out.vk = VK_MENU;
                return true;
            }
            return false;
        case SDL_TEXTINPUT:
            if (dropText || e.text.text[0] == '\0') return false;
            out.type = EventType::Char;
            out.bytes = e.text.text;
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            altAlone_ = false;
            if (e.button.button != SDL_BUTTON_LEFT) return false;
            out.type = e.type == SDL_MOUSEBUTTONDOWN ? EventType::MouseDown : EventType::MouseUp;
            out.x = map.ToScreen(e.button.x);
            out.y = map.ToScreen(e.button.y);
            // A third click in a row is a new single click, as a fourth is
            // a double click again.
            out.clicks = e.button.clicks >= 2 && e.button.clicks % 2 == 0 ? 2 : 1;
            return true;
        case SDL_MOUSEMOTION:
            out.type = EventType::MouseMove;
            out.x = map.ToScreen(e.motion.x);
            out.y = map.ToScreen(e.motion.y);
            return true;
        case SDL_MOUSEWHEEL:
            if (e.wheel.y == 0) return false;
            out.type = EventType::Wheel;
            // SDL reports a flipped wheel with its sign turned round, so negating it gives the
            // same direction on both settings.
            out.wheel = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            out.x = map.ToScreen(e.wheel.mouseX);
            out.y = map.ToScreen(e.wheel.mouseY);
            return true;
        default:
            return false;
    }
}

}  // namespace front
