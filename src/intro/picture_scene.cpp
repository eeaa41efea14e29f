// The third picture emerges from white and holds, before the scroller opens in it.
#include "gfx/fade.h"
#include "gfx/pcx.h"
#include "gfx/screen.h"
#include "intro/data_files.h"
#include "intro/scenes.h"
#include "support/timing.h"

namespace tovel {
namespace {

constexpr std::uint8_t kFadeSteps = 20;
constexpr std::uint16_t kHoldMs = 4000;

}  // namespace

void PictureScene() {
    BlackPalette();
    const PictureBuffer picture = TakePictureBuffer();
    const Palette palette = TakePalette();
    LoadPcx(kTvPicture, palette, picture);
    ShowPicture(picture);
    ReleasePictureBuffer(picture);
    FadeFromColor(kWhite, kWhite, kWhite, kFadeSteps, palette);
    ReleasePalette(palette);
    DelayMs(kHoldMs);
}

}  // namespace tovel
