/*
 * Stores and searches the lines of a list as chunks of small entries that point to text, hold a
 * key, or point to a text made from a key. Reads go through Locate to find the chunk and then
 * Line, which may turn a key into a made text even in a const method. Insertions pass through
 * InsertSpan, which splits chunks, and each change to their contents marks the table of chunk
 * starts stale. No chunk is left empty between calls, and the searches depend on that. Made texts
 * are dropped only by changes, never by reads.
 */
#include "listmodel.h"

#include <algorithm>
#include <cassert>
#include <cstddef>

namespace win {

namespace {

// Folding upwards decides where punctuation falls: '_' lies between 'Z' and 'a', so it sorts after
// every letter.
unsigned char Fold(unsigned char c) {
    return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
}

}  // namespace

int CompareListText(std::string_view a, std::string_view b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        int d = Fold(a[i]) - Fold(b[i]);
        if (d != 0) return d;
    }
    // The shorter text comes first when it is a prefix of the other: "ab" goes before "ABC".
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    // Reached only when the folded texts match. "ABC" then sorts before "abc", and 0 is left for
    // identical bytes.
    return a.compare(b);
}

void ListModel::Chunk::Take(const Chunk &source, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
        Span span = source.lines[i];
        // Only Bytes entries refer to their chunk's block, so only they need their bytes copied
        // and their offset set again. A 20-byte line appended to a block of 100 gets offset 120 -
        // 20 = 100. Key and Made entries are valid in any chunk.
        if (span.kind == Kind::Bytes) {
            bytes.append(source.bytes, span.at, span.size);
            span.at = bytes.size() - span.size;
        }
        lines.push_back(span);
    }
}

void ListModel::Add(Chunk &chunk, size_t i, std::string_view text) {
    text = text.substr(0, kLineMax);
    if (chunk.bytes.empty()) chunk.bytes.reserve(kChunkBytes);
    // The offset is the block's size before the append, so the span must be built first. The bytes
    // go at the end of the block wherever the line goes; only the entry is placed at i.
    Span span{chunk.bytes.size(), static_cast<uint32_t>(text.size()), Kind::Bytes};
    chunk.bytes.append(text);
    chunk.lines.insert(chunk.lines.begin() + static_cast<ptrdiff_t>(i), span);
}

void ListModel::Add(Chunk &chunk, size_t i, Span span) {
    chunk.lines.insert(chunk.lines.begin() + static_cast<ptrdiff_t>(i), span);
}

std::string_view ListModel::Line(const Chunk &chunk, size_t i) const {
    // The chunk is one of chunks_, which are mutable.
    Span &span = const_cast<Span &>(chunk.lines[i]);
    if (span.kind == Kind::Key) {
        char text[kSourceMax];
        // The length a source returns is capped at the buffer's size, so a larger answer cannot
        // read past it.
        size_t len = source_ ? std::min(source_(span.at, text, sizeof text), sizeof text) : 0;
        made_.push_back(MadeLine{span.at, std::string(text, len)});
        span = Span{made_.size() - 1, static_cast<uint32_t>(len), Kind::Made};
    }
    // Making more texts appends to a deque, which leaves existing elements in place, so views
    // handed out earlier stay good.
    if (span.kind == Kind::Made) return made_[span.at].text;
    return {chunk.bytes.data() + span.at, span.size};
}

std::pair<size_t, size_t> ListModel::Locate(int index) const {
    // Needs at least one chunk. InsertSpan sees to that before it calls here with an empty list.
    assert(index >= 0 && index <= count_ && "list index out of range");
    // Lines are mostly added at the end: that needs no walk.
    if (index == count_) return {chunks_.size() - 1, chunks_.back().lines.size()};
    if (!startsValid_) {
        starts_.resize(chunks_.size());
        int at = 0;
        for (size_t c = 0; c < chunks_.size(); ++c) {
            starts_[c] = at;
            at += static_cast<int>(chunks_[c].lines.size());
        }
        startsValid_ = true;
    }
    // The last chunk that starts at or before index.
    auto c = static_cast<size_t>(std::upper_bound(starts_.begin(), starts_.end(), index) -
                                 starts_.begin() - 1);
    // With starts 0, 300 and 500, index 300 falls in chunk 1 at offset 0, and index 299 in chunk 0
    // at offset 299.
    return {c, static_cast<size_t>(index - starts_[c])};
}

std::string_view ListModel::At(int index) const {
    assert(index >= 0 && index < count_ && "list index out of range");
    auto [c, i] = Locate(index);
    return Line(chunks_[c], i);
}

bool ListModel::KeyAt(int index, uint64_t *key) const {
    assert(index >= 0 && index < count_ && "list index out of range");
    auto [c, i] = Locate(index);
    const Span &span = chunks_[c].lines[i];
    if (span.kind == Kind::Bytes) return false;
    *key = span.kind == Kind::Key ? span.at : made_[span.at].key;
    return true;
}

void ListModel::Insert(int index, std::string_view text) {
    InsertSpan(index, text, Span{0, 0, Kind::Bytes});
    SettleMade();
}

void ListModel::InsertKey(int index, uint64_t key) {
    InsertSpan(index, {}, Span{key, 0, Kind::Key});
    SettleMade();
}

void ListModel::SettleMade() {
    if (made_.size() <= kMadeMost) return;
    // Every entry must be turned back into its key before made_ is cleared, because the key is
    // held only there while the text exists.
    for (Chunk &chunk : chunks_) {
        for (Span &span : chunk.lines) {
            if (span.kind == Kind::Made) span = Span{made_[span.at].key, 0, Kind::Key};
        }
    }
    made_.clear();
}

// Inserts text, or, for a span that is not Bytes, the span.
void ListModel::InsertSpan(int index, std::string_view text, Span span) {
    assert(index >= 0 && index <= count_ && "list index out of range");
    if (chunks_.empty()) chunks_.emplace_back();
    auto [c, i] = Locate(index);
    // Raised only after Locate, which compares index with the old count to recognise an insertion
    // at the end.
    ++count_;
    startsValid_ = false;
    auto add = [&](Chunk &chunk, size_t at) {
        if (span.kind == Kind::Bytes)
            Add(chunk, at, text);
        else
            Add(chunk, at, span);
    };
    // Appending to a chunk of 512 lines starts a new one and copies nothing, so a list built from
    // its end keeps full chunks. An insertion in the middle makes 513 and splits them into 256 and
    // 257.
    if (chunks_[c].lines.size() >= 2 * kChunk && (i == 0 || i == chunks_[c].lines.size())) {
        // A full chunk's first or last place (where lists grow): a new
        // chunk before or after it.
        size_t at = i == 0 ? c : c + 1;
        chunks_.emplace(chunks_.begin() + static_cast<ptrdiff_t>(at));
        add(chunks_[at], 0);
        return;
    }
    Chunk &chunk = chunks_[c];
    add(chunk, i);
    if (chunk.lines.size() > 2 * kChunk) {
        // Both halves get fresh blocks holding only their own lines.
        Chunk head, tail;
        head.Take(chunk, 0, kChunk);
        tail.Take(chunk, kChunk, chunk.lines.size());
        // chunk refers into chunks_, so it is assigned before the insert below, which may move the
        // elements.
        chunk = std::move(head);
        chunks_.insert(chunks_.begin() + static_cast<ptrdiff_t>(c) + 1, std::move(tail));
    }
}

// The lines must already be in CompareListText order. Comparing makes the texts of the keyed lines
// it looks at; Insert settles them afterwards.
int ListModel::AddSorted(std::string_view text) {
    // The first chunk whose last line sorts after text takes it.
    auto chunk = std::upper_bound(chunks_.begin(), chunks_.end(), text,
                                  [&](std::string_view t, const Chunk &ch) {
                                      return CompareListText(t, Line(ch, ch.lines.size() - 1)) < 0;
                                  });
    int index = 0;
    for (auto it = chunks_.begin(); it != chunk; ++it) index += static_cast<int>(it->lines.size());
    if (chunk != chunks_.end()) {
        size_t lo = 0, hi = chunk->lines.size();
        // Finds the place after any equal lines: for "b" among "a", "b", "b", "c", lo goes from 0
        // to 3 and stops there.
        while (lo < hi) {
            size_t mid = (lo + hi) / 2;
            if (CompareListText(text, Line(*chunk, mid)) < 0)
                hi = mid;
            else
                lo = mid + 1;
        }
        index += static_cast<int>(lo);
    }
    Insert(index, text);
    return index;
}

void ListModel::Erase(int index) {
    assert(index >= 0 && index < count_ && "list index out of range");
    auto [c, i] = Locate(index);
    Chunk &chunk = chunks_[c];
    // A keyed line has no bytes in the block, so it adds nothing to dead.
    if (chunk.lines[i].kind == Kind::Bytes) chunk.dead += chunk.lines[i].size;
    chunk.lines.erase(chunk.lines.begin() + static_cast<ptrdiff_t>(i));
    --count_;
    startsValid_ = false;
    if (chunk.lines.empty()) {
        chunks_.erase(chunks_.begin() + static_cast<ptrdiff_t>(c));
    } else if (chunk.dead > chunk.bytes.size() / 2) {
        // Mostly erased bytes: the chunk is rewritten with its live lines.
        Chunk live;
        // In a block of 100 bytes, 51 dead ones bring the rewrite and 50 do not. The new chunk
        // starts with dead at 0.
        live.Take(chunk, 0, chunk.lines.size());
        chunk = std::move(live);
    }
    SettleMade();
}

void ListModel::Clear() {
    chunks_.clear();
    made_.clear();
    count_ = 0;
    startsValid_ = false;
}

void ListModel::Reverse() {
    std::reverse(chunks_.begin(), chunks_.end());
    // Both levels must turn: chunks [a b] [c] become [c] [b a]. Only entries move, while the text
    // blocks stay as they are.
    for (Chunk &chunk : chunks_) std::reverse(chunk.lines.begin(), chunk.lines.end());
    startsValid_ = false;
}

void ListModel::MapKeys(KeyMap map) {
    for (Chunk &chunk : chunks_) {
        for (Span &span : chunk.lines) {
            if (span.kind == Kind::Made)
                span = Span{map(made_[span.at].key), 0, Kind::Key};
            else if (span.kind == Kind::Key)
                span.at = map(span.at);
        }
    }
    // No line refers to a made text any more.
    made_.clear();
}

int ListModel::FindPrefix(int after, std::string_view prefix) const {
    if (count_ == 0) return -1;
    // With 5 lines and after = 3, the order is 4, 0, 1, 2, 3, so the line `after` itself is tried
    // last. An empty prefix matches the first line tried.
    int start = (after < 0 || after >= count_) ? 0 : after + 1;
    for (int k = 0; k < count_; ++k) {
        int index = (start + k) % count_;
        std::string_view line = At(index);
        if (line.size() < prefix.size()) continue;
        bool match = true;
        for (size_t i = 0; i < prefix.size() && match; ++i)
            match = Fold(line[i]) == Fold(prefix[i]);
        if (match) return index;
    }
    return -1;
}

}  // namespace win
