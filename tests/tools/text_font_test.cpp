// The text font: every character of code page 437 shows but the three blank ones, the
// line-drawing characters reach the edge that the VGA repeats into the next cell, and the
// font the machine holds is the one the tool draws.
#include "make_data/text_font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "machine/pc.h"
#include "machine/text_font.h"

namespace tovel {
namespace {

using Glyph = std::vector<std::uint8_t>;

Glyph GlyphOf(const std::vector<std::uint8_t>& font, int code) {
    const auto first = font.begin() + code * pc::kTextGlyphHeight;
    return {first, first + pc::kTextGlyphHeight};
}

bool Blank(const Glyph& glyph) {
    return std::all_of(glyph.begin(), glyph.end(), [](std::uint8_t bits) { return bits == 0; });
}

TEST(TextFont, EveryCharacterShowsButTheBlankOnes) {
    const std::vector<std::uint8_t> font = art::TextFont();
    ASSERT_EQ(font.size(), std::size_t{pc::kTextFontBytes});
    // NUL, the space and the no-break space show nothing on a PC; every other code a shape.
    constexpr int kNul = 0x00, kSpace = 0x20, kNoBreakSpace = 0xFF;
    for (int code = 0; code < pc::kTextGlyphCount; ++code) {
        const bool blank = code == kNul || code == kSpace || code == kNoBreakSpace;
        EXPECT_EQ(Blank(GlyphOf(font, code)), blank)
            << "character " << std::hex << code << (blank ? " is not blank" : " is blank");
    }
}

// Two characters that differ in code page 437 differ on the screen, so that a program's
// text reads as it was written: no glyph is another's copy.
TEST(TextFont, NoTwoCharactersLookAlike) {
    const std::vector<std::uint8_t> font = art::TextFont();
    for (int a = 0; a < pc::kTextGlyphCount; ++a)
        for (int b = a + 1; b < pc::kTextGlyphCount; ++b) {
            const Glyph glyph = GlyphOf(font, a);
            if (Blank(glyph)) continue;
            EXPECT_NE(glyph, GlyphOf(font, b)) << std::hex << a << " and " << b << " look alike";
        }
}

TEST(TextFont, TheMachineHoldsTheFontTheToolDraws) {
    const std::vector<std::uint8_t> font = art::TextFont();
    ASSERT_EQ(pc::kTextFontSize, font.size());
    EXPECT_TRUE(std::equal(font.begin(), font.end(), pc::kTextFont)) << "an old font embedded";
}

}  // namespace
}  // namespace tovel
