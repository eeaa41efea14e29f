// Palette fades between a flat colour and a palette, one computed frame per retrace, in
// the 40-bit floating-point arithmetic whose rounding decides every frame's values.
#pragma once

#include <cstdint>

#include "gfx/types.h"

namespace tovel {

// From the flat colour to palette; the caller's palette is never changed.
void FadeFromColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t steps,
                   ConstPalette palette);
// From the colour table's current contents to the flat colour.
void FadeToColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t steps);

}  // namespace tovel
