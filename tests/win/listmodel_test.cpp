#include "controls/listmodel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Lines(const win::ListModel &m) {
    std::vector<std::string> out;
    for (int i = 0; i < m.Count(); ++i) out.emplace_back(m.At(i));
    return out;
}

TEST(ListModel, CompareFoldsCaseAndBreaksTiesByBytes) {
    struct Case {
        const char *a, *b;
        int sign;
    } cases[] = {
        {"apple", "Banana", -1},
        {"Apple", "apple", -1},
        {"apple", "APPLE", 1},
        {"abc", "abcd", -1},
        {"", "a", -1},
        {"x", "x", 0},
        {"[", "a", 1},                 // '[' sorts after the folded 'A'
        {"   2 R a", "  10 R b", -1},  // right-aligned numbers in number order
    };
    for (const Case &c : cases) {
        int r = win::CompareListText(c.a, c.b);
        int sign = (r > 0) - (r < 0);
        EXPECT_EQ(sign, c.sign) << c.a << " vs " << c.b;
    }
}

TEST(ListModel, AddSortedKeepsTextOrderAndEqualLinesInArrival) {
    win::ListModel m;
    for (const char *s : {"delta", "Bravo", "alpha", "charlie", "bravo", "Bravo"}) m.AddSorted(s);
    EXPECT_EQ(Lines(m),
              (std::vector<std::string>{"alpha", "Bravo", "Bravo", "bravo", "charlie", "delta"}));
    EXPECT_EQ(m.AddSorted("zulu"), 6);
    EXPECT_EQ(m.AddSorted("Aardvark"), 0);
}

TEST(ListModel, SortedAcrossManyChunks) {
    win::ListModel m;
    // Numbers right-aligned in four columns, added in a scrambled order.
    for (int k = 0; k < 5000; ++k) {
        int n = (k * 7919) % 5000 + 1;
        char buf[16];
        snprintf(buf, sizeof buf, "%4d", n);
        m.AddSorted(buf);
    }
    ASSERT_EQ(m.Count(), 5000);
    for (int i = 0; i < m.Count(); ++i)
        ASSERT_EQ(std::stoi(std::string(m.At(i))), i + 1) << "at " << i;
}

TEST(ListModel, InsertEraseAtEveryPlace) {
    win::ListModel m;
    std::vector<std::string> ref;
    // Top, end and middle insertions over several chunk splits, checked
    // against a plain vector.
    for (int k = 0; k < 3000; ++k) {
        std::string s = std::to_string(k);
        int at = k % 3 == 0 ? 0 : k % 3 == 1 ? m.Count() : m.Count() / 2;
        m.Insert(at, s);
        ref.insert(ref.begin() + at, s);
    }
    for (int k = 0; k < 2000; ++k) {
        int at = (k * 31) % m.Count();
        m.Erase(at);
        ref.erase(ref.begin() + at);
    }
    EXPECT_EQ(Lines(m), ref);
    m.Clear();
    EXPECT_EQ(m.Count(), 0);
    m.Insert(0, "again");
    EXPECT_EQ(Lines(m), (std::vector<std::string>{"again"}));
}

TEST(ListModel, ReversingByMovingTheLastLine) {
    // The way a list is reversed in place: take the last line to index i.
    win::ListModel m;
    const int n = 32767;
    for (int i = 0; i < n; ++i) m.Insert(m.Count(), std::to_string(i));
    for (int i = 0; i < n; ++i) {
        std::string last(m.At(n - 1));
        m.Erase(n - 1);
        m.Insert(i, last);
    }
    for (int i = 0; i < n; i += 997) ASSERT_EQ(m.At(i), std::to_string(n - 1 - i));
    EXPECT_EQ(m.At(n - 1), "0");
}

// Lines put in by their keys: each text is made once, when it is first
// read, and the list reads as if the texts had been put in.
int g_made = 0;
size_t KeyText(uint64_t key, char *out, size_t max) {
    ++g_made;
    std::string s = "key " + std::to_string(key);
    s.copy(out, max);
    return std::min(s.size(), max);
}

TEST(ListModel, KeyedLinesAreMadeWhenFirstRead) {
    win::ListModel m;
    m.SetSource(KeyText);
    g_made = 0;
    std::vector<std::string> ref;
    // Keys and texts mixed, at the top, the end and the middle, over several
    // chunk splits; then erasures, some of lines never read.
    for (uint32_t k = 0; k < 3000; ++k) {
        int at = k % 3 == 0 ? 0 : k % 3 == 1 ? m.Count() : m.Count() / 2;
        if (k % 4 == 0) {
            m.Insert(at, "text " + std::to_string(k));
            ref.insert(ref.begin() + at, "text " + std::to_string(k));
        } else {
            m.InsertKey(at, k);
            ref.insert(ref.begin() + at, "key " + std::to_string(k));
        }
    }
    EXPECT_EQ(m.At(1500), ref[1500]);
    EXPECT_EQ(m.At(1500), ref[1500]);
    EXPECT_LE(g_made, 1);
    // A line's key, read or not, is had without making its text; a line of
    // text has none.
    for (int at : {0, 1, 1500, 2999}) {
        uint64_t key = 0;
        const bool keyed = ref[static_cast<size_t>(at)].compare(0, 4, "key ") == 0;
        EXPECT_EQ(m.KeyAt(at, &key), keyed) << at;
        if (keyed) {
            EXPECT_EQ("key " + std::to_string(key), ref[static_cast<size_t>(at)]) << at;
        }
    }
    EXPECT_LE(g_made, 1);
    for (int k = 0; k < 1000; ++k) {
        int at = (k * 31) % m.Count();
        m.Erase(at);
        ref.erase(ref.begin() + at);
    }
    EXPECT_LE(g_made, 1);
    int keyed = static_cast<int>(std::count_if(
        ref.begin(), ref.end(), [](const std::string &l) { return l.compare(0, 4, "key ") == 0; }));
    EXPECT_EQ(Lines(m), ref);
    EXPECT_LE(g_made, keyed + 1);
    EXPECT_EQ(Lines(m), ref);
    EXPECT_LE(g_made, keyed + 1);
    // A search reads the lines as texts.
    const std::string &prefix = ref[1000];
    auto first = std::find_if(ref.begin(), ref.end(), [&](const std::string &l) {
        return l.compare(0, prefix.size(), prefix) == 0;
    });
    EXPECT_EQ(m.FindPrefix(-1, prefix), first - ref.begin());
    // Without a source a keyed line is empty; a sorted insertion compares
    // with it as with any line.
    m.Clear();
    m.SetSource(nullptr);
    m.InsertKey(0, 7);
    m.Insert(1, "b");
    EXPECT_EQ(m.AddSorted("a"), 1);
    EXPECT_EQ(Lines(m), (std::vector<std::string>{"", "a", "b"}));
}

// A list read whole keeps its many texts only until it next changes: then
// they are made again as they are read, and are the same.
TEST(ListModel, ManyMadeTextsAreGivenBackAtAChange) {
    win::ListModel m;
    m.SetSource(KeyText);
    const int n = static_cast<int>(win::ListModel::kMadeMost) * 2;
    for (int k = 0; k < n; ++k) m.InsertKey(k, static_cast<uint64_t>(k));
    g_made = 0;
    const std::vector<std::string> whole = Lines(m);
    EXPECT_EQ(g_made, n);
    EXPECT_EQ(Lines(m), whole);
    EXPECT_EQ(g_made, n);
    m.Erase(n - 1);
    g_made = 0;
    EXPECT_EQ(m.At(10), "key 10");
    EXPECT_EQ(g_made, 1);
    uint64_t key = 0;
    EXPECT_TRUE(m.KeyAt(10, &key));
    EXPECT_EQ(key, 10u);
    // A few made texts are kept across changes.
    m.InsertKey(0, 99999);
    g_made = 0;
    EXPECT_EQ(m.At(11), "key 10");
    EXPECT_EQ(g_made, 0);
}

// Reversal and new keys on a list of texts, keys and made keys over many
// chunks: the order and the texts are those of a plain list, keys above 32
// bits survive, and only the lines read are made.
uint64_t NextKey(uint64_t key) {
    return key + (uint64_t{1} << 40);
}

TEST(ListModel, ReverseAndMapKeysKeepEveryLine) {
    win::ListModel m;
    m.SetSource(KeyText);
    std::vector<std::string> ref;
    std::vector<bool> keyed;
    const uint64_t big = uint64_t{1} << 33;
    for (int k = 0; k < 5000; ++k) {
        int at = k % 5 == 0 ? 0 : m.Count();
        if (k % 7 == 0) {
            m.Insert(at, "text " + std::to_string(k));
            ref.insert(ref.begin() + at, "text " + std::to_string(k));
            keyed.insert(keyed.begin() + at, false);
        } else {
            m.InsertKey(at, big + static_cast<uint64_t>(k));
            ref.insert(ref.begin() + at, "key " + std::to_string(big + static_cast<uint64_t>(k)));
            keyed.insert(keyed.begin() + at, true);
        }
    }
    for (int i = 0; i < m.Count(); i += 13) ASSERT_EQ(m.At(i), ref[static_cast<size_t>(i)]);
    g_made = 0;
    m.Reverse();
    std::reverse(ref.begin(), ref.end());
    std::reverse(keyed.begin(), keyed.end());
    EXPECT_EQ(g_made, 0);
    EXPECT_EQ(Lines(m), ref);
    m.Reverse();
    m.Reverse();
    m.Erase(0);
    ref.erase(ref.begin());
    keyed.erase(keyed.begin());
    m.Insert(2500, "middle");
    ref.insert(ref.begin() + 2500, "middle");
    keyed.insert(keyed.begin() + 2500, false);
    EXPECT_EQ(Lines(m), ref);

    // Made and not yet made lines alike take their new keys.
    m.MapKeys(NextKey);
    for (size_t i = 0; i < ref.size(); ++i) {
        if (keyed[i])
            ref[i] = "key " + std::to_string(std::stoull(ref[i].substr(4)) + (uint64_t{1} << 40));
    }
    EXPECT_EQ(Lines(m), ref);
    EXPECT_EQ(win::ListModel().Count(), 0);
    win::ListModel empty;
    empty.Reverse();
    empty.MapKeys(NextKey);
    EXPECT_EQ(empty.Count(), 0);
}

TEST(ListModel, FindPrefixGoesRoundWithoutCase) {
    win::ListModel m;
    for (const char *s : {"Inbox", "junk", "INcoming", "work"}) m.Insert(m.Count(), s);
    struct Case {
        int after;
        const char *prefix;
        int want;
    } cases[] = {
        {-1, "in", 0}, {0, "in", 2}, {2, "in", 0}, {-1, "J", 1},
        {-1, "x", -1}, {1, "", 2},   {3, "", 0},   {-1, "inboxes", -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(m.FindPrefix(c.after, c.prefix), c.want) << c.after << " " << c.prefix;
    EXPECT_EQ(win::ListModel().FindPrefix(-1, ""), -1);
}

}  // namespace
