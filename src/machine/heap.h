// A DOS-style heap: blocks taken from and given back to a fixed arena, first fit, in
// 8-byte units like the Pascal heap manager, with the largest free block known.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace pc {

class Heap {
  public:
    static constexpr std::uint32_t kGranule = 8;
    static constexpr std::uint32_t kDefaultCapacity = 512 * 1024;

    explicit Heap(std::uint32_t capacity = kDefaultCapacity);

    // nullptr when no free block is large enough.
    std::uint8_t* Take(std::uint32_t bytes);
    // false when block is not the start of a taken block of that size.
    bool GiveBack(std::uint8_t* block, std::uint32_t bytes);

    std::uint32_t LargestFree() const;
    std::uint32_t FreeTotal() const;
    std::uint32_t capacity() const { return static_cast<std::uint32_t>(arena_.size()); }
    std::size_t TakenBlocks() const { return taken_.size(); }

  private:
    static std::uint32_t Rounded(std::uint32_t bytes);

    std::vector<std::uint8_t> arena_;
    std::map<std::uint32_t, std::uint32_t> free_;   // offset -> length, coalesced
    std::map<std::uint32_t, std::uint32_t> taken_;  // offset -> rounded length
};

}  // namespace pc
