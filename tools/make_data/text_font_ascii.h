// The hand-drawn printable ASCII glyphs of the text font (text_font.h).
#pragma once

#include <array>
#include <string_view>

namespace tovel::art {

inline constexpr int kAsciiGlyphs = 95;  // ' ' to '~'
inline constexpr int kDrawnRows = 13;    // the capitals' top to the descenders' foot
inline constexpr int kDrawnColumns = 6;  // before every stroke is doubled to the right

struct AsciiGlyph {
    char code;
    std::array<std::string_view, kDrawnRows> rows;  // '#' set; short rows end in blank dots
};

extern const std::array<AsciiGlyph, kAsciiGlyphs> kAsciiGlyphRows;

}  // namespace tovel::art
