// The icons: every size shows the same drawing, in the same place, and the window shows
// the desktop's icon.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "hosts/sdl/window_icon.h"
#include "make_data/icon.h"
#include "make_data/pictures.h"

namespace tovel {
namespace {

constexpr int kChannels = 3;
constexpr int kRegionsAcross = 4;  // a grid of regions that every size divides evenly

using RegionMeans = std::array<double, kRegionsAcross * kRegionsAcross * kChannels>;

// The drawing's own pixels through the display's 6-bit to 8-bit conversion.
std::vector<std::uint8_t> DrawingRgb() {
    const art::Picture drawing = art::DrawTitleIcon();
    std::vector<std::uint8_t> rgb;
    for (int y = 0; y < art::kIconArtSize; ++y)
        for (int x = 0; x < art::kIconArtSize; ++x) {
            const art::Rgb& c = drawing.palette[drawing.At(x, y)];
            for (int v : {c.r, c.g, c.b})
                rgb.push_back(static_cast<std::uint8_t>((v << 2) | (v >> 4)));
        }
    return rgb;
}

RegionMeans MeansOf(const std::vector<std::uint8_t>& rgb, int size) {
    RegionMeans means{};
    const int region = size / kRegionsAcross;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            for (int k = 0; k < kChannels; ++k)
                means[((y / region) * kRegionsAcross + x / region) * kChannels + k] +=
                    rgb[(y * size + x) * kChannels + k];
    for (double& mean : means) mean /= region * region;
    return means;
}

// Catches a shifted, mirrored or turned picture at the drawing's own size.
TEST(Icon, AtTheDrawingsSizeItIsTheDrawing) {
    EXPECT_EQ(art::IconRgb(art::kIconArtSize), DrawingRgb());
}

// Catches weights that do not add up to one pixel (a darker or lighter icon) and source
// areas taken from the wrong place (a shifted or mirrored picture).
TEST(Icon, EverySizeShowsTheDrawingsColoursInTheSamePlaces) {
    const RegionMeans drawing = MeansOf(DrawingRgb(), art::kIconArtSize);
    for (int size : art::kIconSizes) {
        const RegionMeans icon = MeansOf(art::IconRgb(size), size);
        for (std::size_t i = 0; i < icon.size(); ++i)
            EXPECT_NEAR(icon[i], drawing[i], 0.5) << size << " pixels, region value " << i;
    }
}

// Catches a blurred enlargement: at twice the drawing's size each pixel is a 2x2 block.
TEST(Icon, TheLargestIsTheDrawingWithSharpPixels) {
    constexpr int kLargest = 2 * art::kIconArtSize;
    ASSERT_NE(std::find(art::kIconSizes.begin(), art::kIconSizes.end(), kLargest),
              art::kIconSizes.end());
    const std::vector<std::uint8_t> drawing = DrawingRgb();
    const std::vector<std::uint8_t> large = art::IconRgb(kLargest);
    for (int y = 0; y < kLargest; ++y)
        for (int x = 0; x < kLargest; ++x)
            for (int k = 0; k < kChannels; ++k)
                ASSERT_EQ(large[(y * kLargest + x) * kChannels + k],
                          drawing[((y / 2) * art::kIconArtSize + x / 2) * kChannels + k])
                    << "(" << x << ", " << y << ")";
}

// Catches a window icon embedded from another size or an older drawing.
TEST(Icon, TheWindowShowsTheDesktopsIcon) {
    const std::vector<std::uint8_t> icon = art::IconRgb(art::kWindowIconSize);
    ASSERT_EQ(hosts::kWindowIconRgbSize, icon.size());
    EXPECT_TRUE(std::equal(icon.begin(), icon.end(), hosts::kWindowIconRgb));
}

}  // namespace
}  // namespace tovel
