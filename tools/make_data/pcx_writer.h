// ZSoft PCX version 5, 8 bits in one plane, run-length encoded row by row, with the
// 256-colour palette behind the image data: the subset the intro's loader reads.
#pragma once

#include <cstdint>
#include <vector>

#include "canvas.h"

namespace tovel::art {

inline constexpr int kPcxHeaderBytes = 128;
inline constexpr std::uint8_t kPcxPaletteMarker = 12;
// The loader reads everything behind the header into one 64,000-byte block.
inline constexpr std::size_t kPcxLargestFile = 128 + 64'000;

std::vector<std::uint8_t> EncodePcx(const Picture& picture);

}  // namespace tovel::art
