// The glyph table behind the lettering.
#pragma once

#include <array>
#include <string_view>

#include "lettering.h"

namespace tovel::art {

struct GlyphRows {
    char code;
    std::array<std::string_view, kLetteringGlyphHeight> rows;  // '#' is a set pixel
};

inline constexpr int kFontGlyphs = 43;
extern const std::array<GlyphRows, kFontGlyphs> kFont;

}  // namespace tovel::art
