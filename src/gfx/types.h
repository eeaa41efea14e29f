// The shared picture types: a PictureBuffer laid out like Screen and a Palette of 256
// red, green, blue entries (6-bit values), both heap blocks taken and given back by their
// owner.
#pragma once

#include <cstdint>
#include <span>

#include "machine/pc.h"

namespace tovel {

using PictureBuffer = std::span<std::uint8_t, pc::kScreenBytes>;
using Palette = std::span<std::uint8_t, pc::kDacBytes>;
using ConstPalette = std::span<const std::uint8_t, pc::kDacBytes>;

inline constexpr std::uint8_t kWhite = pc::kDacMaxValue;  // each component of white

inline PictureBuffer TakePictureBuffer() {
    return PictureBuffer(pc::GetMem(pc::kScreenBytes), pc::kScreenBytes);
}
inline void ReleasePictureBuffer(PictureBuffer picture) {
    pc::FreeMem(picture.data(), pc::kScreenBytes);
}
inline Palette TakePalette() {
    return Palette(pc::GetMem(pc::kDacBytes), pc::kDacBytes);
}
inline void ReleasePalette(Palette palette) {
    pc::FreeMem(palette.data(), pc::kDacBytes);
}

}  // namespace tovel
