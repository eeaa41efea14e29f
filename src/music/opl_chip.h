// The sound chip as the module player sees it: one register write at a time. Which chip
// or host is behind it is not the player's business.
#pragma once

#include <cstdint>

namespace tovel {

class OplChip {
  public:
    virtual ~OplChip() = default;
    virtual void Write(std::uint8_t reg, std::uint8_t value) = 0;
};

}  // namespace tovel
