#include "outputs/sharp_scale.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace outputs {
namespace {

// One source pixel's share of an output pixel along one direction.
struct Tap {
    int source = 0;
    std::int64_t weight = 0;
};

struct AxisTaps {
    std::vector<std::vector<Tap>> taps;  // per output pixel
    std::int64_t total = 0;              // the weights of every output pixel add up to it
};

// Measured in 1/to of an upscaled pixel, output pixel i covers [i * upscaled, (i + 1) *
// upscaled) and source pixel j covers [j * multiple * to, (j + 1) * multiple * to).
AxisTaps Taps(int from, int to) {
    const std::int64_t multiple = std::max<std::int64_t>(1, (to + from - 1) / from);
    const std::int64_t upscaled = from * multiple;
    const std::int64_t sourceSpan = multiple * to;
    AxisTaps axis{std::vector<std::vector<Tap>>(static_cast<std::size_t>(to)), upscaled};
    for (int i = 0; i < to; ++i) {
        const std::int64_t begin = i * upscaled;
        const std::int64_t end = begin + upscaled;
        for (std::int64_t j = begin / sourceSpan; j * sourceSpan < end; ++j) {
            const std::int64_t overlap =
                std::min(end, (j + 1) * sourceSpan) - std::max(begin, j * sourceSpan);
            if (overlap > 0) axis.taps[i].push_back({static_cast<int>(j), overlap});
        }
    }
    return axis;
}

}  // namespace

void SharpScale(std::span<const std::uint8_t> source, PixelArea from, std::span<std::uint8_t> out,
                PixelArea to) {
    const int bytes = from.bytesPerPixel;
    if (from.width <= 0 || from.height <= 0 || to.width <= 0 || to.height <= 0 ||
        bytes != to.bytesPerPixel ||
        source.size() < static_cast<std::size_t>(from.width) * from.height * bytes ||
        out.size() < static_cast<std::size_t>(to.width) * to.height * bytes)
        throw std::invalid_argument("SharpScale: sizes do not fit the pictures");
    const AxisTaps across = Taps(from.width, to.width);
    const AxisTaps down = Taps(from.height, to.height);
    const std::int64_t total = across.total * down.total;
    const std::size_t rowBytes = static_cast<std::size_t>(from.width) * bytes;
    std::vector<std::int64_t> sums(static_cast<std::size_t>(bytes));
    std::uint8_t* pixel = out.data();
    for (int y = 0; y < to.height; ++y) {
        for (int x = 0; x < to.width; ++x, pixel += bytes) {
            std::fill(sums.begin(), sums.end(), 0);
            for (const Tap& row : down.taps[y]) {
                const std::uint8_t* line = source.data() + row.source * rowBytes;
                for (const Tap& column : across.taps[x]) {
                    const std::uint8_t* in = line + static_cast<std::size_t>(column.source) * bytes;
                    const std::int64_t weight = row.weight * column.weight;
                    for (int c = 0; c < bytes; ++c) sums[c] += in[c] * weight;
                }
            }
            for (int c = 0; c < bytes; ++c)
                pixel[c] = static_cast<std::uint8_t>((sums[c] + total / 2) / total);
        }
    }
}

}  // namespace outputs
