// The text mode's font, our own, the whole of code page 437: printable ASCII drawn by
// hand, the letters with accents built from them, the symbols, Greek letters and
// mathematical signs drawn on the same grid or dot for dot, and the box, block and shade
// characters drawn from their lines, in 8 x 16 cells as a VGA's character generator holds
// them (machine/pc.h). Only 00h, 20h and FFh are blank.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace tovel::art {

// kTextFontBytes bytes: 16 rows a glyph, the leftmost dot of a row in bit 7.
std::vector<std::uint8_t> TextFont();

void WriteTextFont(const std::filesystem::path& file);

}  // namespace tovel::art
