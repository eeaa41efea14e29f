// The recording's source picture: the frame at its own size in bgr0, and its size told
// back from its bytes.
#include "display/frame_image.h"

#include <gtest/gtest.h>

#include <vector>

#include "display/frame_fixture.h"

namespace display {
namespace {

TEST(FrameImage, APictureAtItsSizeAndATextScreenAsScannedInBgr0) {
    struct Case {
        const char* fault;
        bool text;
        int width, height;
        std::vector<std::uint8_t> firstPixel;  // blue, green, red, unused
    };
    const std::vector<Case> cases = {
        {"a picture is not its own 320 x 200 in bgr0", false, 320, 200, {12, 8, 4, 0}},
        {"a text screen is not its scanned 720 x 400 in bgr0", true, 720, 400, {0xAA, 0, 0, 0}},
    };
    test::FrameFixture fixture;
    fixture.SetColour(0, 1, 2, 3);
    fixture.text.Write(" ", 0x10);  // a blank on blue
    for (const Case& c : cases) {
        std::vector<std::uint8_t> out(kLargestFrameImageBytes);
        const PixelArea area = RenderFrameImage(c.text ? fixture.Text() : fixture.Picture(), out);
        EXPECT_EQ(area.width, c.width) << c.fault;
        EXPECT_EQ(area.height, c.height) << c.fault;
        EXPECT_EQ(area.bytesPerPixel, kBytesPerPixel) << c.fault;
        EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + kBytesPerPixel),
                  c.firstPixel)
            << c.fault;
        const PixelArea told =
            FrameImageArea(static_cast<std::size_t>(area.width) * area.height * kBytesPerPixel);
        EXPECT_EQ(told.width, c.width) << c.fault << ": the size told from the bytes";
        EXPECT_EQ(told.height, c.height) << c.fault << ": the size told from the bytes";
    }
}

}  // namespace
}  // namespace display
