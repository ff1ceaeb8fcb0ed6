#include "listmodel.h"

#include <algorithm>
#include <cassert>
#include <cstddef>

namespace win {

namespace {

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
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

std::pair<size_t, size_t> ListModel::Locate(int index) const {
    assert(index >= 0 && index <= count_ && "list index out of range");
    // Lines are mostly added at the end: that needs no walk.
    if (index == count_) return {chunks_.size() - 1, chunks_.back().size()};
    size_t rest = static_cast<size_t>(index);
    for (size_t c = 0; c < chunks_.size(); ++c) {
        if (rest < chunks_[c].size()) return {c, rest};
        rest -= chunks_[c].size();
    }
    return {chunks_.size() - 1, chunks_.back().size()};
}

const std::string &ListModel::At(int index) const {
    assert(index >= 0 && index < count_ && "list index out of range");
    auto [c, i] = Locate(index);
    return chunks_[c][i];
}

void ListModel::Insert(int index, std::string text) {
    assert(index >= 0 && index <= count_ && "list index out of range");
    if (chunks_.empty()) chunks_.emplace_back();
    auto [c, i] = Locate(index);
    Chunk &chunk = chunks_[c];
    chunk.insert(chunk.begin() + static_cast<ptrdiff_t>(i), std::move(text));
    ++count_;
    if (chunk.size() > 2 * kChunk) {
        Chunk tail(std::make_move_iterator(chunk.begin() + kChunk),
                   std::make_move_iterator(chunk.end()));
        chunk.resize(kChunk);
        chunks_.insert(chunks_.begin() + static_cast<ptrdiff_t>(c) + 1, std::move(tail));
    }
}

int ListModel::AddSorted(std::string text) {
    // The first chunk whose last line sorts after text takes it.
    auto chunk = std::upper_bound(
        chunks_.begin(), chunks_.end(), text,
        [](const std::string &t, const Chunk &ch) { return CompareListText(t, ch.back()) < 0; });
    int index = 0;
    for (auto it = chunks_.begin(); it != chunk; ++it) index += static_cast<int>(it->size());
    if (chunk != chunks_.end()) {
        auto pos = std::upper_bound(chunk->begin(), chunk->end(), text,
                                    [](const std::string &t, const std::string &line) {
                                        return CompareListText(t, line) < 0;
                                    });
        index += static_cast<int>(pos - chunk->begin());
    }
    Insert(index, std::move(text));
    return index;
}

void ListModel::Erase(int index) {
    assert(index >= 0 && index < count_ && "list index out of range");
    auto [c, i] = Locate(index);
    Chunk &chunk = chunks_[c];
    chunk.erase(chunk.begin() + static_cast<ptrdiff_t>(i));
    --count_;
    if (chunk.empty()) chunks_.erase(chunks_.begin() + static_cast<ptrdiff_t>(c));
}

void ListModel::Clear() {
    chunks_.clear();
    count_ = 0;
}

int ListModel::FindPrefix(int after, std::string_view prefix) const {
    if (count_ == 0) return -1;
    int start = (after < 0 || after >= count_) ? 0 : after + 1;
    for (int k = 0; k < count_; ++k) {
        int index = (start + k) % count_;
        const std::string &line = At(index);
        if (line.size() < prefix.size()) continue;
        bool match = true;
        for (size_t i = 0; i < prefix.size() && match; ++i)
            match = Fold(line[i]) == Fold(prefix[i]);
        if (match) return index;
    }
    return -1;
}

}  // namespace win
