// Resources: menus, dialog templates and icons, read from a resource
// script in the usual RC syntax (MENU / POPUP / MENUITEM, DIALOG with STYLE,
// CAPTION, FONT and CONTROL lines, ICON with a file name).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "windows.h"

namespace win::res {

struct MenuItem {
    std::string text;  // with its "&" mnemonic marker
    int id = 0;        // 0 for a pop-up
    bool popup = false;
    bool checked = false;         // shows a check mark (CheckMenuItem)
    std::vector<MenuItem> items;  // the pop-up's items
};

struct Menu {
    std::string name;
    std::vector<MenuItem> items;  // the menu bar, left to right
};

struct DialogItem {
    std::string text;
    int id = 0;
    std::string cls;  // upper case: "EDIT", "BUTTON", "STATIC", "LISTBOX", "COMBOBOX"
    DWORD style = 0;
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
};

struct Dialog {
    std::string name;
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    DWORD style = 0;
    std::string caption;
    int fontSize = 0;
    std::string fontName;
    std::vector<DialogItem> items;  // in template order
};

struct IconImage {
    std::string name;
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB, row by row from the top
};

struct ResourceSet {
    std::vector<Menu> menus;
    std::vector<Dialog> dialogs;
    std::vector<IconImage> icons;
};

// Reads the bytes of a file that the script names (an icon), relative to
// the script; false when it cannot.
using FileReader = std::function<bool(const std::string &name, std::string &bytes)>;

// Parses a resource script. On a malformed script it returns false and error
// holds "line N: what is wrong".
bool ParseScript(std::string_view text, const FileReader &readFile, ResourceSet &out,
                 std::string &error);

// Decodes an .ico file (its first image); false when it is not one.
bool DecodeIcon(std::string_view bytes, IconImage &out);

// The value of a style or constant name (WS_CHILD, ES_READONLY, IDOK, ...);
// false when the name is unknown.
bool ConstantValue(std::string_view name, DWORD &value);

// The resources the layer looks names up in (matched without regard to
// case). The program installs its own before its entry point runs.
void Install(const ResourceSet *set);
const ResourceSet *Installed();
const Menu *FindMenu(std::string_view name);
const Dialog *FindDialog(std::string_view name);
const IconImage *FindIcon(std::string_view name);

// Parses and installs the resources built into the program (generated from
// res/penstand.rc at build time).
void InstallProgramResources();

}  // namespace win::res
