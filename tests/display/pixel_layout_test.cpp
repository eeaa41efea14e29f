// The 32-bit layouts named by their bytes in memory hold those bytes on any machine.
#include "display/pixel_layout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace display {
namespace {

TEST(PixelLayout, EachLayoutPutsItsBytesInItsOrder) {
    struct Case {
        const char* fault;
        PixelLayout layout;
        std::vector<std::uint8_t> bytes;  // of red 1, green 2, blue 3, in memory
    };
    const std::vector<Case> cases = {
        {"the recordings' bgr0 is not blue, green, red, 0", kBgr0Layout, {3, 2, 1, 0}},
        {"the page's RGBA is not red, green, blue, opaque", kRgbaLayout, {1, 2, 3, 0xFF}},
    };
    for (const Case& c : cases) {
        const std::uint32_t pixel = Pack(c.layout, {1, 2, 3});
        std::vector<std::uint8_t> bytes(kPixel32Bytes);
        std::memcpy(bytes.data(), &pixel, kPixel32Bytes);
        EXPECT_EQ(bytes, c.bytes) << c.fault;
    }
    EXPECT_EQ(Pack(kXrgbLayout, {1, 2, 3}), 0x00010203u) << "SDL's RGB888 is not 0x00RRGGBB";
}

}  // namespace
}  // namespace display
