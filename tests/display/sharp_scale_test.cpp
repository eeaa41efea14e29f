// The sharp scaler: exact blocks where the size is a whole multiple, area averages below,
// and never a blur wider than one output pixel.
#include "display/sharp_scale.h"

#include <gtest/gtest.h>

#include <vector>

namespace display {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Scale(const Bytes& source, PixelArea from, PixelArea to) {
    Bytes out(static_cast<std::size_t>(to.width) * to.height * to.bytesPerPixel);
    SharpScale(source, from, out, to);
    return out;
}

TEST(SharpScale, BlocksAveragesAndEdges) {
    struct Case {
        const char* fault;
        Bytes source;
        PixelArea from;
        PixelArea to;
        Bytes expected;
    };
    const std::vector<Case> cases = {
        {"a whole multiple is not an exact block of every pixel",
         {10, 20, 30, 40},
         {2, 2, 1},
         {4, 4, 1},
         {10, 10, 20, 20, 10, 10, 20, 20, 30, 30, 40, 40, 30, 30, 40, 40}},
        {"the bytes of a pixel are mixed with each other",
         {1, 2, 3, 4, 5, 6},
         {2, 1, 3},
         {4, 1, 3},
         {1, 2, 3, 1, 2, 3, 4, 5, 6, 4, 5, 6}},
        {"halving does not average each 2 x 2 block",
         {0, 100, 50, 50, 200, 0, 50, 50},
         {4, 2, 1},
         {2, 1, 1},
         {75, 50}},
        {"an edge is blurred across more than one output pixel",
         {0, 255, 0},
         {3, 1, 1},
         {4, 1, 1},
         {0, 170, 170, 0}},
        {"an edge on an odd row is blurred down more than one line",
         {0, 255, 0},
         {1, 3, 1},
         {1, 4, 1},
         {0, 170, 170, 0}},
        {"a half is cut off, not rounded", {0, 255}, {2, 1, 1}, {3, 1, 1}, {0, 128, 255}},
        {"an edge on an odd column and row is moved at a whole multiple",
         {0, 0, 0, 0, 9, 0, 0, 0, 0},
         {3, 3, 1},
         {6, 6, 1},
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 9, 0, 0,
          0, 0, 9, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"blocks of two scaled by three halves are not blocks of three",
         {0, 0, 90, 90},
         {4, 1, 1},
         {6, 1, 1},
         {0, 0, 0, 90, 90, 90}},
    };
    for (const Case& c : cases) EXPECT_EQ(Scale(c.source, c.from, c.to), c.expected) << c.fault;
}

TEST(SharpScale, RefusesBuffersThatDoNotFit) {
    Bytes out(3);
    EXPECT_THROW(SharpScale(Bytes(4), {2, 2, 1}, out, {2, 2, 1}), std::invalid_argument);
}

}  // namespace
}  // namespace display
