// ZSoft PCX version 5, 8 bits in one plane, run-length encoded row by row, with the
// 256-colour palette behind the image data: the subset the intro's loader reads.
#pragma once

#include <cstdint>
#include <vector>

#include "canvas.h"
#include "gfx/pcx.h"

namespace tovel::art {

std::vector<std::uint8_t> EncodePcx(const Picture& picture);

}  // namespace tovel::art
