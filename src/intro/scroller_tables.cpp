/*
 * Defines the scroller's line lookup and its glyph array.
 */
#include "intro/scroller_tables.h"

namespace tovel {

std::string_view ScrollerLine(int) { return {}; }
const std::array<Glyph, kGlyphCount> ScrollerFont{};

}  // namespace tovel
