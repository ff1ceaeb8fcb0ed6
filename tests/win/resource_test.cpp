// The resource reader: the program's own script against the tables it must
// hold, the syntax it accepts, the errors it reports, the icons it decodes,
// and the rcgen build step that checks the script.

#include "resource.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace win::res;
namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string and no error, so a caller that must tell
// "missing" from "empty" has to check for the file first. Binary mode keeps icon bytes and line
// ends as they are on disk.
std::string ReadFile(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces what the file held. The stream closes on return, so the bytes are on hand before rcgen
// is started on them. The directory must already exist.
void WriteFile(const fs::path &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

const fs::path kResDir = fs::path(PENSTAND_SOURCE_DIR) / "res";

// The returned function holds its own copy of dir, because it may be called after the argument is
// gone. It tests for the file itself, since ReadFile would turn a missing one into empty bytes; on
// false, bytes is left untouched.
FileReader ReaderIn(const fs::path &dir) {
    return [dir](const std::string &name, std::string &bytes) {
        if (!fs::exists(dir / name)) return false;
        bytes = ReadFile(dir / name);
        return true;
    };
}

// Pads to eight digits, so 0x8 becomes "0x00000008" and styles line up in a failure message. Ten
// characters and the terminator fit in the 16 bytes.
std::string Hex(DWORD v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", v);
    return buf;
}

// A menu as lines: "POPUP text" for a pop-up with its items indented below,
// "text id" for an item.
void Flatten(const std::vector<MenuItem> &items, const std::string &indent,
             std::vector<std::string> &out) {
    for (const MenuItem &m : items) {
        if (m.popup) {
            // The id of a pop-up is not printed. Its items follow at once, two spaces deeper, so
            // the lines keep the menu's order and show which pop-up holds an item.
            out.push_back(indent + "POPUP " + m.text);
            Flatten(m.items, indent + "  ", out);
        } else {
            out.push_back(indent + m.text + " " + std::to_string(m.id));
        }
    }
}

// Turns an item into one line, so that a mismatch prints as readable text. For example, item 2 of
// class BUTTON with no text at 1,2 and size 3,4 starts with 2 BUTTON "" and ends with 1,2,3,4,
// with the style in hex between them.
std::string Describe(const DialogItem &c) {
    return std::to_string(c.id) + " " + c.cls + " \"" + c.text + "\" " + Hex(c.style) + " " +
           std::to_string(c.x) + "," + std::to_string(c.y) + "," + std::to_string(c.cx) + "," +
           std::to_string(c.cy);
}

// Covers the dialog's own fields but not its items; a test that cares for those describes them one
// by one.
std::string Describe(const Dialog &d) {
    return d.name + " \"" + d.caption + "\" " + Hex(d.style) + " " + std::to_string(d.x) + "," +
           std::to_string(d.y) + "," + std::to_string(d.cx) + "," + std::to_string(d.cy) +
           " font " + std::to_string(d.fontSize) + " \"" + d.fontName + "\"";
}

// ------------------------------------------------------- the real script

class ResourceScript : public ::testing::Test {
protected:
    // Parses the script before the first test of the suite and keeps the outcome in static
    // members, so the tests share one result. It asserts nothing itself: SetUp does that for each
    // test.
    static void SetUpTestSuite() {
        std::string error;
        parsed = ParseScript(ReadFile(kResDir / "penstand.rc"), ReaderIn(kResDir), set, error);
        parseError = error;
    }
    // A fatal failure here keeps the test body from running, so no test reads a half-filled set,
    // and the message carries the parser's own error.
    void SetUp() override { ASSERT_TRUE(parsed) << parseError; }
    // The installed set is state shared by the whole process. Clearing it here keeps one test's
    // choice, the fixture's set or the built-in one, from reaching the next test.
    void TearDown() override { Install(nullptr); }

    // Shared by all tests of the fixture, so a test must not change it. Being static, it also
    // outlives each Install(&set), which keeps the pointer.
    static inline ResourceSet set;
    static inline bool parsed = false;
    static inline std::string parseError;
};

TEST_F(ResourceScript, MenuHoldsTheBarEntriesItemsAndIds) {
    // FindMenu searches the installed set, so this has to come first.
    Install(&set);
    const Menu *menu = FindMenu("PENSTAND");
    ASSERT_NE(menu, nullptr);
    std::vector<std::string> lines;
    Flatten(menu->items, "", lines);
    const std::vector<std::string> expected = {
        "POPUP &File",
        "  &ReadMailFile 12",
        "POPUP &Delete/Undelete",
        "  &Delete\tDel 3",
        "  &Undelete\tu 7",
        "  Mark &read\tR 21",
        "  Mark u&nread\tU 22",
        "POPUP &Reply",
        "  &Forward\tCtrl+F 9",
        "  Reply&All\tCtrl+Shift+R 6",
        "  Reply&Sender\tCtrl+R 5",
        "&Compose 4",
        "POPUP C&onfigure",
        "  &Setup 8",
        "  &ReverseSort 15",
        "  &FolderFile 14",
        "  Save&Config 10",
        "  &OrigConfig 11",
        "  &Envelopes 16",
        "  &Mark read on select 23",
        "&Save 13",
        "Do&ne 2",
        "POPUP F&ind",
        "  &Find...\t/ 17",
        "  Find &next\tn 18",
        "  Find &previous\tN 19",
        "  &Go to...\tCtrl+G 20",
        "POPUP &Help",
        "  &Keys\tF1 24",
        "  &About 25",
    };
    // Comparing the whole list catches a missing, an extra and a moved entry alike, as well as a
    // changed id or shortcut text.
    EXPECT_EQ(lines, expected);
}

// Alt with a letter reaches one entry of the bar, and a letter one item of
// an open pop-up: no two share a mnemonic.
TEST_F(ResourceScript, MnemonicsAreUniqueInTheBarAndEachPopup) {
    Install(&set);
    const Menu *menu = FindMenu("PENSTAND");
    ASSERT_NE(menu, nullptr);
    // A std::function held by name, because the lambda calls itself for nested pop-ups. It returns
    // nothing, as ASSERT_NE inside it requires, and a fatal failure leaves just the current level.
    std::function<void(const std::vector<MenuItem> &, const std::string &)> check =
        [&](const std::vector<MenuItem> &items, const std::string &where) {
            // A new map for each level: F may stand for "&File" on the bar and again for
            // "&Forward" inside the Reply pop-up.
            std::map<char, std::string> seen;
            for (const MenuItem &it : items) {
                const size_t amp = it.text.find('&');
                // Without this check npos + 1 would wrap to 0, and the first letter of the text
                // would pass for its mnemonic.
                ASSERT_NE(amp, std::string::npos) << it.text << " in " << where;
                // Case is folded, as a mnemonic is typed without regard to it: "Mark u&nread"
                // gives N. The cast to unsigned char keeps toupper defined for characters above
                // 127.
                const char letter =
                    static_cast<char>(toupper(static_cast<unsigned char>(it.text[amp + 1])));
                // emplace leaves an existing entry in place and returns it with fresh false, so
                // the message can name both texts that claim the letter.
                auto [at, fresh] = seen.emplace(letter, it.text);
                EXPECT_TRUE(fresh) << it.text << " and " << at->second << " in " << where;
                if (it.popup) check(it.items, it.text);
            }
        };
    check(menu->items, "the menu bar");
}

TEST_F(ResourceScript, DialogsMatchTheirTemplates) {
    const DWORD frame = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    const DWORD child = WS_CHILD | WS_VISIBLE;
    const DWORD push = child | WS_TABSTOP | BS_PUSHBUTTON;
    const DWORD defPush = child | WS_TABSTOP | BS_DEFPUSHBUTTON;
    // Includes WS_GROUP, so the edit fields that start no group spell out their styles in the
    // table instead of using this.
    const DWORD field = child | WS_BORDER | WS_GROUP | WS_TABSTOP | ES_AUTOHSCROLL;
    // A dialog is given as name, x, y, width, height, style, caption, font size, font name and
    // items; an item as text, id, class, style, x, y, width and height. Dialogs and items are
    // matched by position, so their order must follow the script.
    const std::vector<Dialog> table = {
        {"A_SETUP",
         11,
         38,
         222,
         84,
         frame,
         "Setup",
         10,
         "System",
         {
             // The labels reach down to the next field: room for a second line.
             {"Enter your mail file name:", 101, "EDIT", child | WS_GROUP | ES_READONLY, 2, 5, 85,
              19},
             {"", 102, "EDIT", field, 88, 4, 111, 13},
             {"OK", 103, "BUTTON", push, 204, 1, 18, 13},
             {"Path for your mail folders:", 104, "EDIT", child | ES_READONLY, 2, 50, 82, 19},
             {"", 105, "EDIT", child | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 88, 45, 131, 14},
             {"Path for your output file:", 106, "STATIC", child | SS_LEFT, 2, 24, 82, 19},
             {"", 107, "EDIT", field, 88, 23, 131, 13},
             {"Cancel", IDCANCEL, "BUTTON", push, 182, 66, 37, 14},
         }},
        {"FOLDRFILES",
         10,
         35,
         140,
         124,
         frame,
         "Folder Files",
         10,
         "System",
         {
             {"", 401, "COMBOBOX", child | WS_VSCROLL | WS_TABSTOP | CBS_SORT | CBS_HASSTRINGS, 13,
              7, 75, 109},
             {"Add", 402, "BUTTON", push, 101, 7, 32, 20},
             {"Remove", 403, "BUTTON", push, 101, 38, 32, 20},
             {"Done", 404, "BUTTON", push, 101, 69, 32, 20},
         }},
        {"A_FOLDERS",
         13,
         42,
         147,
         104,
         frame,
         "Choose Folder",
         10,
         "System",
         {
             {"", 201, "COMBOBOX",
              child | WS_VSCROLL | WS_TABSTOP | CBS_SIMPLE | CBS_SORT | CBS_HASSTRINGS, 12, 9, 89,
              94},
             {"OK", 203, "BUTTON", defPush, 104, 9, 37, 20},
             {"Cancel", 202, "BUTTON", defPush, 106, 60, 37, 20},
         }},
        {"FIND",
         20,
         40,
         180,
         46,
         frame,
         "Find",
         10,
         "System",
         {
             {"", 501, "EDIT", child | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 4, 4, 172, 13},
             {"&Find", 502, "BUTTON", defPush, 4, 24, 40, 16},
             {"&Whole text", 503, "BUTTON", push, 50, 24, 60, 16},
             {"Cancel", 504, "BUTTON", push, 130, 24, 46, 16},
         }},
        {"GOTO",
         20,
         40,
         120,
         46,
         frame,
         "Go to",
         10,
         "System",
         {
             {"", 601, "EDIT", child | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 4, 4, 112, 13},
             {"OK", 602, "BUTTON", defPush, 4, 24, 46, 16},
             {"Cancel", 603, "BUTTON", push, 70, 24, 46, 16},
         }},
    };
    // Fatal, because the loop uses one index for both lists.
    ASSERT_EQ(set.dialogs.size(), table.size());
    for (size_t i = 0; i < table.size(); ++i) {
        const Dialog &got = set.dialogs[i];
        SCOPED_TRACE(table[i].name);
        EXPECT_EQ(Describe(got), Describe(table[i]));
        // The items are compared as two lists of lines, so a differing count needs no check of its
        // own and shows up in the printed difference.
        std::vector<std::string> gotItems, wantItems;
        for (const DialogItem &c : got.items) gotItems.push_back(Describe(c));
        for (const DialogItem &c : table[i].items) wantItems.push_back(Describe(c));
        EXPECT_EQ(gotItems, wantItems);
    }
}

TEST_F(ResourceScript, IconIs32By32WithTransparentCorners) {
    ASSERT_EQ(set.icons.size(), 1u);
    const IconImage &icon = set.icons[0];
    EXPECT_EQ(icon.name, "PENSTAND");
    ASSERT_EQ(icon.width, 32);
    ASSERT_EQ(icon.height, 32);
    // Guards the reads below, which reach index 31 * 32 = 992 of 1024.
    ASSERT_EQ(icon.pixels.size(), 32u * 32u);
    // Top left is empty; the envelope's outline runs along the bottom left.
    // Both show that rows come out top first.
    EXPECT_EQ(icon.pixels[0] >> 24, 0u);
    // Opaque black in the third row from the bottom. An .ico stores its rows bottom first, so a
    // decoder that did not turn them round would deliver row 31 - 29 = 2 here.
    EXPECT_EQ(icon.pixels[29 * 32 + 0], 0xFF000000u);
    EXPECT_EQ(icon.pixels[31 * 32 + 0] >> 24, 0u);
}

TEST_F(ResourceScript, NamesAreFoundWithoutRegardToCase) {
    Install(&set);
    // Install keeps the address it is given and makes no copy, so a set must live as long as it is
    // installed.
    EXPECT_EQ(Installed(), &set);
    ASSERT_NE(FindMenu("Penstand"), nullptr);
    ASSERT_NE(FindIcon("penstand"), nullptr);
    ASSERT_NE(FindDialog("a_setup"), nullptr);
    EXPECT_EQ(FindDialog("a_setup")->caption, "Setup");
    ASSERT_NE(FindDialog("FoldrFiles"), nullptr);
    EXPECT_EQ(FindDialog("FoldrFiles")->caption, "Folder Files");
    // One letter short of A_SETUP: a name has to match as a whole, not as a prefix.
    EXPECT_EQ(FindDialog("A_SETU"), nullptr);
    EXPECT_EQ(FindMenu("A_SETUP"), nullptr);  // a dialog, not a menu
    Install(nullptr);
    EXPECT_EQ(FindMenu("PENSTAND"), nullptr);
}

TEST_F(ResourceScript, BuiltInCopyIsTheScript) {
    // Installs the set built into the program, while the fixture's set still holds the freshly
    // parsed script. The two are separate objects, which is what makes the comparison mean
    // something.
    InstallProgramResources();
    const ResourceSet *built = Installed();
    ASSERT_NE(built, nullptr);
    // Fatal, since the loop below indexes both lists by the same number.
    ASSERT_EQ(built->dialogs.size(), set.dialogs.size());
    for (size_t i = 0; i < set.dialogs.size(); ++i)
        EXPECT_EQ(Describe(built->dialogs[i]), Describe(set.dialogs[i]));
    ASSERT_NE(FindMenu("PENSTAND"), nullptr);
    EXPECT_EQ(FindMenu("PENSTAND")->items.size(), set.menus[0].items.size());
    const IconImage *icon = FindIcon("PENSTAND");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->pixels, set.icons[0].pixels);
}

// ------------------------------------------------------------ the syntax

TEST(ResourceReader, AcceptsTheUsualSyntax) {
    const char *script = R"(/* a comment
   over two lines */
menu1 menu {
  popup "Say ""hi""\tnow" {
    menuitem "back\\slash", 0x1F  // hex
  }
  MenuItem "ok", IDOK
}
D Dialog 0, 0x10, 30L, 4
style WS_OVERLAPPEDWINDOW | NOT WS_THICKFRAME | 0x8
caption "C"
BEGIN
  control "", IDCANCEL, button, BS_DEFPUSHBUTTON | WS_CHILD, 1, 2, 3, 4
END
)";
    ResourceSet set;
    std::string error;
    // No file reader is passed; the script names no icon and no header, so none is needed.
    ASSERT_TRUE(ParseScript(script, nullptr, set, error)) << error;
    ASSERT_EQ(set.menus.size(), 1u);
    const Menu &m = set.menus[0];
    ASSERT_EQ(m.items.size(), 2u);
    EXPECT_TRUE(m.items[0].popup);
    EXPECT_EQ(m.items[0].text, "Say \"hi\"\tnow");
    ASSERT_EQ(m.items[0].items.size(), 1u);
    EXPECT_EQ(m.items[0].items[0].text, "back\\slash");
    // 0x1F is 31; the comment after it on the same line must not disturb the number.
    EXPECT_EQ(m.items[0].items[0].id, 31);
    EXPECT_EQ(m.items[1].id, IDOK);

    ASSERT_EQ(set.dialogs.size(), 1u);
    const Dialog &d = set.dialogs[0];
    // NOT takes a bit out of the style gathered so far: 0x00CF0000 without WS_THICKFRAME
    // (0x00040000) is 0x00CB0000, and 0x8 makes it 0x00CB0008. In the position, 0x10 reads as 16
    // and 30L as 30. With no FONT statement the size stays 0 and the name empty.
    EXPECT_EQ(Describe(d), "D \"C\" " + Hex((WS_OVERLAPPEDWINDOW & ~WS_THICKFRAME) | 0x8) +
                               " 0,16,30,4 font 0 \"\"");
    ASSERT_EQ(d.items.size(), 1u);
    // IDCANCEL stands for 2, and the unquoted class "button" comes out in capitals.
    EXPECT_EQ(Describe(d.items[0]),
              "2 BUTTON \"\" " + Hex(WS_CHILD | BS_DEFPUSHBUTTON) + " 1,2,3,4");
}

// Ids named by #define, in the script or in a header it includes, stand
// for their numbers; the directives' lines keep the line count.
TEST(ResourceReader, DefinesAndIncludedHeadersNameIds) {
    const char *script =
        "// the ids\n#include \"ids.h\"\n  #define IDC_X 0x10 // hex\n"
        "M MENU\nBEGIN\n  MENUITEM \"a\", IDM_A\n  MENUITEM \"b\", IDM_B | 4\nEND\n"
        "D DIALOG 1, 2, 3, 4\nBEGIN\n"
        "  CONTROL \"\", IDC_X, \"EDIT\", WS_CHILD, 1, 2, 3, 4\nEND\n"
        "M MENU BEGIN END\n";
    const FileReader reader = [](const std::string &name, std::string &bytes) {
        if (name != "ids.h") return false;
        bytes = "// ids\r\n#pragma once\r\nint x;\r\n#define IDM_A 7\r\n#define IDM_B 2\r\n";
        return true;
    };
    ResourceSet set;
    std::string error;
    EXPECT_FALSE(ParseScript(script, reader, set, error));
    EXPECT_EQ(error, "line 13: a menu named M is already defined");
    // Keeps the characters before the last "M MENU", which drops the duplicate menu and leaves a
    // script that parses.
    const std::string good(script, std::string_view(script).rfind("M MENU"));
    // The set from the failed parse is used again on purpose: finding exactly one menu afterwards
    // shows that nothing was left over from the first attempt.
    ASSERT_TRUE(ParseScript(good, reader, set, error)) << error;
    ASSERT_EQ(set.menus.size(), 1u);
    ASSERT_EQ(set.menus[0].items.size(), 2u);
    EXPECT_EQ(set.menus[0].items[0].id, 7);
    // Constants and numbers combine with |, so IDM_B | 4 is 2 | 4 = 6.
    EXPECT_EQ(set.menus[0].items[1].id, 6);
    ASSERT_EQ(set.dialogs.size(), 1u);
    ASSERT_EQ(set.dialogs[0].items.size(), 1u);
    EXPECT_EQ(set.dialogs[0].items[0].id, 16);
}

TEST(ResourceReader, MalformedScriptsReportTheLine) {
    const struct {
        const char *script;
        const char *error;
    } cases[] = {
        {"M MENU\nBEGIN\n  MENUITEM \"a\", 1\n", "line 2: BEGIN has no matching END"},
        {"M MENU\nBEGIN\n  POPUP \"p\" {\n  MENUITEM \"a\", 1\n}\n",
         "line 2: BEGIN has no matching END"},
        {"D DIALOG 1, 2, 3, 4\nSTYLE WS_CHILD |\n  WS_BOGUS\nBEGIN END",
         "line 3: unknown constant WS_BOGUS"},
        {"D DIALOG 1, 2, , 4", "line 1: expected a number for the width, found ,"},
        {"M MENU\nBEGIN\n  MENUITEM \"a\",\nEND",
         "line 4: expected a number for the item's "
         "id, found END"},
        {"D DIALOG 1, 2, 3, 4\nBEGIN\n CONTROL \"a\", 1, \"EDIT\", WS_CHILD, 1, 2, 3\nEND",
         "line 4: expected ',' after the width, found END"},
        {"M MENU\nBEGIN\n  MENUITEM \"abc, 1\nEND", "line 3: string is not closed"},
        {"M MENU\nBEGIN\n  MENUITEM \"abc\\\n\", 1\nEND", "line 3: string is not closed"},
        {"M MENU BEGIN END\n/* open\n\n", "line 2: comment /* is not closed"},
        {"S STRINGTABLE\nBEGIN END", "line 1: unknown statement STRINGTABLE"},
        {"\"M\" MENU BEGIN END", "line 1: expected the name of a resource, found \"M\""},
        {"M MENU\nBEGIN\n  ITEM \"a\", 1\nEND", "line 3: unknown statement ITEM in a menu"},
        {"D DIALOG 1, 2, 3, 4\nTITLE \"t\"\nBEGIN END",
         "line 2: unknown statement TITLE in a dialog"},
        {"D DIALOG 1, 2, 3, 4\nBEGIN\n LTEXT \"a\", 1, 2, 3, 4, 5\nEND",
         "line 3: unknown statement LTEXT in a dialog"},
        {"D DIALOG 1, 2, 3, 4\nBEGIN\n CONTROL \"\", 1, \"SCROLLBAR\", 0, 1, 2, 3, 4\nEND",
         "line 3: unknown control class \"SCROLLBAR\""},
        {"D DIALOG 1, 2x, 3, 4", "line 1: malformed number 2x"},
        {"D DIALOG 1, 0x, 3, 4", "line 1: malformed number 0x"},
        {"D DIALOG 1, 0x100000000, 3, 4", "line 1: number 0x100000000 does not fit in 32 bits"},
        {"M MENU\nBEGIN\n  MENUITEM \"a\\q\", 1\nEND", "line 3: unknown escape \\q"},
        {"M MENU BEGIN MENUITEM \"a\"; 1 END", "line 1: unexpected character ';'"},
        {"M MENU BEGIN END\nm MENU BEGIN END", "line 2: a menu named m is already defined"},
        {"I ICON\n\"missing.ico\"", "line 2: cannot read the icon file \"missing.ico\""},
        {"I ICON \"text.ico\"", "line 1: \"text.ico\" is not an icon (.ico) that can be read"},
        {"I ICON pen", "line 1: expected the icon's file name in quotes, found pen"},
        {"#define A\nM MENU BEGIN END", "line 1: #define takes a name and a number"},
        {"#define A 1 2", "line 1: #define takes a name and a number"},
        {"#define A 1\n#define A 2", "line 2: A is already defined"},
        {"#define IDOK 9", "line 1: IDOK is already defined"},
        {"// ids\n#include \"gone.h\"", "line 2: cannot read \"gone.h\""},
        {"#include ids.h", "line 1: #include takes a file name in quotes"},
        {"#include \"ids.h\"\n#define IDM_B 3", "line 2: IDM_B is already defined"},
        {"#include \"bad.h\"", "line 1: bad.h line 2: #define takes a name and a number"},
        {"#if 0\n#endif", "line 1: unknown directive #if"},
        {"#define IDM_A 1\nM MENU\nBEGIN\n  MENUITEM \"a\", IDM_Q\nEND",
         "line 4: unknown constant IDM_Q"},
    };
    // Serves the three names the cases need: a file that can be read but is no icon, a header
    // whose IDM_B clashes with a later #define, and a header whose value in parentheses does not
    // count as a number. For other names it returns false, which leads to the "cannot read"
    // messages.
    const FileReader reader = [](const std::string &name, std::string &bytes) {
        if (name == "text.ico")
            bytes = "this is no icon at all, only text";
        else if (name == "ids.h")
            bytes = "#pragma once\n#define IDM_B 2\n";
        else if (name == "bad.h")
            bytes = "// ids\n#define IDM_C (3)\n";
        else
            return false;
        return true;
    };
    for (const auto &c : cases) {
        // A new set and error for each case, so an earlier case can neither cause nor hide a
        // failure.
        ResourceSet set;
        std::string error;
        EXPECT_FALSE(ParseScript(c.script, reader, set, error)) << c.script;
        EXPECT_EQ(error, c.error) << c.script;
    }
}

// Pop-ups nest up to 16 deep; the one past that is named by its line, also
// in a script nested far deeper than a reader that recursed without a bound
// could take.
TEST(ResourceReader, PopupsNestOnlySoDeep) {
    auto nested = [](int depth) {
        std::string s = "M MENU\nBEGIN\n";
        for (int i = 0; i < depth; ++i) s += "POPUP \"p\"\nBEGIN\n";
        s += "MENUITEM \"a\", 1\n";
        for (int i = 0; i < depth; ++i) s += "END\n";
        return s + "END\n";
    };
    ResourceSet set;
    std::string error;
    ASSERT_TRUE(ParseScript(nested(16), nullptr, set, error)) << error;
    const MenuItem *deepest = &set.menus[0].items[0];
    // Starts at level 1 and goes down 15 times to reach level 16, whose first entry is the item.
    for (int i = 1; i < 16; ++i) deepest = &deepest->items[0];
    EXPECT_EQ(deepest->items[0].id, 1);
    for (int depth : {17, 60000}) {
        ResourceSet none;
        EXPECT_FALSE(ParseScript(nested(depth), nullptr, none, error));
        // Two lines for each level, after the menu's own two.
        EXPECT_EQ(error, "line 35: pop-ups are nested more than 16 deep");
    }
}

TEST(ResourceReader, EveryStyleConstantOfTheHeaderIsKnown) {
    // The header is read as text when the test runs, so a style constant added to it fails here
    // until ConstantValue knows it too.
    const std::string header = ReadFile(fs::path(PENSTAND_SOURCE_DIR) / "src/win/windows.h");
    // Every "#define NAME" line whose name is of a family a script may use.
    std::istringstream lines(header);
    std::string line;
    int found = 0;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string define, name;
        // Splits at white space, so an empty line leaves both words empty and is skipped by the
        // next check.
        words >> define >> name;
        if (define != "#define") continue;
        // "WS_CHILD" gives "WS_". A name without an underscore gives an empty family, because npos
        // + 1 is 0; that is why IDOK and IDCANCEL are compared by their full names.
        const std::string family = name.substr(0, name.find('_') + 1);
        if (family != "WS_" && family != "ES_" && family != "LBS_" && family != "CBS_" &&
            family != "BS_" && family != "SS_" && family != "DS_" && name != "IDOK" &&
            name != "IDCANCEL")
            continue;
        DWORD v;
        // Not fatal, so one run lists all the missing names.
        EXPECT_TRUE(ConstantValue(name, v)) << name;
        ++found;
    }
    // ReadFile returns an empty string for a header it cannot open, and the loop would then pass
    // without checking anything. A minimum count rules that out.
    EXPECT_GT(found, 40);
    DWORD v = 0;
    ASSERT_TRUE(ConstantValue("WS_OVERLAPPEDWINDOW", v));
    EXPECT_EQ(v, 0x00CF0000u);
    ASSERT_TRUE(ConstantValue("IDCANCEL", v));
    EXPECT_EQ(v, 2u);
    EXPECT_FALSE(ConstantValue("ws_child", v));  // constants are spelt as in the header
    EXPECT_FALSE(ConstantValue("WM_CREATE", v));
}

// ----------------------------------------------------------------- icons

// An .ico of one image. Rows are given top first: palette indices for 1 to
// 8 bits a pixel, 0xAARRGGBB for 24 and 32; in the mask an 'x' is transparent.
std::string MakeIco(int w, int h, int bpp, const std::vector<uint32_t> &palette,
                    const std::vector<std::vector<uint32_t>> &rows,
                    const std::vector<std::string> &mask) {
    // Appends the low n bytes of v, lowest first, the byte order of an .ico: put(s, 40, 4) adds 28
    // 00 00 00 in hex.
    auto put = [](std::string &s, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    std::string image;
    put(image, 40, 4);
    put(image, w, 4);
    // The header counts the colour rows and the mask rows together, hence twice the height.
    put(image, 2 * h, 4);
    put(image, 1, 2);
    put(image, bpp, 2);
    for (int i = 0; i < 4; ++i) put(image, 0, 4);  // compression, size, resolution
    // The number of palette entries really written, which may be fewer than the depth allows; the
    // short palette cases rely on it.
    put(image, static_cast<uint32_t>(palette.size()), 4);
    put(image, 0, 4);
    for (uint32_t c : palette) put(image, c, 4);
    // The format stores rows from the bottom up, while the rows argument has them top first.
    for (int y = h - 1; y >= 0; --y) {
        std::string row;
        if (bpp >= 24) {
            // Low byte first turns 0xAARRGGBB into blue, green, red and, at 32 bits, alpha. At 24
            // bits the top byte is dropped.
            for (uint32_t p : rows[y]) put(row, p, bpp / 8);
        } else {
            std::vector<uint8_t> bits((w * bpp + 7) / 8);
            // The leftmost pixel takes the highest bits of a byte. At 4 bits, indices 1, 2, 3 are
            // shifted by 4, 0 and 4 and give the bytes 12 30 in hex.
            for (int x = 0; x < w; ++x)
                bits[x * bpp / 8] |= rows[y][x] << (8 - bpp - (x * bpp) % 8);
            row.assign(bits.begin(), bits.end());
        }
        // Colour rows are padded to a multiple of four bytes: two pixels of 24 bits are 6 bytes
        // and become 8.
        row.resize((row.size() + 3) / 4 * 4, '\0');
        image += row;
    }
    for (int y = h - 1; y >= 0; --y) {
        // The mask has one bit a pixel whatever the colour depth, with rows padded to 32 bits:
        // widths 1 to 32 take 4 bytes and 33 takes 8. A set bit means transparent. Characters of a
        // mask string past the width are not read.
        std::string row((w + 31) / 32 * 4, '\0');
        for (int x = 0; x < w; ++x)
            if (mask[y][x] == 'x') row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
        image += row;
    }
    // The directory comes last because its entry needs the size of the finished image. It has 6
    // bytes of header (type 1 for an icon, one image) and a 16-byte entry, so the image starts at
    // offset 22.
    std::string ico;
    put(ico, 0, 2);
    put(ico, 1, 2);
    put(ico, 1, 2);
    put(ico, w, 1);
    put(ico, h, 1);
    put(ico, 0, 2);
    put(ico, 1, 2);
    put(ico, bpp, 2);
    put(ico, static_cast<uint32_t>(image.size()), 4);
    put(ico, 22, 4);
    return ico + image;
}

TEST(ResourceIcon, DecodesPalettedAndTrueColourImagesWithTheirMask) {
    const uint32_t red = 0xFF0000, green = 0x00FF00, blue = 0x0000FF;
    // A masked pixel comes out as 0, colour included. In the 4-bit case the lower row {15, 0, 1}
    // with mask "x.." gives 0, opaque black and opaque red. At 32 bits the stored alpha is kept,
    // as in 0x80FF0000, unless it is zero throughout the image; then the unmasked pixels become
    // opaque.
    const struct {
        const char *what;
        std::string ico;
        std::vector<uint32_t> pixels;
    } cases[] = {
        {"4-bit",
         MakeIco(3, 2, 4, {0, red, green, blue, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFFFFFF},
                 {{1, 2, 3}, {15, 0, 1}}, {"...", "x.."}),
         {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0, 0xFF000000, 0xFFFF0000}},
        {"8-bit with a short palette",
         MakeIco(2, 1, 8, {blue, green}, {{1, 0}}, {"..."}),
         {0xFF00FF00, 0xFF0000FF}},
        {"1-bit",
         MakeIco(9, 1, 1, {0, 0xFFFFFF}, {{1, 0, 0, 0, 0, 0, 0, 0, 1}}, {".........."}),
         {0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000,
          0xFF000000, 0xFFFFFFFF}},
        {"24-bit with padded rows",
         MakeIco(2, 2, 24, {}, {{red, green}, {blue, 0x123456}}, {"..", "x."}),
         {0xFFFF0000, 0xFF00FF00, 0, 0xFF123456}},
        {"32-bit with alpha",
         MakeIco(2, 2, 32, {}, {{0x80FF0000, 0xFF00FF00}, {0, 0xFF0000FF}}, {"..", ".x"}),
         {0x80FF0000, 0xFF00FF00, 0, 0}},
        {"32-bit without alpha is opaque",
         MakeIco(2, 1, 32, {}, {{0x00FF0000, 0x0000FF00}}, {"x."}),
         {0, 0xFF00FF00}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        IconImage icon;
        ASSERT_TRUE(DecodeIcon(c.ico, icon));
        EXPECT_EQ(icon.width * icon.height, static_cast<int>(c.pixels.size()));
        EXPECT_EQ(icon.pixels, c.pixels);
    }
}

TEST(ResourceIcon, RejectsWhatIsNoUsableIcon) {
    const std::string good =
        MakeIco(2, 2, 4, std::vector<uint32_t>(16, 0), {{1, 2}, {3, 4}}, {"..", ".."});
    IconImage icon;
    // Proves the base image decodes, so a rejection below comes from the change made to it.
    ASSERT_TRUE(DecodeIcon(good, icon));
    // Returns a copy with one byte replaced; good itself stays as it is for the next case.
    auto with = [&](size_t offset, char byte) {
        std::string s = good;
        s[offset] = byte;
        return s;
    };
    // Offsets below 22 lie in the directory: 2 is the type, 4 the count, and 6 + 15 the top byte
    // of the image's offset, which turns 22 into 0x10000016. Offsets from 22 on lie in the image
    // header: 4 is the width, 14 the bits a pixel and 16 the compression. In the short palette
    // case, pixel index 2 has just entries 0 and 1 to choose from.
    const struct {
        const char *what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"a cursor", with(2, 2)},
        {"no images", with(4, 0)},
        {"image past the end", with(6 + 15, 0x10)},
        {"truncated", good.substr(0, good.size() - 1)},
        {"16 bits a pixel", with(22 + 14, 16)},
        {"compressed", with(22 + 16, 1)},
        {"zero width", with(22 + 4, 0)},
        {"index past a short palette", MakeIco(2, 1, 4, {0, 0}, {{1, 2}}, {".."})},
        {"PNG image", good.substr(0, 22) + "\x89PNG\r\n\x1a\n" + std::string(64, '\0')},
    };
    for (const auto &c : cases) {
        IconImage out;
        EXPECT_FALSE(DecodeIcon(c.bytes, out)) << c.what;
    }
}

// ---------------------------------------------------------- the build step

// Runs rcgen in dir and returns its exit status, with its error output in err.
int RunRcgen(const fs::path &dir, const std::string &args, std::string &err) {
    // The redirection empties this file at each run, so err holds the output of the latest run
    // alone.
    const fs::path errFile = dir / "stderr.txt";
    // Running from dir lets the arguments, and so the paths in rcgen's messages, stay relative.
    // The quotes let paths contain spaces; args is left unquoted so that the shell splits it into
    // words.
    const std::string cmd = "cd '" + dir.string() + "' && '" PENSTAND_RCGEN "' " + args + " 2>'" +
                            errFile.string() + "'";
    const int status = std::system(cmd.c_str());
    err = ReadFile(errFile);
    // std::system returns a wait status, which has to be unpacked. A command that did not exit
    // normally gives -1, which matches neither the 0 nor the 1 the test expects.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ResourceBuildStep, StopsOnAMalformedScriptAndReadsFilesNextToTheScript) {
    // A writable array, because mkdtemp puts the real name over the X characters. The path may be
    // taken from it only after that call.
    char tmpl[] = "/tmp/rcgen_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl;
    fs::create_directory(dir / "res");
    WriteFile(dir / "res/bad.rc", "M MENU\nBEGIN\n  MENUITEM \"a\", NOPE\nEND\n");
    std::string err;
    EXPECT_EQ(RunRcgen(dir, "res/bad.rc out.cpp", err), 1);
    EXPECT_EQ(err, "res/bad.rc:3: unknown constant NOPE\n");
    // A failed run must leave no output behind that a later build step could take for a good one.
    EXPECT_FALSE(fs::exists(dir / "out.cpp"));

    // rcgen runs in dir, where there is no pen.ico; the script's "pen.ico" is found only if it is
    // looked up beside the script in res.
    fs::copy_file(kResDir / "penstand.ico", dir / "res/pen.ico");
    WriteFile(dir / "res/good.rc", "P ICON \"pen.ico\"\n");
    // The gen directory does not exist yet, so rcgen has to create it for its output.
    EXPECT_EQ(RunRcgen(dir, "res/good.rc gen/out.cpp", err), 0) << err;
    EXPECT_EQ(err, "");
    EXPECT_TRUE(fs::exists(dir / "gen/out.cpp"));

    EXPECT_EQ(RunRcgen(dir, "res/none.rc out.cpp", err), 1);
    // With no script to point into, the message has no line number.
    EXPECT_EQ(err, "res/none.rc: cannot read the resource script\n");
    fs::remove_all(dir);
}

}  // namespace

// A loaded menu's items keep a check mark each, set by command id; another
// copy of the same menu has its own.
TEST_F(ResourceScript, MenuItemsKeepCheckMarksByCommandId) {
    // Command 16 used below is "&Envelopes" inside the Configure pop-up, so finding it by id means
    // searching below the bar.
    Install(&set);
    HMENU menu = LoadMenu(0, "PENSTAND");
    HMENU other = LoadMenu(0, "PENSTAND");
    ASSERT_NE(menu, 0);
    EXPECT_EQ(GetMenuState(menu, 16, MF_BYCOMMAND), static_cast<UINT>(MF_UNCHECKED));
    // CheckMenuItem returns the state from before the call, so the first check reports unchecked
    // and the later uncheck reports checked. GetMenuState then confirms the new state.
    EXPECT_EQ(CheckMenuItem(menu, 16, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
    EXPECT_EQ(GetMenuState(menu, 16, MF_BYCOMMAND), static_cast<UINT>(MF_CHECKED));
    EXPECT_EQ(GetMenuState(other, 16, MF_BYCOMMAND), static_cast<UINT>(MF_UNCHECKED));
    EXPECT_EQ(CheckMenuItem(menu, 16, MF_BYCOMMAND | MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));
    EXPECT_EQ(GetMenuState(menu, 16, MF_BYCOMMAND), static_cast<UINT>(MF_UNCHECKED));
    // A bar item works as a pop-up's does; an id the menu lacks is refused.
    EXPECT_EQ(CheckMenuItem(menu, 4, MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
    EXPECT_EQ(GetMenuState(menu, 4, MF_BYCOMMAND), static_cast<UINT>(MF_CHECKED));
    // All bits set marks an unknown id, which keeps it distinct from the unchecked state.
    // GetMenuState answers the same way for a menu handle of 0.
    EXPECT_EQ(CheckMenuItem(menu, 999, MF_CHECKED), static_cast<DWORD>(-1));
    EXPECT_EQ(GetMenuState(0, 16, MF_BYCOMMAND), static_cast<UINT>(-1));
}
