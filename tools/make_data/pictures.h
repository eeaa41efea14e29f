// The five pictures of the intro, each drawn for the scene that shows it.
#pragma once

#include <array>
#include <string_view>

#include "canvas.h"

namespace tovel::art {

// The static scene shows only this top-left part of 001 and 002, where 0 lets the static
// through, 1 is black, 2 is yellow and 21 to 41 flicker like the static.
inline constexpr int kStaticAreaWidth = 201;
inline constexpr int kStaticAreaHeight = 111;
inline constexpr std::uint8_t kStaticClear = 0;
inline constexpr std::uint8_t kStaticBlack = 1;
inline constexpr std::uint8_t kStaticYellow = 2;
inline constexpr std::uint8_t kStaticFirstFlicker = 21;
inline constexpr std::uint8_t kStaticLastFlicker = 41;

// The scroller's window in 003, cleared for the text and restored afterwards, and the
// entries that turn into the text's colour ramp when the scroller starts.
inline constexpr int kScrollLeft = 25, kScrollTop = 79, kScrollRight = 282, kScrollBottom = 140;
inline constexpr int kScrollRampFirst = 100, kScrollRampCount = 10;

Picture DrawStaticLogo();  // kzo-mupt.001
Picture DrawStaticFace();  // kzo-mupt.002
Picture DrawTvSet();       // kzo-mupt.003
Picture DrawBirthday();    // kzo-mupt.004
Picture DrawTitle();       // kzo-mupt.005

// The program's icon in the title's colours, in the picture's top-left square.
inline constexpr int kIconArtSize = 128;
Picture DrawTitleIcon();

struct PictureFile {
    std::string_view name;
    Picture (*draw)();
};

inline constexpr std::array<PictureFile, 5> kPictureFiles = {{
    {"kzo-mupt.001", DrawStaticLogo},
    {"kzo-mupt.002", DrawStaticFace},
    {"kzo-mupt.003", DrawTvSet},
    {"kzo-mupt.004", DrawBirthday},
    {"kzo-mupt.005", DrawTitle},
}};

}  // namespace tovel::art
