// TV static: the screen is filled once with random colours whose grey levels flicker
// through the colour table; two pictures flash in a window over it, their transparent
// parts filled in advance with the very static beneath them.
#include <cstring>

#include "gfx/pcx.h"
#include "gfx/screen.h"
#include "intro/data_files.h"
#include "intro/picture_layout.h"
#include "intro/scenes.h"
#include "support/timing.h"

namespace tovel {
namespace {

constexpr std::uint8_t kRampTicks = 64;
// An exclusive limit, so the greys of a full flicker run from 0 to 62.
constexpr std::uint8_t kFullFlicker = 63;
constexpr int kFlickerFrames = 64;

// The three members are views: copies of this struct share the same buffers, which
// FreeStaticPictures gives back once.
struct StaticPictures {
    PictureBuffer first;
    PictureBuffer second;
    Palette palette;  // receives both loads' palettes; never shown
};

// Uses colours 21 to 40. This has to run before the masking, which reads these pixels back from
// the screen.
void FillNoise() {
    for (std::uint8_t& pixel : pc::Screen())
        pixel = static_cast<std::uint8_t>(kStaticFirstFlicker + pc::Random(kStaticNoiseColors));
}

StaticPictures LoadStaticPictures() {
    StaticPictures pictures{TakePictureBuffer(), TakePictureBuffer(), TakePalette()};
    LoadPcx(kStaticFirstPicture, pictures.palette, pictures.first);
    LoadPcx(kStaticSecondPicture, pictures.palette, pictures.second);
    return pictures;
}

// Works in place and once only: black becomes 0 here, so a second pass would take it for a clear
// pixel and fill it with static.
void MaskPicture(PictureBuffer picture) {
    for (int y = 0; y < kStaticAreaHeight; ++y) {
        for (int x = 0; x < kStaticAreaWidth; ++x) {
            std::uint8_t& pixel = picture[y * pc::kScreenWidth + x];
            // Clear is tested before black is turned into 0, or black areas would become static
            // too. A pixel copied from the screen is 21 to 40, so the black test below leaves it
            // alone.
            if (pixel == kStaticClear)
                pixel = GetPixel(static_cast<std::uint16_t>(x + kStaticWindowLeft),
                                 static_cast<std::uint16_t>(y + kStaticWindowTop));
            if (pixel == kStaticBlack) pixel = 0;
        }
    }
}

void MaskStaticPictures(const StaticPictures& pictures) {
    MaskPicture(pictures.first);
    MaskPicture(pictures.second);
}

// Covers 21 to 41 inclusive. The noise stops at 40, so 41 can only come from the pictures.
void FlickerGreys(std::uint8_t limit) {
    for (int c = kStaticFirstFlicker; c <= kStaticLastFlicker; ++c) {
        const auto v = static_cast<std::uint8_t>(pc::Random(limit));
        SetColor(static_cast<std::uint8_t>(c), v, v, v);
    }
}

// The rising limit brightens the static over 64 ticks, while no picture is on the screen yet.
void RampFlicker() {
    for (std::uint8_t limit = 0; limit < kRampTicks; ++limit) {
        WaitTick();
        FlickerGreys(limit);
    }
}

// Either picture may come up several times running. Both carry the same static in their clear
// parts, so a swap changes only what is drawn in them.
void ShowStaticFrame(const StaticPictures& pictures) {
    const int choice = 1 + pc::Random(2);
    const PictureBuffer& picture = choice == 1 ? pictures.first : pictures.second;
    auto screen = pc::Screen();
    for (int y = 0; y < kStaticAreaHeight; ++y)
        std::memcpy(&screen[(y + kStaticWindowTop) * pc::kScreenWidth + kStaticWindowLeft],
                    &picture[y * pc::kScreenWidth], kStaticAreaWidth);
}

void FlickerFrames(const StaticPictures& pictures) {
    for (int frame = 0; frame < kFlickerFrames; ++frame) {
        WaitTick();
        FlickerGreys(kFullFlicker);
        ShowStaticFrame(pictures);
    }
}

void FreeStaticPictures(const StaticPictures& pictures) {
    ReleasePictureBuffer(pictures.first);
    ReleasePictureBuffer(pictures.second);
    ReleasePalette(pictures.palette);
}

}  // namespace

// The palette goes black first so that the noise is filled in unseen. Loading comes before
// masking, and masking before the first frame, because frames are copied to the screen without any
// transparency test.
void StaticScene() {
    BlackPalette();
    FillNoise();
    const StaticPictures pictures = LoadStaticPictures();
    MaskStaticPictures(pictures);
    SetColor(kStaticYellow, kStaticYellowRed, kStaticYellowGreen, kStaticYellowBlue);
    RampFlicker();
    FlickerFrames(pictures);
    FreeStaticPictures(pictures);
}

}  // namespace tovel
