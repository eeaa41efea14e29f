// The stage: a frame's numbers through its colours, the same in every pixel format and
// size, with each picture pixel exactly where it belongs.
#include "display/frame_pixels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "display/frame_fixture.h"

namespace display {
namespace {

using Rgb = std::array<std::uint8_t, kRgbBytes>;
using Bytes = std::vector<std::uint8_t>;

Rgb Unpack(const PixelLayout& layout, std::uint32_t pixel) {
    return {static_cast<std::uint8_t>(pixel >> layout.redShift),
            static_cast<std::uint8_t>(pixel >> layout.greenShift),
            static_cast<std::uint8_t>(pixel >> layout.blueShift)};
}

std::uint32_t PixelAt(const Bytes& image, std::size_t index) {
    std::uint32_t pixel;
    std::memcpy(&pixel, image.data() + index * kPixel32Bytes, kPixel32Bytes);
    return pixel;
}

Bytes RgbOf(const pc::FrameView& frame, ImageSize size) {
    const Extent extent = SizeOf(frame, size);
    Bytes rgb(static_cast<std::size_t>(extent.width) * extent.height * kRgbBytes);
    RenderRgb(frame, size, rgb);
    return rgb;
}

// A picture and a text screen with its cursor and characters in several colours.
struct Frames : test::FrameFixture {
    Frames() {
        FillPattern();
        text.Write("Tovel \xDB\xB0 ", 0x1E);
        text.Write("blink", 0x8C);
        text.Write("\nnext line", 0x4A);
    }
};

// Both modes fill the monitor's 4:3: a picture's 320 x 200 pixels (each 2 x 2 dots of the
// scan), a text screen's 720 x 400 dots, each of its own width to height.
TEST(FramePixels, EachModeHasItsSizeAndItsPixelsAspect) {
    struct Case {
        const char* fault;
        bool text;
        ImageSize size;
        int width, height;
        int aspectWidth, aspectHeight;
    };
    const std::vector<Case> cases = {
        {"a picture is not its own 320 x 200", false, ImageSize::kFrame, 320, 200, 5, 6},
        {"a picture's scan is not its pixels doubled", false, ImageSize::kMonitor, 640, 400, 5, 6},
        {"a text screen is not scanned 9 dots a cell", true, ImageSize::kFrame, 720, 400, 20, 27},
        {"a text screen's scan is not its own", true, ImageSize::kMonitor, 720, 400, 20, 27},
    };
    const Frames frames;
    for (const Case& c : cases) {
        const pc::FrameView frame = c.text ? frames.Text() : frames.Picture();
        const Extent extent = SizeOf(frame, c.size);
        EXPECT_EQ(extent.width, c.width) << c.fault;
        EXPECT_EQ(extent.height, c.height) << c.fault;
        const PixelAspect aspect = AspectOf(frame);
        EXPECT_EQ(aspect.width, c.aspectWidth) << c.fault;
        EXPECT_EQ(aspect.height, c.aspectHeight) << c.fault;
        // Shown at 4:3: the frame's width in pixel widths to its height in pixel heights.
        EXPECT_EQ(std::int64_t{c.width} * aspect.width * 3,
                  std::int64_t{c.height} * aspect.height * 4)
            << c.fault << ": not 4:3";
    }
}

TEST(FramePixels, EveryFormatShowsTheSameColours) {
    struct Case {
        const char* fault;
        PixelLayout layout;
    };
    const std::vector<Case> cases = {
        {"the recordings' bgr0 differs from the screenshot's RGB", kBgr0Layout},
        {"the page's RGBA differs from the screenshot's RGB", kRgbaLayout},
        {"the GPU's texture differs from the screenshot's RGB", kXrgbLayout},
        {"a window surface with alpha differs from the screenshot's RGB", {16, 8, 0, 0xFF000000}},
        {"a window surface in blue, green, red differs from the screenshot's RGB", {0, 8, 16, 0}},
    };
    const Frames frames;
    for (const Case& c : cases) {
        for (const pc::FrameView& frame : {frames.Picture(), frames.Text()}) {
            for (const ImageSize size : {ImageSize::kFrame, ImageSize::kMonitor}) {
                SCOPED_TRACE(frame.textMode() ? "text" : "picture");
                SCOPED_TRACE(size == ImageSize::kFrame ? "at the frame's size" : "as scanned");
                const Bytes rgb = RgbOf(frame, size);
                const Extent extent = SizeOf(frame, size);
                const auto pixels = static_cast<std::size_t>(extent.width) * extent.height;
                Bytes image(pixels * kPixel32Bytes);
                const Extent drawn = Render(frame, size, c.layout, image);
                ASSERT_EQ(drawn.width, extent.width) << c.fault;
                ASSERT_EQ(drawn.height, extent.height) << c.fault;
                for (std::size_t i = 0; i < pixels; ++i) {
                    const std::uint32_t pixel = PixelAt(image, i);
                    ASSERT_EQ(Unpack(c.layout, pixel),
                              (Rgb{rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]}))
                        << c.fault << ", pixel " << i;
                    ASSERT_EQ(pixel & c.layout.setBits, c.layout.setBits) << c.fault;
                }
            }
        }
    }
}

TEST(FramePixels, RowsConvertedOneByOneAreTheWholeImage) {
    const Frames frames;
    for (const pc::FrameView& frame : {frames.Picture(), frames.Text()}) {
        SCOPED_TRACE(frame.textMode() ? "text" : "picture");
        const Source source(frame);
        const Palette32 palette = PackColours(source.colours(), kXrgbLayout);
        Bytes image(static_cast<std::size_t>(source.width()) * source.height() * kPixel32Bytes);
        Render(frame, ImageSize::kFrame, kXrgbLayout, image);
        std::vector<std::uint8_t> scanned(static_cast<std::size_t>(source.width()));
        std::vector<std::uint32_t> row(static_cast<std::size_t>(source.width()));
        for (int y = 0; y < source.height(); ++y) {
            ConvertRow(source.Numbers(y, scanned.data()), palette, 0, source.width(), row.data());
            ASSERT_EQ(std::memcmp(row.data(), image.data() + y * row.size() * kPixel32Bytes,
                                  row.size() * kPixel32Bytes),
                      0)
                << "a row converted alone differs from the image's, row " << y;
        }
    }
}

TEST(FramePixels, ARowConvertedInPartWritesOnlyThatPart) {
    const std::vector<std::uint8_t> numbers = {1, 2, 3, 4, 5};
    Palette32 palette{};
    for (std::size_t i = 0; i < palette.size(); ++i)
        palette[i] = static_cast<std::uint32_t>(i * 10);
    std::vector<std::uint32_t> out(numbers.size(), 7);
    ConvertRow(numbers.data(), palette, 1, 4, out.data());
    EXPECT_EQ(out, (std::vector<std::uint32_t>{7, 20, 30, 40, 7}));
}

// One pixel lit on an odd column and row: a size's rounding that is off shows as the
// pixel's block moved or grown by one.
TEST(FramePixels, APixelOnAnOddColumnAndRowIsItsOwnBlock) {
    constexpr int kX = 3, kY = 5;
    struct Case {
        const char* fault;
        ImageSize size;
        int left, top, side;
    };
    const std::vector<Case> cases = {
        {"a picture at its own size moves its pixels", ImageSize::kFrame, kX, kY, 1},
        {"the scanned picture's 2 x 2 blocks are off by one", ImageSize::kMonitor, 2 * kX, 2 * kY,
         2},
    };
    test::FrameFixture fixture;
    fixture.SetColour(1, 63, 63, 63);
    fixture.SetPixel(kX, kY, 1);
    for (const Case& c : cases) {
        const Bytes rgb = RgbOf(fixture.Picture(), c.size);
        const Extent extent = SizeOf(fixture.Picture(), c.size);
        for (int y = 0; y < extent.height; ++y)
            for (int x = 0; x < extent.width; ++x) {
                const bool lit =
                    x >= c.left && x < c.left + c.side && y >= c.top && y < c.top + c.side;
                ASSERT_EQ(rgb[(y * extent.width + x) * kRgbBytes], lit ? 255 : 0)
                    << c.fault << " at " << x << ", " << y;
            }
    }
}

TEST(FramePixels, ColoursAreTheTablesSixBitsWidened) {
    struct Case {
        const char* fault;
        std::uint8_t sixBits;
        std::uint8_t eightBits;
    };
    const std::vector<Case> cases = {
        {"full is not 255", 63, 255},
        {"the top bits are not repeated below", 32, 130},
        {"the smallest step is not 4", 1, 4},
        {"black is not 0", 0, 0},
    };
    for (const Case& c : cases) {
        test::FrameFixture fixture;
        fixture.SetColour(0, c.sixBits, 0, 0);
        const Bytes rgb = RgbOf(fixture.Picture(), ImageSize::kFrame);
        EXPECT_EQ(rgb[0], c.eightBits) << c.fault;
    }
}

TEST(FramePixels, ARowPitchLeavesThePaddingAndASmallImageIsRefused) {
    struct Case {
        const char* fault;
        std::size_t pitch;
        std::size_t bytes;
        bool refused;
    };
    constexpr std::size_t kRow = std::size_t{kPictureScanWidth} * kPixel32Bytes;
    constexpr std::size_t kPadded = kRow + 16;
    const std::vector<Case> cases = {
        {"a pitch wider than the row is not kept", kPadded, kPadded * kDisplayHeight, false},
        {"an image one byte short is written past its end", kPadded,
         kPadded * (kDisplayHeight - 1) + kRow - 1, true},
        {"a pitch narrower than a row is taken", kRow - 4, kRow * kDisplayHeight, true},
    };
    test::FrameFixture fixture;
    fixture.FillPattern();
    for (const Case& c : cases) {
        Bytes image(c.bytes, 0xAA);
        if (c.refused) {
            EXPECT_THROW(
                Render(fixture.Picture(), ImageSize::kMonitor, kXrgbLayout, image, c.pitch),
                std::invalid_argument)
                << c.fault;
            continue;
        }
        Bytes packed(kRow * kDisplayHeight);
        Render(fixture.Picture(), ImageSize::kMonitor, kXrgbLayout, packed);
        Render(fixture.Picture(), ImageSize::kMonitor, kXrgbLayout, image, c.pitch);
        for (int y = 0; y < kDisplayHeight; ++y) {
            ASSERT_EQ(std::memcmp(image.data() + y * c.pitch, packed.data() + y * kRow, kRow), 0)
                << c.fault << ", row " << y;
            for (std::size_t i = kRow; i < c.pitch; ++i)
                ASSERT_EQ(image[y * c.pitch + i], 0xAA) << c.fault << ", padding of row " << y;
        }
    }
}

TEST(FramePixels, NumbersAtHandMustFillTheirPicture) {
    const pc::RgbTable colours{};
    EXPECT_THROW(Source(std::vector<std::uint8_t>(5), 2, 3, colours), std::invalid_argument);
}

}  // namespace
}  // namespace display
