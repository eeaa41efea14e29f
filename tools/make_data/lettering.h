// Our own 5x7 bitmap font and the lettering made from it: small text in blocky pixels and
// large logo letters, enlarged with smoothed diagonals.
#pragma once

#include <string_view>

#include "mask.h"

namespace tovel::art {

inline constexpr int kLetteringGlyphWidth = 5;
inline constexpr int kLetteringGlyphHeight = 7;

// One font pixel per mask pixel; letters spacing pixels apart. Characters without a
// glyph are blanks.
Mask TextMask(std::string_view text, int spacing = 1);

// Each font pixel as a factor x factor block.
Mask BlockText(std::string_view text, int factor, int spacing = 1);

// Font pixels as blocks of blockScale, then smoothed and doubled smoothPasses times: the
// letters come out blockScale * 2^smoothPasses times the font size.
Mask LogoText(std::string_view text, int blockScale, int smoothPasses, int spacing = 1);

}  // namespace tovel::art
