// Bold logo lettering in the manner of the time: a drop shadow, a dark outline and a fill
// through a gradient.
#pragma once

#include <cstdint>

#include "mask.h"

namespace tovel::art {

struct LogoStyle {
    int grow = 0;           // extra boldness, in pixels
    int outlineRadius = 2;  // the dark rim around the letters
    std::uint8_t outline = 0;
    int shadowOffset = 4;  // down and to the right; 0 for none
    std::uint8_t shadow = 0;
};

// The letters' final shape (after growing) at (x, y); returns it placed on the picture.
Mask DrawLogo(Picture& picture, const Mask& letters, int x, int y, const LogoStyle& style,
              const Shader& fill);

// A chrome fill between top and bottom: sky above the middle, a dark horizon, metal below.
// Entries skyFirst.. (skyCount of them) run from the top to the middle, groundFirst.. from
// the middle to the bottom.
Shader ChromeFill(int top, int bottom, int skyFirst, int skyCount, int groundFirst,
                  int groundCount);

}  // namespace tovel::art
