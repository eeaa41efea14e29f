// Ordered dithering through palette ramps and the pixel hash.
#include "dither.h"

#include <algorithm>
#include <cmath>

namespace tovel::art {

// Maps a position along a palette ramp to one entry, with a fixed 4x4 pattern deciding pixel by
// pixel between the two nearest. The ramp shaders only turn a row or column into that position and
// leave clamping and dithering to DitherRamp. The hash stands apart and keeps no state, so equal
// inputs give equal values.
double BayerThreshold(int x, int y) {
    static constexpr int kBayer[4][4] = {
        {0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    return (kBayer[y & 3][x & 3] + 0.5) / 16.0;
}

std::uint8_t DitherRamp(int first, int count, double t, int x, int y) {
    const double position = std::clamp(t, 0.0, 1.0) * (count - 1);
    int step = static_cast<int>(std::floor(position));
    // With first 16, count 5 and t 0.4 the position is 1.6: pixel (0, 0), threshold 0.03125, takes
    // entry 18, while pixel (0, 3), threshold 0.96875, stays at 17.
    if (position - step > BayerThreshold(x, y)) ++step;
    return static_cast<std::uint8_t>(first + std::min(step, count - 1));
}

namespace {

// The distance a ramp runs over, never 0, negative when it runs backwards.
double Span(int from, int to) {
    return from == to ? 1.0 : static_cast<double>(to - from);
}

}  // namespace

Shader VerticalRamp(int first, int count, int top, int bottom) {
    return
        [=](int x, int y) { return DitherRamp(first, count, (y - top) / Span(top, bottom), x, y); };
}

Shader HorizontalRamp(int first, int count, int left, int right) {
    return [=](int x, int y) {
        return DitherRamp(first, count, (x - left) / Span(left, right), x, y);
    };
}

double Hash(int x, int y, int seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                      static_cast<std::uint32_t>(y) * 668265263u +
                      static_cast<std::uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xFFFFFF) / 16777216.0;
}

}  // namespace tovel::art
