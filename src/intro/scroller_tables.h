// The scroller's constant tables: its 94 lines and the 93-glyph bitmap font.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tovel {

inline constexpr std::uint8_t LineCount = 94;
inline constexpr std::size_t kScrollerLineCapacity = 29;
// The scroller font's glyph: 7 pixels wide and 10 rows high, drawn in a cell 9 pixels wide.
inline constexpr int kScrollerGlyphWidth = 7;
inline constexpr int kScrollerGlyphRows = 10;
inline constexpr std::uint16_t kScrollerCellWidth = 9;
inline constexpr std::size_t kScrollerGlyphCount = 93;

// Row 0 at the top; bit 0 of a row is its leftmost pixel.
struct Glyph {
    std::uint8_t code;  // code page 437
    std::array<std::uint8_t, kScrollerGlyphRows> rows;
};

// Entry n of the scroller text, n = 1..LineCount.
std::string_view ScrollerLine(int n);

extern const std::array<Glyph, kScrollerGlyphCount> ScrollerFont;

}  // namespace tovel
