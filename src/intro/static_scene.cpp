// TV static: the screen is filled once with random colours whose grey levels flicker
// through the colour table; two pictures flash in a window over it, their transparent
// parts filled in advance with the very static beneath them.
#include "gfx/pcx.h"
#include "gfx/screen.h"
#include "intro/scenes.h"
#include "support/timing.h"

namespace tovel {
namespace {

constexpr const char* kFirstPicture = "kzo-mupt.001";
constexpr const char* kSecondPicture = "kzo-mupt.002";

// StaticWindow: columns 60..260, rows 40..150.
constexpr int kWindowLeft = 60;
constexpr int kWindowTop = 40;
constexpr int kWindowWidth = 201;
constexpr int kWindowHeight = 111;

constexpr std::uint8_t kFirstNoiseColor = 21;
constexpr std::uint16_t kNoiseColors = 20;
constexpr std::uint8_t kFirstFlickerColor = 21;
constexpr std::uint8_t kLastFlickerColor = 41;
constexpr std::uint8_t kTransparent = 0;
constexpr std::uint8_t kBlackInPicture = 1;
constexpr std::uint8_t kYellow = 2;
constexpr std::uint8_t kYellowRed = 63;
constexpr std::uint8_t kYellowGreen = 60;
constexpr std::uint8_t kYellowBlue = 0;
constexpr std::uint8_t kRampTicks = 64;
constexpr std::uint8_t kFullFlicker = 63;
constexpr int kFlickerFrames = 64;

struct StaticPictures {
    PictureBuffer first;
    PictureBuffer second;
    Palette palette;  // receives both loads' palettes; never shown
};

void FillNoise() {
    for (std::uint8_t& pixel : pc::Screen())
        pixel = static_cast<std::uint8_t>(kFirstNoiseColor + pc::Random(kNoiseColors));
}

StaticPictures LoadStaticPictures() {
    StaticPictures pictures{TakePictureBuffer(), TakePictureBuffer(), TakePalette()};
    LoadPcx(kFirstPicture, pictures.palette, pictures.first);
    LoadPcx(kSecondPicture, pictures.palette, pictures.second);
    return pictures;
}

void MaskPicture(PictureBuffer picture) {
    for (int y = 0; y < kWindowHeight; ++y) {
        for (int x = 0; x < kWindowWidth; ++x) {
            std::uint8_t& pixel = picture[y * pc::kScreenWidth + x];
            if (pixel == kTransparent)
                pixel = GetPixel(static_cast<std::uint16_t>(x + kWindowLeft),
                                 static_cast<std::uint16_t>(y + kWindowTop));
            if (pixel == kBlackInPicture) pixel = 0;
        }
    }
}

void MaskStaticPictures(const StaticPictures& pictures) {
    MaskPicture(pictures.first);
    MaskPicture(pictures.second);
}

void FlickerGreys(std::uint8_t limit) {
    for (int c = kFirstFlickerColor; c <= kLastFlickerColor; ++c) {
        const auto v = static_cast<std::uint8_t>(pc::Random(limit));
        SetColor(static_cast<std::uint8_t>(c), v, v, v);
    }
}

void RampFlicker() {
    for (std::uint8_t limit = 0; limit < kRampTicks; ++limit) {
        WaitTick();
        FlickerGreys(limit);
    }
}

void ShowStaticFrame(const StaticPictures& pictures) {
    const int choice = 1 + pc::Random(2);
    const PictureBuffer& picture = choice == 1 ? pictures.first : pictures.second;
    auto screen = pc::Screen();
    for (int y = kWindowTop; y < kWindowTop + kWindowHeight; ++y)
        for (int x = kWindowLeft; x < kWindowLeft + kWindowWidth; ++x)
            screen[y * pc::kScreenWidth + x] =
                picture[(y - kWindowTop) * pc::kScreenWidth + (x - kWindowLeft)];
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

void StaticScene() {
    BlackPalette();
    FillNoise();
    const StaticPictures pictures = LoadStaticPictures();
    MaskStaticPictures(pictures);
    SetColor(kYellow, kYellowRed, kYellowGreen, kYellowBlue);
    RampFlicker();
    FlickerFrames(pictures);
    FreeStaticPictures(pictures);
}

}  // namespace tovel
