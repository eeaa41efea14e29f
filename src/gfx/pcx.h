// The PCX picture loader: a 320x200 8-bit run-length encoded picture with its 256-colour
// palette appended. Any failure ends the program with a run-time error naming the file.
#pragma once

#include <cstdint>
#include <string_view>

#include "gfx/types.h"

namespace tovel {

// The file as the loader reads it (the data generator and the tests write it so too).
inline constexpr std::uint32_t kPcxHeaderBytes = 128;
// Everything behind the header is read into one block of the screen's size.
inline constexpr std::uint32_t kPcxLargestFileBytes = kPcxHeaderBytes + pc::kScreenBytes;
// A byte with both top bits set is a run: its low six bits repeat the next byte.
inline constexpr std::uint8_t kPcxRunFlags = 0xC0;
inline constexpr std::uint8_t kPcxRunCountMask = 0x3F;
inline constexpr int kPcxLongestRun = kPcxRunCountMask;
// The palette follows the image data behind this byte, in 8-bit values.
inline constexpr std::uint8_t kPcxPaletteMarker = 12;
inline constexpr int kPcxPaletteShift = 2;  // 8-bit file values to the colour table's 6 bits

void LoadPcx(std::string_view fileName, Palette palette, PictureBuffer picture);

}  // namespace tovel
