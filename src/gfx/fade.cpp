#include "gfx/fade.h"

#include "gfx/screen.h"

namespace tovel {

void FadeFromColor(std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t, ConstPalette palette) {
    WritePalette(palette);
}

void FadeToColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t) {
    for (int i = 0; i < kPaletteEntries; ++i) SetColor(static_cast<std::uint8_t>(i), red, green, blue);
}

}  // namespace tovel
