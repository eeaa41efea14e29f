// The run-time library's random generator: a 32-bit linear congruential generator that
// starts from seed 0 on every run, so every run draws the same numbers.
#pragma once

#include <cstdint>

namespace pc {

class RandomGenerator {
  public:
    static constexpr std::uint32_t kMultiplier = 134'775'813;
    static constexpr std::uint32_t kIncrement = 1;

    // 0..n-1, 0 when n is 0; always advances.
    std::uint16_t Next(std::uint16_t n) {
        seed_ = seed_ * kMultiplier + kIncrement;
        return static_cast<std::uint16_t>((static_cast<std::uint64_t>(seed_) * n) >> 32);
    }
    std::uint32_t seed() const { return seed_; }

  private:
    std::uint32_t seed_ = 0;
};

}  // namespace pc
