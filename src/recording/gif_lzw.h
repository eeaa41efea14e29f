// The LZW compression of a GIF image's colour indices (variable code width from the
// minimum code size + 1 up to 12 bits, a clear code first and whenever the table fills,
// the end code last), packed least significant bit first.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace recording {

inline constexpr int kGifLargestCodeBits = 12;

// indices each below 1 << minCodeSize; minCodeSize from 2 to 8.
std::vector<std::uint8_t> GifLzwEncode(std::span<const std::uint8_t> indices, int minCodeSize);

}  // namespace recording
