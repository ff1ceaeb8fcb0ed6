// The lines of a list box, without painting or input.
//
// Lines live in a sequence of chunks of a few hundred lines each, so that
// inserting or deleting anywhere, at the top included, moves at most one
// chunk's worth of entries; finding a line by index is a binary search of
// where each chunk starts, a table made again after the list changes.
// A chunk keeps its lines' bytes together in one block, in the order they
// came, and a list of where each line's bytes are, in line order: a list of
// tens of thousands of lines is a few hundred allocations, not one a line.
//
// A line may be put in as a key in place of its text (InsertKey): its text
// is asked of the model's source when it is first needed, and kept. A list
// of tens of thousands of lines of which a screenful is shown makes a
// screenful of texts. Once more than kMadeMost texts are kept, the next
// change gives them all back, and each is asked again when next needed:
// a list of a million lines scrolled through, or changed line by line,
// keeps no more than that many (a source gives a key the same text each
// time).
#pragma once

#ifndef PENSTAND_WIN_CONTROLS_INTERNALS
#error "listmodel.h belongs to the controls' library"
#endif

#include <cstdint>
#include <deque>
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
    // Makes the text of a line put in by its key; written into out (of
    // kSourceMax bytes), returning its length.
    using Source = size_t (*)(uint64_t key, char *out, size_t max);
    // Gives a line's new key for its key.
    using KeyMap = uint64_t (*)(uint64_t key);
    static constexpr size_t kSourceMax = 1024;
    static constexpr size_t kMadeMost = 4096;

    int Count() const { return count_; }
    // 0 <= index < Count(). The view holds until the list next changes.
    std::string_view At(int index) const;
    // 0 <= index < Count(). The key of a line put in by its key, without
    // making its text; false for a line put in as text.
    bool KeyAt(int index, uint64_t *key) const;
    // Inserts before index; 0 <= index <= Count().
    void Insert(int index, std::string_view text);
    // Inserts before index a line whose text the source makes from key when
    // it is first needed; without a source, the line is empty.
    void InsertKey(int index, uint64_t key);
    // The source of lines put in by their keys; lines already made keep
    // their texts.
    void SetSource(Source source) { source_ = source; }
    // Inserts in text order (CompareListText), after any line equal to
    // text; returns the new line's index.
    int AddSorted(std::string_view text);
    // 0 <= index < Count().
    void Erase(int index);
    void Clear();
    // Reverses the order of the lines.
    void Reverse();
    // Every line put in by its key takes map(key) as its key; its text is
    // made again when it is next needed.
    void MapKeys(KeyMap map);
    // The first line after `after` (-1: from the top), going round past the
    // end, that begins with prefix without regard to case; -1 when none.
    int FindPrefix(int after, std::string_view prefix) const;

private:
    // A chunk is split when it grows past twice this size.
    static constexpr size_t kChunk = 256;
    // The room a chunk's block starts with: enough for a short line each.
    static constexpr size_t kChunkBytes = 4096;
    // Where a line's text is: `size` bytes at `at` in its chunk's block;
    // or, for a line put in by its key, the key in `at` until its text is
    // made, then its place among made_, which keeps the key beside the text.
    // Twelve bytes a line: a list of a million lines holds a million.
    enum class Kind : uint32_t { Bytes, Key, Made };
#pragma pack(push, 4)
    struct Span {
        uint64_t at;
        uint32_t size : 30;  // a line's text is less than 1 GB (Insert cuts it there)
        Kind kind : 2;
    };
#pragma pack(pop)
    static_assert(sizeof(Span) == 12);
    static constexpr size_t kLineMax = (size_t{1} << 30) - 1;
    struct MadeLine {
        uint64_t key;
        std::string text;
    };
    struct Chunk {
        std::vector<Span> lines;
        std::string bytes;
        size_t dead = 0;  // bytes of erased lines still in `bytes`

        // Appends the lines [from, to) of `source` to this chunk.
        void Take(const Chunk &source, size_t from, size_t to);
    };

    // The chunk that holds index (or, for index == Count(), the last one)
    // and the index within it.
    std::pair<size_t, size_t> Locate(int index) const;
    // Puts a line into chunk as its line i.
    static void Add(Chunk &chunk, size_t i, std::string_view text);
    static void Add(Chunk &chunk, size_t i, Span span);
    void InsertSpan(int index, std::string_view text, Span span);
    // After a change: the made texts given back where more than kMadeMost
    // are kept, every line made from a key being that key again.
    void SettleMade();
    // Line i of chunk, its text made first when it is a key.
    std::string_view Line(const Chunk &chunk, size_t i) const;

    // Mutable: a line's text is made when it is first read.
    mutable std::vector<Chunk> chunks_;
    mutable std::deque<MadeLine> made_;  // a deque: its texts never move
    // starts_[c]: the index of chunk c's first line, while startsValid_.
    mutable std::vector<int> starts_;
    mutable bool startsValid_ = false;
    int count_ = 0;
    Source source_ = nullptr;
};

}  // namespace win
