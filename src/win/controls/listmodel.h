// The lines of a list box, without painting or input.
//
// Lines live in a sequence of chunks of a few hundred lines each, so that
// inserting or deleting anywhere, at the top included, moves at most one
// chunk's worth of entries; finding a line by index walks the chunk sizes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace win {

// Orders list lines as a sorted list box does: without regard to case
// (ASCII letters folded), and texts that are equal that way by their bytes.
// Negative, 0 or positive as a is before, equal to or after b.
int CompareListText(std::string_view a, std::string_view b);

class ListModel {
public:
    int Count() const { return count_; }
    // 0 <= index < Count().
    const std::string &At(int index) const;
    // Inserts before index; 0 <= index <= Count().
    void Insert(int index, std::string text);
    // Inserts in text order (CompareListText), after any line equal to
    // text; returns the new line's index.
    int AddSorted(std::string text);
    // 0 <= index < Count().
    void Erase(int index);
    void Clear();
    // The first line after `after` (-1: from the top), going round past the
    // end, that begins with prefix without regard to case; -1 when none.
    int FindPrefix(int after, std::string_view prefix) const;

private:
    // A chunk is split when it grows past twice this size.
    static constexpr size_t kChunk = 256;
    using Chunk = std::vector<std::string>;

    // The chunk that holds index (or, for index == Count(), the last one)
    // and the index within it.
    std::pair<size_t, size_t> Locate(int index) const;

    std::vector<Chunk> chunks_;
    int count_ = 0;
};

}  // namespace win
