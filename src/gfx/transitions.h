// The two screen transitions paced by the vertical retrace: the interlaced reveal (row and
// column passes, every fourth line) and the block wipe (10x10 blocks in sixteen steps).
#pragma once

#include <cstdint>
#include <span>

#include "machine/pc.h"

namespace tovel {

void InterlaceReveal(std::span<const std::uint8_t, pc::kScreenBytes> picture);
void BlockWipe(std::span<const std::uint8_t, pc::kScreenBytes> picture);

}  // namespace tovel
