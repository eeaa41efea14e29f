// Where the scenes use the pictures, and the colour indices they give a meaning: facts the
// scenes and the data generator that draws the pictures share.
#pragma once

#include <cstdint>

namespace tovel {

// The static scene shows the top-left 201 x 111 of pictures 001 and 002 at (60, 40): 0 lets
// the static through, 1 is black, 2 is yellow and 21 to 41 flicker like the static.
inline constexpr int kStaticWindowLeft = 60;
inline constexpr int kStaticWindowTop = 40;
inline constexpr int kStaticAreaWidth = 201;
inline constexpr int kStaticAreaHeight = 111;
inline constexpr std::uint8_t kStaticClear = 0;
inline constexpr std::uint8_t kStaticBlack = 1;
inline constexpr std::uint8_t kStaticYellow = 2;
inline constexpr std::uint8_t kStaticFirstFlicker = 21;
inline constexpr std::uint8_t kStaticLastFlicker = 41;
// The static beneath is of the first 20 flickering colours; the yellow is the scene's own.
inline constexpr std::uint16_t kStaticNoiseColors = 20;
inline constexpr std::uint8_t kStaticYellowRed = 63;
inline constexpr std::uint8_t kStaticYellowGreen = 60;
inline constexpr std::uint8_t kStaticYellowBlue = 0;

// The scroller's window in picture 003 (columns 25..282, rows 79..140), cleared for the
// text and restored afterwards, and the entries that turn into the text's colour ramp.
inline constexpr int kScrollLeft = 25;
inline constexpr int kScrollTop = 79;
inline constexpr int kScrollRight = 282;
inline constexpr int kScrollBottom = 140;
inline constexpr std::uint8_t kScrollRampFirst = 100;
inline constexpr int kScrollRampCount = 10;

}  // namespace tovel
