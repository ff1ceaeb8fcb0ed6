// The key table is the one source of the keys: the menu's items show its
// keys, and the README and the manual page list its rows as it makes them.
#include "shell/keys.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "state/ids.h"
#include "win/resource.h"

namespace {

std::string ReadFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void Items(const std::vector<win::res::MenuItem> &items, std::map<int, std::string> &keys) {
    for (const auto &it : items) {
        if (it.popup) {
            Items(it.items, keys);
            continue;
        }
        size_t tab = it.text.find('\t');
        keys[it.id] = tab == std::string::npos ? "" : it.text.substr(tab + 1);
    }
}

TEST(Keys, MenuItemsShowTheTablesKeys) {
    win::res::InstallProgramResources();
    const win::res::Menu *menu = win::res::FindMenu("PENSTAND");
    ASSERT_NE(menu, nullptr);
    std::map<int, std::string> shown;
    Items(menu->items, shown);
    for (const auto &[id, key] : shown) {
        SCOPED_TRACE("menu item " + std::to_string(id));
        EXPECT_EQ(key, MenuKeyOf(static_cast<UINT>(id)));
    }
    for (const KeyRow &row : KeyTable()) {
        if (row.menu == 0) continue;
        EXPECT_TRUE(shown.count(static_cast<int>(row.menu))) << "no menu item " << row.menu;
    }
}

// Every key the table gives a command to is one key in one place: two rows
// with the same key would leave the second unreachable.
TEST(Keys, NoKeyIsTakenTwice) {
    std::set<std::string> seen;
    for (const KeyRow &row : KeyTable()) {
        for (const KeyStroke &k : row.keys) {
            if (k.place == KeyPlace::Layer) continue;
            std::string key = std::to_string(k.vk) + "/" + std::to_string(k.ch) + "/" +
                              std::to_string(k.ctrl) + std::to_string(k.shift);
            EXPECT_TRUE(seen.insert(key).second) << k.name;
        }
    }
}

TEST(Keys, ReadmeAndManualPageListTheTable) {
    std::string readme = ReadFile(PENSTAND_SOURCE_DIR "/README.md");
    EXPECT_NE(readme.find(KeysMarkdown()), std::string::npos)
        << "README.md should hold, under its Keys heading:\n"
        << KeysMarkdown();
    std::string man = ReadFile(PENSTAND_SOURCE_DIR "/docs/penstand.1");
    EXPECT_NE(man.find(KeysManPage()), std::string::npos)
        << "docs/penstand.1 should hold, in its KEYS section:\n"
        << KeysManPage();
}

TEST(Keys, TextLinesKeepToTheirWidth) {
    std::string text = KeysText(78);
    std::istringstream lines(text);
    std::string line;
    size_t rows = 0;
    while (std::getline(lines, line)) {
        EXPECT_LE(line.size(), 78u) << line;
        if (line.rfind("  ", 0) == 0 && line[2] != ' ') ++rows;
    }
    EXPECT_EQ(rows, KeyTable().size());
}

}  // namespace
