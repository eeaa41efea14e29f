// The window's picture drawn on the CPU: nearest-neighbour scaling, and only the rows that
// changed (their dots or their colours) written and reported, on a surface in memory.
#include "hosts/sdl/surface_painter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "display/display_image.h"
#include "machine/text_screen.h"

namespace hosts {
namespace {

// Draws small images through ScaledImage onto surfaces in memory and checks both the pixels
// written and the rectangles reported in changed. A ScaledImage remembers what it drew, so the
// tests draw once with true, fill the surface with kUntouched, alter the source and draw again
// with false; a pixel that lost the marker was written by the second call. NearestRows gives the
// expected mapping for lines and columns alike. The marker works because no colour drawn here
// equals it and its top byte is 0, as in the pixels SDL_MapRGB makes for this format.
constexpr Uint32 kUntouched = 0x00ABCDEF;

// SDL allocates the surface, so unique_ptr must release it with SDL_FreeSurface instead of delete.
struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// The 32-bit format is a precondition of PixelAt, which reads each pixel as one Uint32.
Surface MakeSurface(int width, int height) {
    Surface surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888));
    SDL_FillRect(surface.get(), nullptr, kUntouched);
    return surface;
}

Uint32 PixelAt(const SDL_Surface& surface, int x, int y) {
    // The pitch counts bytes and may exceed four times the width, so the row is found in bytes
    // before the cast and x is counted in pixels after it. Nothing checks the bounds; callers keep
    // x and y inside the surface.
    return reinterpret_cast<const Uint32*>(static_cast<const std::uint8_t*>(surface.pixels) +
                                           y * surface.pitch)[x];
}

// An image whose every dot has a number and a colour of its own: red the column, green the
// row.
struct Gradient {
    Gradient(int width, int height, std::uint8_t blue) : width(width), height(height) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) Recolour(x, y, blue);
    }
    // The dot given a new number, whose colour has this blue.
    void Recolour(int x, int y, std::uint8_t blue) {
        const auto number = static_cast<std::uint8_t>(used++);
        numbers[static_cast<std::size_t>(y * width + x)] = number;
        colours[number] = {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), blue};
    }
    display::Source source() const { return {numbers, width, height, colours}; }

    int width, height;
    std::vector<std::uint8_t> numbers = std::vector<std::uint8_t>(width * height);
    pc::RgbTable colours{};
    int used = 0;
};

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
    const Gradient gradient(kWidth, kHeight, 7);
    ScaledImage image;
    std::vector<SDL_Rect> changed;
    image.Draw(gradient.source(), *surface, picture, true, changed);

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
    Gradient gradient(kWidth, kHeight, 0);
    ScaledImage image;
    std::vector<SDL_Rect> changed;
    image.Draw(gradient.source(), *surface, picture, true, changed);

    SDL_FillRect(surface.get(), nullptr, kUntouched);  // what is written again shows
    changed.clear();
    image.Draw(gradient.source(), *surface, picture, false, changed);
    EXPECT_TRUE(changed.empty()) << "an unchanged image is drawn again";
    EXPECT_EQ(PixelAt(*surface, 0, 0), kUntouched);

    for (const int row : {1, 2, 4}) gradient.Recolour(3, row, 99);
    image.Draw(gradient.source(), *surface, picture, false, changed);
    // Column 3 of rows 1-2 and 4, one rectangle: the row between is too small to part them.
    const std::vector<SDL_Rect> expected = {{6, 2, 2, 8}};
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

// A picture of colour numbers as the window shows a mode 13h frame: after a change, every
// dot whose colour changed must be drawn again on every line and column showing it, nothing
// may be written outside the rectangles reported, and rows whose colours stayed as they
// were must not be written at all.
TEST(SurfacePainter, DrawsAgainEveryDotWhoseNumberOrColourChanged) {
    constexpr int kWidth = 4, kHeight = 3;
    struct Case {
        const char* fault;
        SDL_Rect picture;
        void (*change)(std::vector<std::uint8_t>& numbers, pc::RgbTable& colours);
        std::vector<int> rowsChanged;  // the source rows whose colours change
    };
    const std::vector<Case> cases = {
        {"a dot given another number is not drawn again",
         {1, 1, 8, 6},
         [](auto& numbers, auto&) { numbers[1 * kWidth + 2] = 40; },
         {1}},
        {"the last dot of a row is left stale",
         {1, 1, 8, 6},
         [](auto& numbers, auto&) {
             numbers[2 * kWidth + 1] = 41;
             numbers[2 * kWidth + 3] = 41;
         },
         {2}},
        {"a colour whose table entry changed is not drawn again",
         {1, 1, 8, 6},
         [](auto&, auto& colours) {
             colours[6] = {1, 2, 3};
         },
         {1}},
        {"a number of the same colour is drawn again",
         {1, 1, 8, 6},
         [](auto& numbers, auto& colours) {
             colours[50] = colours[numbers[0]];
             numbers[0] = 50;
         },
         {}},
        {"a line repeated at an uneven scale is left stale",
         {0, 0, 10, 7},
         [](auto& numbers, auto&) {
             numbers[0 * kWidth + 1] = 42;
             numbers[2 * kWidth + 0] = 43;
         },
         {0, 2}},
        {"a dot at a scale of four is spread wrongly",
         {1, 1, 16, 12},
         [](auto& numbers, auto&) {
             numbers[1 * kWidth + 0] = 44;
             numbers[1 * kWidth + 3] = 45;
         },
         {1}},
        {"a dot at a scale of five is spread wrongly",
         {2, 0, 20, 15},
         [](auto& numbers, auto& colours) {
             numbers[2 * kWidth + 0] = 46;
             numbers[2 * kWidth + 3] = 47;
             colours[2] = {7, 7, 7};
         },
         {0, 2}},
        {"a table change repaints rows that do not use the colour",
         {0, 0, 10, 7},
         [](auto&, auto& colours) {
             colours[12] = {9, 9, 9};
         },
         {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        pc::RgbTable colours;
        for (int i = 0; i < pc::Dac::kEntries; ++i)
            colours[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i),
                                                    static_cast<std::uint8_t>(2 * i),
                                                    static_cast<std::uint8_t>(255 - i)};
        std::vector<std::uint8_t> numbers;
        for (int i = 0; i < kWidth * kHeight; ++i)
            numbers.push_back(static_cast<std::uint8_t>(i + 1));
        const Surface surface =
            MakeSurface(c.picture.x + c.picture.w + 2, c.picture.y + c.picture.h + 1);
        ScaledImage image;
        std::vector<SDL_Rect> changed;
        image.Draw(display::Source(numbers, kWidth, kHeight, colours), *surface, c.picture, true,
                   changed);

        SDL_FillRect(surface.get(), nullptr, kUntouched);  // what is written again shows
        const std::vector<std::uint8_t> numbersBefore = numbers;
        const pc::RgbTable coloursBefore = colours;
        c.change(numbers, colours);
        changed.clear();
        image.Draw(display::Source(numbers, kWidth, kHeight, colours), *surface, c.picture, false,
                   changed);

        const std::vector<int> columns = NearestRows(kWidth, c.picture.w);
        const std::vector<int> rows = NearestRows(kHeight, c.picture.h);
        for (int y = 0; y < surface->h; ++y) {
            for (int x = 0; x < surface->w; ++x) {
                const Uint32 pixel = PixelAt(*surface, x, y);
                const SDL_Point point{x, y};
                if (!SDL_PointInRect(&point, &c.picture)) {
                    ASSERT_EQ(pixel, kUntouched) << "outside the picture at " << x << ", " << y;
                    continue;
                }
                const int row = rows[static_cast<std::size_t>(y - c.picture.y)];
                const std::size_t dot = static_cast<std::size_t>(
                    row * kWidth + columns[static_cast<std::size_t>(x - c.picture.x)]);
                const auto& now = colours[numbers[dot]];
                const bool rowChanged = std::find(c.rowsChanged.begin(), c.rowsChanged.end(),
                                                  row) != c.rowsChanged.end();
                if (now != coloursBefore[numbersBefore[dot]]) {
                    ASSERT_NE(pixel, kUntouched) << "left stale at " << x << ", " << y;
                }
                if (pixel == kUntouched) continue;
                ASSERT_TRUE(rowChanged) << "an unchanged row written at " << x << ", " << y;
                ASSERT_EQ(pixel, SDL_MapRGB(surface->format, now[0], now[1], now[2]))
                    << "at " << x << ", " << y;
                ASSERT_TRUE(
                    std::any_of(changed.begin(), changed.end(),
                                [&](const SDL_Rect& r) { return SDL_PointInRect(&point, &r); }))
                    << "written but not presented at " << x << ", " << y;
            }
        }
        if (c.rowsChanged.empty()) {
            EXPECT_TRUE(changed.empty());
        }
    }
}

TEST(SurfacePainter, PresentsNearbyRunsOfChangedLinesTogetherAndFarOnesApart) {
    constexpr int kWidth = 2, kHeight = 6;
    constexpr int kLineDots = static_cast<int>(ScaledImage::kRectangleCostDots);
    const Surface surface = MakeSurface(kLineDots, kHeight);
    const SDL_Rect picture{0, 0, kLineDots, kHeight};  // a row a line
    Gradient gradient(kWidth, kHeight, 0);
    ScaledImage image;
    std::vector<SDL_Rect> changed;
    image.Draw(gradient.source(), *surface, picture, true, changed);

    // Rows 0 and 2 are a line apart, as many dots as a rectangle costs; 2 and 5 two lines.
    for (const int row : {0, 2, 5})
        for (int x = 0; x < kWidth; ++x) gradient.Recolour(x, row, 99);
    changed.clear();
    image.Draw(gradient.source(), *surface, picture, false, changed);
    const std::vector<SDL_Rect> expected = {{0, 0, kLineDots, 3}, {0, 5, kLineDots, 1}};
    ASSERT_EQ(changed.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(SDL_RectEquals(&changed[i], &expected[i])) << "rectangle " << i;
}

// A text screen from the stage: when only its cursor blinks, only the cursor's two lines of
// its cell are drawn again and presented, in the background's colour.
TEST(SurfacePainter, ABlinkingCursorRedrawsOnlyItsLines) {
    pc::TextScreen text;
    text.Write("AB", pc::kLightGreyOnBlack);  // the cursor after them, at column 2
    const std::array<std::uint8_t, pc::kScreenBytes> none{};
    const pc::Dac::Table black{};
    const auto frame = [&](std::int64_t number) {
        return display::Source(pc::FrameView{number, 0, pc::kModeText, none, &black, &text});
    };
    const Surface surface = MakeSurface(display::kTextScanWidth, display::kDisplayHeight);
    const SDL_Rect picture{0, 0, display::kTextScanWidth, display::kDisplayHeight};
    ScaledImage image;
    std::vector<SDL_Rect> changed;
    image.Draw(frame(0), *surface, picture, true, changed);
    const int x = text.cursorColumn() * display::kTextCellDots;
    const int y = text.cursorRow() * pc::kTextGlyphHeight + display::kCursorFirstLine;
    ASSERT_NE(PixelAt(*surface, x, y), SDL_MapRGB(surface->format, 0, 0, 0)) << "no cursor";

    SDL_FillRect(surface.get(), nullptr, kUntouched);
    changed.clear();
    image.Draw(frame(pc::kCursorBlinkPeriodFrames / 2), *surface, picture, false, changed);
    const int lines = display::kCursorLastLine - display::kCursorFirstLine + 1;
    const std::vector<SDL_Rect> expected = {{x, y, display::kTextCellDots, lines}};
    ASSERT_EQ(changed.size(), expected.size());
    EXPECT_TRUE(SDL_RectEquals(&changed[0], &expected[0]));
    EXPECT_EQ(PixelAt(*surface, x, y), SDL_MapRGB(surface->format, 0, 0, 0));
    EXPECT_EQ(PixelAt(*surface, x, y - 1), kUntouched) << "a line above the cursor drawn again";
}

}  // namespace
}  // namespace hosts
