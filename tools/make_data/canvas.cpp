// The generator's picture: fills, pixels and palette ramps.
#include "canvas.h"

#include <algorithm>
#include <cmath>

namespace tovel::art {
namespace {

// Rounds to the nearest step, halves away from zero: from 10 to 20 at 0.25 is 12.5, giving 13.
int Mix(int from, int to, double t) {
    const int value = static_cast<int>(std::lround(from + (to - from) * t));
    return std::clamp(value, 0, kMaxComponent);
}

}  // namespace

// Spreads the stops evenly, the first and last entries taking the end stops exactly. With three
// stops and five entries, entry 1 is at 0.5, midway between stops 0 and 1. Stops must not be
// empty.
void SetRamp(Picture& picture, int first, int count, const std::vector<Rgb>& stops) {
    for (int i = 0; i < count; ++i) {
        const double position =
            count == 1 ? 0.0 : static_cast<double>(i) * (stops.size() - 1) / (count - 1);
        const std::size_t stop = std::min(static_cast<std::size_t>(position), stops.size() - 1);
        const std::size_t next = std::min(stop + 1, stops.size() - 1);
        const double t = position - static_cast<double>(stop);
        const Rgb& a = stops[stop];
        const Rgb& b = stops[next];
        picture.palette[first + i] = {Mix(a.r, b.r, t), Mix(a.g, b.g, t), Mix(a.b, b.b, t)};
    }
}

}  // namespace tovel::art
