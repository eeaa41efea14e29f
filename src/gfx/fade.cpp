// The fades: each step's colours computed in Real40 and written to the DAC at a retrace.
#include "gfx/fade.h"

#include <algorithm>
#include <array>

#include "gfx/real40.h"
#include "gfx/screen.h"

namespace tovel {
namespace {

using PaletteBytes = std::array<std::uint8_t, pc::kDacBytes>;

PaletteBytes FlatPalette(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    PaletteBytes flat;
    for (std::size_t i = 0; i < flat.size(); i += 3) {
        flat[i] = red;
        flat[i + 1] = green;
        flat[i + 2] = blue;
    }
    return flat;
}

// Each component moves from start to end by adding its increment once per frame; frame j
// is computed before its retrace wait and written straight after it. The last step
// writes the exact end values instead of a computed frame.
void Fade(const PaletteBytes& start, const PaletteBytes& end, std::uint8_t steps) {
    std::array<Real40, pc::kDacBytes> value;
    std::array<Real40, pc::kDacBytes> increment;
    const Real40 divisor = Real40::FromInt(steps);
    for (int k = 0; k < pc::kDacBytes; ++k) {
        value[k] = Real40::FromInt(start[k]);
        increment[k] = Real40::FromInt(end[k] - start[k]) / divisor;
    }

    PaletteBytes frame;
    for (int j = 1; j < steps; ++j) {
        for (int k = 0; k < pc::kDacBytes; ++k) {
            value[k] += increment[k];
            frame[k] = static_cast<std::uint8_t>(value[k].Truncate());
        }
        WaitRetrace();
        WritePalette(frame);
    }
    WritePalette(end);
}

}  // namespace

void FadeFromColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t steps,
                   ConstPalette palette) {
    PaletteBytes target;
    std::copy(palette.begin(), palette.end(), target.begin());
    Fade(FlatPalette(red, green, blue), target, steps);
}

void FadeToColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t steps) {
    PaletteBytes current;
    ReadPalette(current);
    Fade(current, FlatPalette(red, green, blue), steps);
}

}  // namespace tovel
