#include "outputs/sharp_scale.h"

#include <algorithm>

#include "outputs/frame_image.h"

namespace pc::record {

SharpScaler::Axis SharpScaler::MakeAxis(int from, int to) {
    // In units of 1 / to of a repeated pixel: repeated pixel i spans [i * to, (i + 1) * to),
    // output pixel j spans [j * repeated, (j + 1) * repeated), and source pixel s is the
    // repeated pixels s * multiple to (s + 1) * multiple - 1.
    const std::int64_t multiple = (to + from - 1) / from;
    const std::int64_t repeated = multiple * from;
    Axis axis;
    axis.total = static_cast<std::uint32_t>(repeated);
    axis.taps.resize(static_cast<std::size_t>(to));
    for (std::int64_t j = 0; j < to; ++j) {
        const std::int64_t begin = j * repeated, end = (j + 1) * repeated;
        const std::int64_t sourceSpan = multiple * to;
        for (std::int64_t s = begin / sourceSpan; s * sourceSpan < end; ++s) {
            const std::int64_t overlap =
                std::min(end, (s + 1) * sourceSpan) - std::max(begin, s * sourceSpan);
            axis.taps[j].push_back({static_cast<int>(s), static_cast<std::uint32_t>(overlap)});
        }
    }
    return axis;
}

SharpScaler::SharpScaler(int fromWidth, int fromHeight, int toWidth, int toHeight)
    : fromWidth_(fromWidth),
      fromHeight_(fromHeight),
      toWidth_(toWidth),
      toHeight_(toHeight),
      horizontal_(MakeAxis(fromWidth, toWidth)),
      vertical_(MakeAxis(fromHeight, toHeight)),
      rows_(static_cast<std::size_t>(fromHeight) * toWidth * kBytesPerPixel) {}

void SharpScaler::Scale(std::span<const std::uint8_t> from, std::span<std::uint8_t> to) {
    // Across first, kept undivided so that the one rounding is at the end.
    const std::size_t fromRow = static_cast<std::size_t>(fromWidth_) * kBytesPerPixel;
    const std::size_t toRow = static_cast<std::size_t>(toWidth_) * kBytesPerPixel;
    for (int y = 0; y < fromHeight_; ++y) {
        const std::uint8_t* source = from.data() + y * fromRow;
        std::uint32_t* out = rows_.data() + y * toRow;
        for (int x = 0; x < toWidth_; ++x, out += kBytesPerPixel) {
            std::fill_n(out, kBytesPerPixel, 0u);
            for (const Tap& tap : horizontal_.taps[x])
                for (int c = 0; c < kBytesPerPixel; ++c)
                    out[c] += tap.weight * source[tap.source * kBytesPerPixel + c];
        }
    }
    const std::uint64_t total = std::uint64_t{horizontal_.total} * vertical_.total;
    for (int y = 0; y < toHeight_; ++y) {
        const auto& taps = vertical_.taps[y];
        std::uint8_t* out = to.data() + y * toRow;
        if (taps.size() == 1) {
            // A whole source row: only the horizontal weights to divide by.
            const std::uint32_t* row = rows_.data() + taps[0].source * toRow;
            for (std::size_t i = 0; i < toRow; ++i)
                out[i] =
                    static_cast<std::uint8_t>((row[i] + horizontal_.total / 2) / horizontal_.total);
            continue;
        }
        for (std::size_t i = 0; i < toRow; ++i) {
            std::uint64_t sum = 0;
            for (const Tap& tap : taps)
                sum += std::uint64_t{tap.weight} * rows_[tap.source * toRow + i];
            out[i] = static_cast<std::uint8_t>((sum + total / 2) / total);
        }
    }
}

}  // namespace pc::record
