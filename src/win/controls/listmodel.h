// The lines of a list box, without painting or input.
//
// Lines live in a sequence of chunks of a few hundred lines each, so that
// inserting or deleting anywhere, at the top included, moves at most one
// chunk's worth of entries; finding a line by index walks the chunk sizes.
// A chunk keeps its lines' bytes together in one block, in the order they
// came, and a list of where each line's bytes are, in line order: a list of
// tens of thousands of lines is a few hundred allocations, not one a line.
#pragma once

#ifndef PENSTAND_WIN_CONTROLS_INTERNALS
#error "listmodel.h belongs to the controls' library"
#endif

#include <cstdint>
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
    // 0 <= index < Count(). The view holds until the list next changes.
    std::string_view At(int index) const;
    // Inserts before index; 0 <= index <= Count().
    void Insert(int index, std::string_view text);
    // Inserts in text order (CompareListText), after any line equal to
    // text; returns the new line's index.
    int AddSorted(std::string_view text);
    // 0 <= index < Count().
    void Erase(int index);
    void Clear();
    // The first line after `after` (-1: from the top), going round past the
    // end, that begins with prefix without regard to case; -1 when none.
    int FindPrefix(int after, std::string_view prefix) const;

private:
    // A chunk is split when it grows past twice this size.
    static constexpr size_t kChunk = 256;
    // The room a chunk's block starts with: enough for a short line each.
    static constexpr size_t kChunkBytes = 4096;
    struct Span {
        uint32_t at;
        uint32_t size;
    };
    struct Chunk {
        std::vector<Span> lines;
        std::string bytes;
        size_t dead = 0;  // bytes of erased lines still in `bytes`

        std::string_view Line(size_t i) const {
            return {bytes.data() + lines[i].at, lines[i].size};
        }
        // Appends the lines [from, to) of `source` to this chunk.
        void Take(const Chunk &source, size_t from, size_t to);
    };

    // The chunk that holds index (or, for index == Count(), the last one)
    // and the index within it.
    std::pair<size_t, size_t> Locate(int index) const;
    // Puts text into chunk as its line i.
    static void Add(Chunk &chunk, size_t i, std::string_view text);

    std::vector<Chunk> chunks_;
    int count_ = 0;
};

}  // namespace win
