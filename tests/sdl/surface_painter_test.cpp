// The window's picture drawn on the CPU: nearest-neighbour scaling, and only the rows that
// changed written and reported, on a surface in memory.
#include "hosts/sdl/surface_painter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace hosts {
namespace {

constexpr Uint32 kUntouched = 0x00ABCDEF;

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

Surface MakeSurface(int width, int height) {
    Surface surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888));
    SDL_FillRect(surface.get(), nullptr, kUntouched);
    return surface;
}

Uint32 PixelAt(const SDL_Surface& surface, int x, int y) {
    return reinterpret_cast<const Uint32*>(static_cast<const std::uint8_t*>(surface.pixels) +
                                           y * surface.pitch)[x];
}

// An image whose every dot has a colour of its own: red the column, green the row.
std::vector<std::uint8_t> Gradient(int width, int height, std::uint8_t blue) {
    std::vector<std::uint8_t> rgb;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rgb.insert(rgb.end(),
                       {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), blue});
    return rgb;
}

TEST(SurfacePainter, NearestRowsGiveEachLineTheRowUnderItsCentre) {
    struct Case {
        const char* fault;
        int height, rows;
        std::vector<int> expected;
    };
    const std::vector<Case> cases = {
        {"a whole multiple is uneven", 2, 6, {0, 0, 0, 1, 1, 1}},
        {"a fraction rounds at the line's edge, not its centre", 2, 5, {0, 0, 1, 1, 1}},
        {"shrinking takes the rows at the edges", 4, 2, {1, 3}},
        {"the same size is not the identity", 3, 3, {0, 1, 2}},
    };
    for (const Case& c : cases) EXPECT_EQ(NearestRows(c.height, c.rows), c.expected) << c.fault;
}

TEST(SurfacePainter, DrawsEveryLineScaledAndNothingOutsideThePicture) {
    constexpr int kWidth = 5, kHeight = 3;
    const Surface surface = MakeSurface(20, 12);
    const SDL_Rect picture{2, 1, 13, 8};  // 2.6 x 2.67: lines and columns of uneven counts
    const std::vector<std::uint8_t> rgb = Gradient(kWidth, kHeight, 7);
    ScaledImage image;
    std::vector<SDL_Rect> changed;
    image.Draw(rgb, kWidth, kHeight, *surface, picture, true, changed);

    const std::vector<int> columns = NearestRows(kWidth, picture.w);
    const std::vector<int> rows = NearestRows(kHeight, picture.h);
    for (int y = 0; y < surface->h; ++y) {
        for (int x = 0; x < surface->w; ++x) {
            const int px = x - picture.x, py = y - picture.y;
            Uint32 expected = kUntouched;
            if (px >= 0 && px < picture.w && py >= 0 && py < picture.h)
                expected = SDL_MapRGB(surface->format, static_cast<Uint8>(columns[px]),
                                      static_cast<Uint8>(rows[py]), 7);
            ASSERT_EQ(PixelAt(*surface, x, y), expected) << "at " << x << ", " << y;
        }
    }
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_TRUE(SDL_RectEquals(&changed[0], &picture));
}

TEST(SurfacePainter, RedrawsAndReportsOnlyTheLinesOfChangedRows) {
    constexpr int kWidth = 4, kHeight = 5;
    const Surface surface = MakeSurface(8, 10);
    const SDL_Rect picture{0, 0, 8, 10};  // each row two lines
    std::vector<std::uint8_t> rgb = Gradient(kWidth, kHeight, 0);
    ScaledImage image;
    std::vector<SDL_Rect> changed;
    image.Draw(rgb, kWidth, kHeight, *surface, picture, true, changed);

    SDL_FillRect(surface.get(), nullptr, kUntouched);  // what is written again shows
    changed.clear();
    image.Draw(rgb, kWidth, kHeight, *surface, picture, false, changed);
    EXPECT_TRUE(changed.empty()) << "an unchanged image is drawn again";
    EXPECT_EQ(PixelAt(*surface, 0, 0), kUntouched);

    for (const int row : {1, 2, 4}) rgb[(row * kWidth + 3) * 3 + 2] = 99;
    image.Draw(rgb, kWidth, kHeight, *surface, picture, false, changed);
    const std::vector<SDL_Rect> expected = {{0, 2, 8, 4}, {0, 8, 8, 2}};  // rows 1-2 and 4
    ASSERT_EQ(changed.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(SDL_RectEquals(&changed[i], &expected[i])) << "band " << i;
    for (int y = 0; y < picture.h; ++y) {
        const bool redrawn = (y >= 2 && y < 6) || y >= 8;
        EXPECT_EQ(PixelAt(*surface, 7, y) == kUntouched, !redrawn) << "line " << y;
        if (redrawn) {
            EXPECT_EQ(PixelAt(*surface, 7, y), SDL_MapRGB(surface->format, 3, y / 2, 99));
        }
    }
}

}  // namespace
}  // namespace hosts
