// The heap's free list: first-fit allocation and merging on release.
#include "machine/heap.h"

#include <algorithm>
#include <iterator>

namespace pc {

// Blocks are ranges of one arena, whose size is cut to a multiple of 8, and free_ and taken_
// between them cover it without overlap. Take moves a range from the first to the second, and
// GiveBack moves it back. Because GiveBack joins a range with its free neighbours, no two free
// ranges ever touch, so LargestFree is the largest block Take can give.
Heap::Heap(std::uint32_t capacity) : arena_(capacity / kGranule * kGranule) {
    if (!arena_.empty()) free_[0] = static_cast<std::uint32_t>(arena_.size());
}

std::uint32_t Heap::Rounded(std::uint32_t bytes) {
    // Zero bytes still cost one unit, so every block has its own offset: 0 and 8 give 8, 9 gives
    // 16.
    return (std::max<std::uint32_t>(bytes, 1) + kGranule - 1) / kGranule * kGranule;
}

std::uint8_t* Heap::Take(std::uint32_t bytes) {
    const std::uint32_t need = Rounded(bytes);
    for (auto it = free_.begin(); it != free_.end(); ++it) {
        if (it->second < need) continue;
        const std::uint32_t offset = it->first;
        const std::uint32_t rest = it->second - need;
        free_.erase(it);
        if (rest > 0) free_[offset + need] = rest;
        taken_[offset] = need;
        return arena_.data() + offset;
    }
    return nullptr;
}

bool Heap::GiveBack(std::uint8_t* block, std::uint32_t bytes) {
    if (block < arena_.data() || block >= arena_.data() + arena_.size()) return false;
    const auto offset = static_cast<std::uint32_t>(block - arena_.data());
    const auto it = taken_.find(offset);
    if (it == taken_.end() || it->second != Rounded(bytes)) return false;
    std::uint32_t start = offset;
    std::uint32_t length = it->second;
    taken_.erase(it);

    auto next = free_.lower_bound(start);
    if (next != free_.end() && next->first == start + length) {
        length += next->second;
        // next moves on to the following range, so that std::prev still finds the one before the
        // block.
        next = free_.erase(next);
    }
    if (next != free_.begin()) {
        auto prev = std::prev(next);
        if (prev->first + prev->second == start) {
            start = prev->first;
            length += prev->second;
            free_.erase(prev);
        }
    }
    free_[start] = length;
    return true;
}

std::uint32_t Heap::LargestFree() const {
    std::uint32_t largest = 0;
    for (const auto& [offset, length] : free_) largest = std::max(largest, length);
    return largest;
}

std::uint32_t Heap::FreeTotal() const {
    std::uint32_t total = 0;
    for (const auto& [offset, length] : free_) total += length;
    return total;
}

}  // namespace pc
