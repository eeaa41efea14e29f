// The program's icon: the title's anniversary logo on its night sky, as square RGB
// images for the desktop's icon theme and for the window.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace tovel::art {

inline constexpr std::array<int, 3> kIconSizes = {48, 128, 256};
inline constexpr int kWindowIconSize = 128;

// size x size pixels, 3 bytes each, rows top to bottom: the drawing averaged over the
// area each pixel covers, so that every size shows the same picture.
std::vector<std::uint8_t> IconRgb(int size);

// tovel-N.png for every size of kIconSizes, and tovel-window.rgb, the raw pixels of the
// window's icon at kWindowIconSize.
void WriteIcons(const std::filesystem::path& directory);

}  // namespace tovel::art
