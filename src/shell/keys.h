// The program's keys: one table of every key the user can press and what it
// does. The main loop looks keys up in it (KeyCommand), the menu's items show
// its keys beside them, and the Help window, --help, the README and the
// manual page list it in the forms made here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "win/windows.h"

// Where a key does what its row says.
enum class KeyPlace : uint8_t {
    List,      // the message list (or the main window itself) has the focus
    Reading,   // the list, the main window or the reader has the focus
    Anywhere,  // any window outside a modal dialog or box
    Layer,     // the windows and controls handle it themselves: listed only
};

// One key: its name as the user reads it, and what the program receives.
// A character key (vk 0) is the character typed, Shift included in it; a
// virtual key matches with exactly the Ctrl and Shift given.
struct KeyStroke {
    const char *name;
    int vk = 0;
    char ch = 0;
    bool ctrl = false;
    bool shift = false;
    KeyPlace place = KeyPlace::List;
};

// One command and its keys. menu is the menu item that shows the first key
// beside it (0: none); command is what the keys send the main window as
// WM_COMMAND (0: a row the layer carries out).
struct KeyRow {
    UINT command;
    UINT menu;
    const char *what;
    std::vector<KeyStroke> keys;
};

const std::vector<KeyRow> &KeyTable();

// The names of a row's keys, joined by ", ".
std::string KeyNames(const KeyRow &row);
// The key a menu item shows after its tab, or "" for an item without one.
std::string MenuKeyOf(UINT menuId);

// The table as plain text lines of at most `width` columns, indented two
// (--help and the Help window); as the rows of a Markdown table (the
// README); as the manual page's .TP paragraphs.
std::string KeysText(size_t width);
std::string KeysMarkdown();
std::string KeysManPage();

// For the main loop: a key message the table has a command for, carried out
// (true), or left for the window it was meant for (false). Digits typed in
// the list gather a message number that Enter goes to.
bool KeyCommand(const MSG &msg);
// The message number typed so far in the list, or 0; Backspace takes its
// last digit back, any other key forgets it.
long TypedNumber();
