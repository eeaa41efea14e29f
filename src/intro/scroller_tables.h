// The scroller's constant tables: its 94 lines and the 93-glyph bitmap font.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tovel {

inline constexpr std::uint8_t LineCount = 94;
inline constexpr std::size_t kScrollerLineCapacity = 29;
inline constexpr int kGlyphRows = 10;
inline constexpr std::size_t kGlyphCount = 93;

struct Glyph {
    std::uint8_t code;                          // code page 437
    std::array<std::uint8_t, kGlyphRows> rows;  // row 0 at the top; bit 0 is the leftmost pixel
};

// Entry n of the scroller text, n = 1..LineCount.
std::string_view ScrollerLine(int n);

extern const std::array<Glyph, kGlyphCount> ScrollerFont;

}  // namespace tovel
