// The scaler as weights per axis: how much of each whole-multiple source block every output pixel
// covers.
#include "display/sharp_scale.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "display/pixel_layout.h"

namespace display {
namespace {

constexpr std::int64_t kLargestByte = 255;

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

// Whether every output pixel is one source pixel whole: a whole multiple of the source.
bool WholeMultiple(const AxisTaps& axis) {
    return std::all_of(axis.taps.begin(), axis.taps.end(),
                       [](const std::vector<Tap>& taps) { return taps.size() == 1; });
}

// A whole multiple in both directions: each source pixel copied into its block, each row
// made once and copied down. The same bytes as the weighed sums, which divide exactly.
void CopyBlocks(std::span<const std::uint8_t> source, PixelArea from, std::span<std::uint8_t> out,
                PixelArea to, const AxisTaps& across, const AxisTaps& down) {
    constexpr std::size_t kPixelBytes = kPixel32Bytes;
    const std::size_t bytes = static_cast<std::size_t>(from.bytesPerPixel);
    const std::size_t fromRow = static_cast<std::size_t>(from.width) * bytes;
    const std::size_t toRow = static_cast<std::size_t>(to.width) * bytes;
    int madeFrom = -1;  // the source row of the output row before
    for (int y = 0; y < to.height; ++y) {
        std::uint8_t* row = out.data() + static_cast<std::size_t>(y) * toRow;
        const int sourceRow = down.taps[static_cast<std::size_t>(y)][0].source;
        if (sourceRow == madeFrom) {
            std::memcpy(row, row - toRow, toRow);
            continue;
        }
        const std::uint8_t* line = source.data() + static_cast<std::size_t>(sourceRow) * fromRow;
        if (bytes == kPixelBytes) {
            // The recordings' pixels: a copy of a size known here is one load and one store,
            // not a call.
            for (int x = 0; x < to.width; ++x)
                std::memcpy(row + static_cast<std::size_t>(x) * kPixelBytes,
                            line + static_cast<std::size_t>(across.taps[x][0].source) * kPixelBytes,
                            kPixelBytes);
        } else {
            for (int x = 0; x < to.width; ++x)
                std::memcpy(row + static_cast<std::size_t>(x) * bytes,
                            line + static_cast<std::size_t>(across.taps[x][0].source) * bytes,
                            bytes);
        }
        madeFrom = sourceRow;
    }
}

bool SameTaps(const std::vector<Tap>& a, const std::vector<Tap>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Tap& x, const Tap& y) {
        return x.source == y.source && x.weight == y.weight;
    });
}

// (sum + total / 2) / total for sums of a few bytes' weights (far below 2^52): through the
// reciprocal, then mended where the product's rounding missed by one, so exactly the
// integer quotient, at a fraction of a division's cost.
std::int64_t RoundedQuotient(std::int64_t sum, std::int64_t total, double inverse) {
    const std::int64_t n = sum + total / 2;
    auto q = static_cast<std::int64_t>(static_cast<double>(n) * inverse);
    if (q * total > n) --q;
    if ((q + 1) * total <= n) ++q;
    return q;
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
    // A recording scales every frame alike: the taps of the last sizes are kept.
    struct Kept {
        int fromWidth = 0, fromHeight = 0, toWidth = 0, toHeight = 0;
        AxisTaps across, down;
        std::vector<std::int64_t> rows;  // source rows scaled across, not yet divided
        std::vector<int> rowInSlot;      // the source row each slot of rows holds
        // An output row within one source row: its byte for each sum across, computed once.
        std::vector<std::uint8_t> oneRowBytes;
    };
    thread_local Kept kept;
    if (kept.fromWidth != from.width || kept.fromHeight != from.height ||
        kept.toWidth != to.width || kept.toHeight != to.height) {
        kept = {from.width,
                from.height,
                to.width,
                to.height,
                Taps(from.width, to.width),
                Taps(from.height, to.height),
                {},
                {},
                {}};
    }
    const AxisTaps& across = kept.across;
    const AxisTaps& down = kept.down;
    if (WholeMultiple(across) && WholeMultiple(down)) {
        CopyBlocks(source, from, out, to, across, down);
        return;
    }
    // Across first, each source row once when an output row first needs it, kept undivided
    // so that the one rounding is at the end: the same sums as weighing each source pixel by
    // both of its shares at once. An output row takes consecutive source rows, and the next
    // row the same or later ones, so a few rows' sums are kept, each in the slot of its row
    // number, and no more memory than that is walked.
    const std::size_t fromRow = static_cast<std::size_t>(from.width) * bytes;
    const std::size_t toRow = static_cast<std::size_t>(to.width) * bytes;
    std::size_t slots = 1;
    for (const std::vector<Tap>& taps : down.taps) slots = std::max(slots, taps.size());
    kept.rows.resize(slots * toRow);  // each sum written before it is read
    kept.rowInSlot.assign(slots, -1);
    const auto sumsAcross = [&](int sourceRow) -> const std::int64_t* {
        const std::size_t slot = static_cast<std::size_t>(sourceRow) % slots;
        std::int64_t* sums = kept.rows.data() + slot * toRow;
        if (kept.rowInSlot[slot] == sourceRow) return sums;
        kept.rowInSlot[slot] = sourceRow;
        const std::uint8_t* line = source.data() + static_cast<std::size_t>(sourceRow) * fromRow;
        std::int64_t* sum = sums;
        for (int x = 0; x < to.width; ++x)
            for (int c = 0; c < bytes; ++c, ++sum) {
                *sum = 0;
                for (const Tap& column : across.taps[x])
                    *sum +=
                        line[static_cast<std::size_t>(column.source) * bytes + c] * column.weight;
            }
        return sums;
    };
    const std::int64_t total = across.total * down.total;
    const double inverse = 1.0 / static_cast<double>(total);
    std::vector<const std::int64_t*> rows(slots);  // an output row's source rows' sums
    // Within one source row, an output row's share of it is the whole upscaled row.
    if (kept.oneRowBytes.empty()) {
        kept.oneRowBytes.resize(static_cast<std::size_t>(kLargestByte * across.total + 1));
        for (std::size_t sum = 0; sum < kept.oneRowBytes.size(); ++sum)
            kept.oneRowBytes[sum] = static_cast<std::uint8_t>(
                RoundedQuotient(static_cast<std::int64_t>(sum) * down.total, total, inverse));
    }
    for (int y = 0; y < to.height; ++y) {
        std::uint8_t* pixel = out.data() + y * toRow;
        const std::vector<Tap>& taps = down.taps[y];
        if (y > 0 && SameTaps(taps, down.taps[y - 1])) {
            std::memcpy(pixel, pixel - toRow, toRow);  // an upscaled row's copy
            continue;
        }
        for (std::size_t t = 0; t < taps.size(); ++t) rows[t] = sumsAcross(taps[t].source);
        if (taps.size() == 1) {
            for (std::size_t i = 0; i < toRow; ++i) pixel[i] = kept.oneRowBytes[rows[0][i]];
            continue;
        }
        for (std::size_t i = 0; i < toRow; ++i) {
            std::int64_t sum = 0;
            for (std::size_t t = 0; t < taps.size(); ++t) sum += rows[t][i] * taps[t].weight;
            pixel[i] = static_cast<std::uint8_t>(RoundedQuotient(sum, total, inverse));
        }
    }
}

}  // namespace display
