// The switch-off: the white screen closes to a line, the line to a dot, the dot fades.
// Each band takes a colour of its own, so recolouring the previous one black removes
// what is left of it while the new band stays white.
#include <algorithm>

#include "gfx/screen.h"
#include "intro/scenes.h"
#include "support/timing.h"

namespace tovel {
namespace {

constexpr int kVerticalSteps = 10;
constexpr int kVerticalStepRows = 10;
constexpr int kHorizontalSteps = 20;
constexpr int kHorizontalStepColumns = 8;
constexpr std::uint16_t kMiddleRow = 100;
constexpr std::uint16_t kMiddleColumn = 160;
constexpr std::uint8_t kDotColor = 255;
constexpr int kDotFadeLevels = 7;
constexpr int kDotGreyStep = 10;

// New band colour white, the band drawn, the old band's colour black.
void BandStep(std::uint8_t& color, std::uint16_t x1, std::uint16_t y1, std::uint16_t x2,
              std::uint16_t y2) {
    ++color;
    WaitTick();
    SetColor(color, kWhite, kWhite, kWhite);
    FillBox(x1, y1, x2, y2, color);
    SetColor(static_cast<std::uint8_t>(color - 1), 0, 0, 0);
}

}  // namespace

void SwitchOff() {
    std::fill(pc::Screen().begin(), pc::Screen().end(), 0);
    std::uint8_t color = 0;
    for (int j = 1; j <= kVerticalSteps; ++j)
        BandStep(color, 0, static_cast<std::uint16_t>(kVerticalStepRows * j), pc::kScreenWidth - 1,
                 static_cast<std::uint16_t>(pc::kScreenHeight - kVerticalStepRows * j));
    for (int k = 1; k <= kHorizontalSteps; ++k)
        BandStep(color, static_cast<std::uint16_t>(kHorizontalStepColumns * k), kMiddleRow,
                 static_cast<std::uint16_t>(pc::kScreenWidth - kHorizontalStepColumns * k),
                 kMiddleRow);
    PutPixel(kMiddleColumn, kMiddleRow, kDotColor);
    for (int n = kDotFadeLevels - 1; n >= 0; --n) {
        WaitTick();
        const auto grey = static_cast<std::uint8_t>(kDotGreyStep * n);
        SetColor(kDotColor, grey, grey, grey);
    }
}

}  // namespace tovel
