// The five pictures of the intro, each drawn for the scene that shows it.
#pragma once

#include <array>
#include <string_view>

#include "canvas.h"
#include "intro/data_files.h"
#include "intro/picture_layout.h"

namespace tovel::art {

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
    {kStaticFirstPicture, DrawStaticLogo},
    {kStaticSecondPicture, DrawStaticFace},
    {kTvPicture, DrawTvSet},
    {kBirthdayPicture, DrawBirthday},
    {kTitlePicture, DrawTitle},
}};

}  // namespace tovel::art
