// The opening: the title picture fades in from black, holds and is wiped away to its
// colour 0; the birthday picture is built up in interlaced passes, holds and fades out.
#include <algorithm>

#include "gfx/fade.h"
#include "gfx/pcx.h"
#include "gfx/screen.h"
#include "gfx/transitions.h"
#include "intro/data_files.h"
#include "intro/scenes.h"
#include "support/timing.h"

namespace tovel {
namespace {

constexpr std::uint16_t kPauseBeforeTitleMs = 500;
constexpr std::uint16_t kHoldMs = 4000;
constexpr std::uint8_t kFadeSteps = 63;
constexpr std::uint8_t kBackground = 0;

}  // namespace

void OpeningScene() {
    BlackPalette();
    const PictureBuffer picture = TakePictureBuffer();
    const Palette palette = TakePalette();

    LoadPcx(kTitlePicture, palette, picture);
    DelayMs(kPauseBeforeTitleMs);
    ShowPicture(picture);
    FadeFromColor(0, 0, 0, kFadeSteps, palette);
    DelayMs(kHoldMs);

    std::fill(picture.begin(), picture.end(), kBackground);
    BlockWipe(picture);

    LoadPcx(kBirthdayPicture, palette, picture);
    BlackPalette();
    std::fill(pc::Screen().begin(), pc::Screen().end(), kBackground);
    WritePalette(palette);
    InterlaceReveal(picture);
    DelayMs(kHoldMs);
    FadeToColor(0, 0, 0, kFadeSteps);

    ReleasePictureBuffer(picture);
    ReleasePalette(palette);
}

}  // namespace tovel
