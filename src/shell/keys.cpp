// The key table and the main loop's look-up in it; the table's texts for
// the Help window, --help, the README and the manual page.
#include "shell/keys.h"

#include <algorithm>

#include "mailbox/mailbox.h"
#include "mailbox/statusline.h"
#include "shell/find.h"
#include "shell/shell.h"

namespace {

// Short names that keep the rows of the table readable.
constexpr KeyPlace L = KeyPlace::List;
constexpr KeyPlace R = KeyPlace::Reading;
constexpr KeyPlace A = KeyPlace::Anywhere;
constexpr KeyPlace Y = KeyPlace::Layer;

// vk stays 0, so the key matches a WM_CHAR and no WM_KEYDOWN. The place is the list, so letters
// typed in other windows are left to them.
KeyStroke Char(const char *name, char ch) {
    return KeyStroke{name, 0, ch, false, false, L};
}

// ch stays 0, so the key matches a WM_KEYDOWN only, with Ctrl and Shift exactly as given here.
KeyStroke Vk(const char *name, int vk, KeyPlace place, bool ctrl = false, bool shift = false) {
    return KeyStroke{name, vk, 0, ctrl, shift, place};
}

// With neither vk nor ch and the place Layer, such a key is listed in the texts but never matched.
KeyStroke Shown(const char *name) {
    return KeyStroke{name, 0, 0, false, false, Y};
}

// The message number typed in the list so far.
long typed = 0;

// The kind of message decides which field is compared, as the same value can mean two keys: 'R' in
// a WM_CHAR is Mark read, 'R' in a WM_KEYDOWN with Ctrl is Reply Sender. Ctrl and Shift are not
// looked at for a character. Space has both fields set and so matches either message.
bool Matches(const KeyStroke &k, const MSG &msg, bool ctrl, bool shift) {
    if (k.place == KeyPlace::Layer) return false;
    if (msg.message == WM_CHAR) return k.ch != 0 && msg.wParam == static_cast<unsigned char>(k.ch);
    return k.vk != 0 && msg.wParam == static_cast<WPARAM>(k.vk) && k.ctrl == ctrl &&
           k.shift == shift;
}

// The caller sets inReading for the list too, so a Reading key works in the list and in the
// reader, and a List key in the list alone.
bool InPlace(KeyPlace place, bool inList, bool inReading) {
    switch (place) {
        case KeyPlace::List:
            return inList;
        case KeyPlace::Reading:
            return inReading;
        case KeyPlace::Anywhere:
            return true;
        case KeyPlace::Layer:
            break;
    }
    return false;
}

// Writes `what` after a column of `indent` blanks (the first line's start
// given), broken at blanks so that no line passes width.
void Wrapped(std::string &out, std::string first, size_t indent, const std::string &what,
             size_t width) {
    std::string line = std::move(first);
    // At least one blank must part the keys from their text. With indent 24, a start of 23 columns
    // is padded to 24; one of 24 or more gets its own line and the text begins below it.
    if (line.size() + 1 > indent) {
        out += line + "\n";
        line.assign(indent, ' ');
    } else {
        line.resize(indent, ' ');
    }
    size_t at = 0;
    // True while the line holds nothing but its indent. The blanks make line.empty() useless for
    // this test, and without the flag a word too long for the width would leave an empty line
    // before it.
    bool fresh = true;
    while (at < what.size()) {
        size_t end = what.find(' ', at);
        if (end == std::string::npos) end = what.size();
        std::string word = what.substr(at, end - at);
        if (!fresh && line.size() + 1 + word.size() > width) {
            out += line + "\n";
            line.assign(indent, ' ');
            fresh = true;
        }
        if (!fresh) line += ' ';
        line += word;
        fresh = false;
        at = end + 1;
    }
    out += line + "\n";
}

}  // namespace

// Order counts twice: KeyCommand takes the first key that matches, and MenuKeyOf shows the first
// key of a row. A row's command and menu may differ: Del sends IDK_DELTOGGLE but is shown beside
// IDM_DELETE. A row with command 0 only documents keys handled elsewhere.
const std::vector<KeyRow> &KeyTable() {
    // Built at the first call and kept for the run, so the pointers MenuKeyOf and the loops take
    // from it stay good.
    static const std::vector<KeyRow> table = {
        {0,
         0,
         "the menu: Alt with an underlined letter (bright in a terminal that cannot underline; "
         "Alt+N is Done), or F10 and the arrows; Enter chooses, "
         "Escape leaves",
         {Shown("Alt+letter"), Shown("F10")}},
        {0,
         0,
         "in the list: the next message, shown in the reader (and marked read, unless "
         "Configure > Mark read on select is cleared)",
         {Shown("Up"), Shown("Down"), Shown("PgUp"), Shown("PgDn"), Shown("Home"), Shown("End")}},
        {IDK_DOWN, 0, "in the list: the next message down", {Char("j", 'j')}},
        {IDK_UP, 0, "in the list: the message above", {Char("k", 'k')}},
        {IDK_PAGE,
         0,
         "in the list: the reader's next page; at the message's end, the next message",
         {KeyStroke{"Space", VK_SPACE, ' ', false, false, L}}},
        {IDK_OPEN,
         0,
         "in the list: open the reader on the selected message and go into it",
         {Vk("Enter", VK_RETURN, L)}},
        {0,
         0,
         "in the list: go to the message of that number (Escape forgets the number)",
         {Shown("a number, then Enter")}},
        {IDK_DELTOGGLE,
         IDM_DELETE,
         "Delete the selected message (it moves to the bottom); Undelete it when it is deleted",
         {Vk("Del", VK_DELETE, L), Char("d", 'd')}},
        {IDM_UNDELETE,
         IDM_UNDELETE,
         "Undelete: the selected message is read, not deleted",
         {Char("u", 'u')}},
        {IDM_MARKREAD,
         IDM_MARKREAD,
         "Mark read: Done reads the message on the host",
         {Char("R", 'R')}},
        {IDM_MARKUNREAD,
         IDM_MARKUNREAD,
         "Mark unread: the message is unread again, and Done writes nothing for it",
         {Char("U", 'U')}},
        {IDM_SAVE,
         0,
         "Save: choose the folder the message is to be saved into",
         {Vk("Ctrl+S", 'S', R, true), Char("s", 's')}},
        {IDM_COMPOSE, 0, "Compose: write a new mail", {Vk("Ctrl+N", 'N', R, true), Char("m", 'm')}},
        {IDM_REPLYSENDER,
         IDM_REPLYSENDER,
         "Reply Sender: answer the message's sender",
         {Vk("Ctrl+R", 'R', R, true), Char("r", 'r')}},
        {IDM_REPLYALL,
         IDM_REPLYALL,
         "Reply All: answer the sender and everyone the message went to (a terminal takes "
         "Ctrl+Shift+R for Ctrl+R: use g there)",
         {Vk("Ctrl+Shift+R", 'R', R, true, true), Char("g", 'g')}},
        {IDM_FORWARD,
         IDM_FORWARD,
         "Forward: send the message on to someone",
         {Vk("Ctrl+F", 'F', R, true), Char("f", 'f')}},
        {IDM_FIND,
         IDM_FIND,
         "Find: a text in the senders and subjects, or in the whole messages, from the "
         "selected message on",
         {Char("/", '/'), Vk("Ctrl+Shift+F", 'F', R, true, true)}},
        {IDM_FINDNEXT,
         IDM_FINDNEXT,
         "Find next: the next message with the text, round to the top",
         {Char("n", 'n'), Vk("F3", VK_F3, R)}},
        {IDM_FINDPREV,
         IDM_FINDPREV,
         "Find previous: the message before with the text",
         {Char("N", 'N'), Vk("Shift+F3", VK_F3, R, false, true)}},
        {IDM_GOTO, IDM_GOTO, "Go to: the message of a number", {Vk("Ctrl+G", 'G', R, true)}},
        {IDK_VIEW,
         0,
         "in the list or the reader: the reader shows the raw text, or decoded again",
         {Vk("F2", VK_F2, R)}},
        {IDM_HELPKEYS,
         IDM_HELPKEYS,
         "Help: these keys, what Done does and what the host does",
         {Vk("F1", VK_F1, A)}},
        {IDK_CLOSE,
         0,
         "in the list: close Penstand, asking first where work Done has not written would be "
         "lost",
         {Char("q", 'q')}},
        {0,
         0,
         "the next window: the main window, the reader, the compose window",
         {Shown("F6"), Shown("Ctrl+F6"), Shown("Shift+F6")}},
        {0,
         0,
         "the next or previous field, in the order on the screen, then the buttons (in a "
         "dialog, the dialog's order)",
         {Shown("Tab"), Shown("Shift+Tab")}},
        {0,
         0,
         "in a window's buttons: press the button with the focus",
         {Shown("Space"), Shown("Enter")}},
        {0,
         0,
         "in the reader: scroll the message",
         {Shown("arrows"), Shown("PgUp"), Shown("PgDn"), Shown("Home"), Shown("End"),
          Shown("Space")}},
        {0, 0, "in the reader or the Help window: close it, as its button does", {Shown("Escape")}},
        {0,
         0,
         "in a message box: the default button (OK, or Cancel where the box asks whether to "
         "give up work), Cancel",
         {Shown("Enter"), Shown("Escape")}},
        {0, 0, "the window's menu: Move and Size with the arrows and Enter", {Shown("Alt+Space")}},
    };
    return table;
}

// The Save row, for example, gives "Ctrl+S, s".
std::string KeyNames(const KeyRow &row) {
    std::string names;
    for (const KeyStroke &k : row.keys) {
        if (!names.empty()) names += ", ";
        names += k.name;
    }
    return names;
}

// IDM_REPLYALL gives "Ctrl+Shift+R", the first of its two keys. An id of 0 is refused because 0
// marks the rows without a menu item, which it would otherwise match.
std::string MenuKeyOf(UINT menuId) {
    for (const KeyRow &row : KeyTable())
        if (row.menu == menuId && menuId != 0 && !row.keys.empty()) return row.keys.front().name;
    return {};
}

// The texts start at column 24 whatever the width, so width has to be well above that. Lines end
// with LF; the Help window converts them.
std::string KeysText(size_t width) {
    std::string out;
    for (const KeyRow &row : KeyTable()) Wrapped(out, "  " + KeyNames(row), 24, row.what, width);
    return out;
}

// Names and texts go in as they are, so the table must hold no "|", which would end the cell
// early.
std::string KeysMarkdown() {
    std::string out = "| key | what it does |\n|---|---|\n";
    for (const KeyRow &row : KeyTable()) out += "| " + KeyNames(row) + " | " + row.what + " |\n";
    return out;
}

std::string KeysManPage() {
    std::string out;
    for (const KeyRow &row : KeyTable()) {
        std::string what = row.what;
        // A line that begins with a dot or a quote would be a request.
        if (!what.empty() && (what[0] == '.' || what[0] == '\'')) what = "\\&" + what;
        // .TP takes the next line, the bold key names, as the tag and what follows as the indented
        // text, so the names must stay on one line.
        out += ".TP\n.B " + KeyNames(row) + "\n" + what + "\n";
    }
    return out;
}

long TypedNumber() {
    return typed;
}

// True means the message is used up: the main loop then neither translates nor dispatches it. The
// number typed in the list is dealt with before the table, so Enter goes to that message while a
// number stands and opens the reader otherwise.
bool KeyCommand(const MSG &msg) {
    if (msg.message != WM_KEYDOWN && msg.message != WM_CHAR) return false;
    // With Alt held the key belongs to the menu or the window's own handling.
    if (GetKeyState(VK_MENU) < 0) return false;
    bool ctrl = GetKeyState(VK_CONTROL) < 0;
    bool shift = GetKeyState(VK_SHIFT) < 0;
    HWND to = msg.hwnd;
    // The main window holds nothing but the list: keys there act on it.
    bool inList = to != 0 && (to == hListBox || to == hWnd);
    // The reader's controls hold the focus, not just its window, hence the look at the parent. hRd
    // is consulted only while IsRead is set.
    bool inReading = inList || (IsRead && (to == hRd || GetParent(to) == hRd));

    // A number typed in the list, then Enter, goes to that message.
    if (inList && msg.message == WM_CHAR && msg.wParam >= '0' && msg.wParam <= '9') {
        // The limit lets the number reach 999999999 at most, which fits a 32-bit long. A digit
        // beyond that is swallowed without changing the number.
        if (typed < 100000000) typed = typed * 10 + static_cast<long>(msg.wParam - '0');
        StatusNote("Go to: " + std::to_string(typed));
        return true;
    }
    if (inList && typed != 0 && msg.message == WM_KEYDOWN && !ctrl && !shift &&
        (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE)) {
        long number = typed;
        // Cleared before the jump, so that no number is pending while GoToMessage runs.
        typed = 0;
        if (msg.wParam == VK_RETURN)
            GoToMessage(hWnd, number);
        else
            StatusNote("");
        return true;
    }
    if (inList && typed != 0 && msg.message == WM_KEYDOWN && msg.wParam == VK_BACK) {
        // 123 becomes 12; a single digit becomes 0, which means no number, so the note is emptied
        // and Enter opens the reader again.
        typed /= 10;
        StatusNote(typed ? "Go to: " + std::to_string(typed) : "");
        return true;
    }
    if (inList && typed != 0) {
        typed = 0;
        StatusNote("");
    }

    for (const KeyRow &row : KeyTable()) {
        if (row.command == 0) continue;
        for (const KeyStroke &k : row.keys) {
            if (!InPlace(k.place, inList, inReading) || !Matches(k, msg, ctrl, shift)) continue;
            // F2 has nothing to switch without an open reader, so the key is left for the window
            // it was meant for.
            if (row.command == IDK_VIEW && !IsRead) return false;
            // Goes the way of a menu choice, through WndProc to DoCommand. SendMessage returns
            // only when the command is done.
            SendMessage(hWnd, WM_COMMAND, row.command, 0);
            return true;
        }
    }
    return false;
}
