// The list box's line model against a vector of strings: inserts at any
// place (of texts, or of keys whose texts the model asks for when it first
// reads them), sorted adds, erases, clears and prefix searches give what the
// vector gives, and every line reads back as it went in.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fuzz_common.h"
#include "win/controls/listmodel.h"

namespace {

int Sign(int v) {
    return v < 0 ? -1 : v > 0;
}

bool NoCasePrefix(const std::string &s, const std::string &p) {
    if (p.size() > s.size()) return false;
    for (size_t i = 0; i < p.size(); ++i) {
        auto f = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (f(s[i]) != f(p[i])) return false;
    }
    return true;
}

// The texts of keyed lines: key k is the k-th text given.
std::vector<std::string> g_keyed;

size_t KeyedText(uint64_t key, char *out, size_t max) {
    const std::string &t = g_keyed.at(key);
    size_t n = std::min(t.size(), max);
    t.copy(out, n);
    return n;
}

// A new key for a keyed line: the key next to it, where there is one.
uint64_t NeighbourKey(uint64_t key) {
    return (key ^ 1) < g_keyed.size() ? key ^ 1 : key;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzedDataProvider in(data, size);
    win::ListModel m;
    m.SetSource(KeyedText);
    g_keyed.clear();
    std::vector<std::string> v;
    std::vector<long long> keys;  // each line's key, or -1 for a text
    // Many lines make chunks split and empty out.
    const int bulk = in.ConsumeIntegralInRange<int>(0, 3) * 300;
    while (in.remaining_bytes() > 0) {
        int op = in.ConsumeIntegralInRange<int>(0, 8);
        std::string text = in.ConsumeRandomLengthString(10);
        int index = in.ConsumeIntegralInRange<int>(0, static_cast<int>(v.size()));
        int repeat = (op == 0 || op == 6) && bulk > 0 ? bulk : 1;
        // Keyed lines may stay unread through the next operations.
        bool readBack = op != 6 || in.ConsumeBool();
        for (int r = 0; r < repeat; ++r) {
            switch (op) {
                case 0:
                    m.Insert(index, text);
                    v.insert(v.begin() + index, text);
                    keys.insert(keys.begin() + index, -1);
                    break;
                case 1: {
                    int got = m.AddSorted(text);
                    auto at = std::upper_bound(v.begin(), v.end(), text,
                                               [](const std::string &a, const std::string &b) {
                                                   return win::CompareListText(a, b) < 0;
                                               });
                    // Where the lines are in order, the new one goes after
                    // those equal to it; anywhere, it goes between a line
                    // not after it and one after it.
                    bool sorted = std::is_sorted(v.begin(), v.end(),
                                                 [](const std::string &a, const std::string &b) {
                                                     return win::CompareListText(a, b) < 0;
                                                 });
                    if (sorted) fuzz::Check(got == at - v.begin(), "AddSorted index");
                    auto g = static_cast<size_t>(got);
                    fuzz::Check(g <= v.size() &&
                                    (g == 0 || win::CompareListText(v[g - 1], text) <= 0) &&
                                    (g == v.size() || win::CompareListText(text, v[g]) < 0),
                                "AddSorted puts the line in its place");
                    v.insert(v.begin() + got, text);
                    keys.insert(keys.begin() + got, -1);
                    break;
                }
                case 2:
                    if (v.empty()) break;
                    index = std::min(index, static_cast<int>(v.size()) - 1);
                    m.Erase(index);
                    v.erase(v.begin() + index);
                    keys.erase(keys.begin() + index);
                    break;
                case 6:
                    m.InsertKey(index, g_keyed.size());
                    keys.insert(keys.begin() + index, static_cast<long long>(g_keyed.size()));
                    g_keyed.push_back(text + std::to_string(r));
                    v.insert(v.begin() + index, g_keyed.back());
                    break;
                case 7:
                    m.Reverse();
                    std::reverse(v.begin(), v.end());
                    std::reverse(keys.begin(), keys.end());
                    break;
                case 8:
                    m.MapKeys(NeighbourKey);
                    for (size_t i = 0; i < v.size(); ++i) {
                        if (keys[i] < 0) continue;
                        keys[i] =
                            static_cast<long long>(NeighbourKey(static_cast<uint64_t>(keys[i])));
                        v[i] = g_keyed[static_cast<size_t>(keys[i])];
                    }
                    break;
                case 3:
                    if (index % 7 == 0) {
                        m.Clear();
                        v.clear();
                        keys.clear();
                    }
                    break;
                default: {
                    int after = index - 1;
                    int want = -1;
                    for (size_t k = 1; k <= v.size() && want < 0; ++k) {
                        size_t i = (static_cast<size_t>(after + 1) + k - 1) % v.size();
                        if (NoCasePrefix(v[i], text)) want = static_cast<int>(i);
                    }
                    fuzz::Check(m.FindPrefix(after, text) == want, "FindPrefix");
                    break;
                }
            }
        }
        fuzz::Check(m.Count() == static_cast<int>(v.size()), "count");
        if (!readBack) continue;
        for (size_t i = 0; i < v.size(); ++i)
            fuzz::Check(m.At(static_cast<int>(i)) == v[i], "line " + std::to_string(i));
        // The order is a total one, blind to the case of ASCII letters
        // until the bytes decide.
        if (!v.empty()) {
            const std::string &a = v[static_cast<size_t>(index) % v.size()];
            const std::string &b = v[static_cast<size_t>(index) * 7 % v.size()];
            fuzz::Check(Sign(win::CompareListText(a, b)) == -Sign(win::CompareListText(b, a)),
                        "CompareListText is antisymmetric");
            std::string upper = a;
            for (char &c : upper)
                if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            fuzz::Check(Sign(win::CompareListText(a, upper)) == Sign(a.compare(upper)),
                        "texts that differ in case only are ordered by their bytes");
        }
    }
    return 0;
}
