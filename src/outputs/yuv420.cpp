// BT.709's weights in whole ten-thousandths, so that every value is a ratio of integers
// and rounds exactly; rows and pixels that repeat the ones before are taken from them.
#include "outputs/yuv420.h"

#include <cstring>
#include <vector>

#include "outputs/frame_image.h"

namespace outputs {
namespace {

// Luma Y' = (2126 R + 7152 G + 722 B) / 10000 of full-range 0-255 components.
constexpr std::int64_t kRedWeight = 2126, kGreenWeight = 7152, kBlueWeight = 722;
constexpr std::int64_t kWeightsTotal = 10'000;
// The colour differences B - Y' and R - Y' span twice 1 - Kb and 1 - Kr of full range.
constexpr std::int64_t kBlueDifferenceSpan = 2 * (kWeightsTotal - kBlueWeight);
constexpr std::int64_t kRedDifferenceSpan = 2 * (kWeightsTotal - kRedWeight);
constexpr std::int64_t kFullRange = 255;
// Limited range: luma 16 + 219 Y', chroma 128 + 224 times the difference over its span.
constexpr std::int64_t kLumaFloor = 16, kLumaSteps = 219;
constexpr std::int64_t kChromaZero = 128, kChromaSteps = 224;

constexpr int kBlue = 0, kGreen = 1, kRed = 2;  // bytes of a bgr0 pixel

// The luma sum of a pixel: Y' times kWeightsTotal.
std::int64_t WeightedSum(const std::uint8_t* pixel) {
    return kRedWeight * pixel[kRed] + kGreenWeight * pixel[kGreen] + kBlueWeight * pixel[kBlue];
}

// round(offset + steps * part / whole), halves up, for part/whole within [-1/2, 1/2] of a
// range of steps around offset (so the numerator below stays positive). Inlined with whole
// a constant, the division is a multiplication.
[[gnu::always_inline]] inline std::uint8_t Rounded(std::int64_t offset, std::int64_t steps,
                                                   std::int64_t part, std::int64_t whole) {
    return static_cast<std::uint8_t>((2 * offset * whole + 2 * steps * part + whole) / (2 * whole));
}

std::uint8_t Luma(const std::uint8_t* pixel) {
    return Rounded(kLumaFloor, kLumaSteps, WeightedSum(pixel), kFullRange * kWeightsTotal);
}

struct Chroma {
    std::uint8_t blue, red;
};

// The chroma of the first kCount of pixels (a 2 x 2 block, fewer at an odd edge): the
// average of their colour differences.
template <int kCount>
Chroma BlockChroma(const std::uint8_t* const* pixels) {
    std::int64_t luma = 0, blue = 0, red = 0;
    for (int i = 0; i < kCount; ++i) {
        luma += WeightedSum(pixels[i]);
        blue += pixels[i][kBlue];
        red += pixels[i][kRed];
    }
    return {Rounded(kChromaZero, kChromaSteps, blue * kWeightsTotal - luma,
                    kCount * kFullRange * kBlueDifferenceSpan),
            Rounded(kChromaZero, kChromaSteps, red * kWeightsTotal - luma,
                    kCount * kFullRange * kRedDifferenceSpan)};
}

Chroma BlockChroma(const std::uint8_t* const* pixels, int count) {
    switch (count) {
        case 1:
            return BlockChroma<1>(pixels);
        case 2:
            return BlockChroma<2>(pixels);
        default:
            return BlockChroma<4>(pixels);
    }
}

void LumaRow(const std::uint8_t* row, int width, std::uint8_t* out) {
    std::uint32_t last = 0;
    std::uint8_t lastLuma = Luma(row);
    std::memcpy(&last, row, kBytesPerPixel);
    for (int x = 0; x < width; ++x, row += kBytesPerPixel) {
        std::uint32_t pixel;
        std::memcpy(&pixel, row, kBytesPerPixel);
        if (pixel != last) {
            last = pixel;
            lastLuma = Luma(row);
        }
        out[x] = lastLuma;
    }
}

// The chroma of the blocks of rows top and bottom (bottom == top for an odd last row).
void ChromaRow(const std::uint8_t* top, const std::uint8_t* bottom, int width,
               std::uint8_t* blueOut, std::uint8_t* redOut) {
    const int rows = top == bottom ? 1 : 2;
    std::uint64_t lastTop = 0, lastBottom = 0;
    Chroma last{};
    bool any = false;
    for (int x = 0; x < width; x += 2) {
        const int columns = x + 1 < width ? 2 : 1;
        const std::size_t at = static_cast<std::size_t>(x) * kBytesPerPixel;
        std::uint64_t topPair = 0, bottomPair = 0;
        std::memcpy(&topPair, top + at, static_cast<std::size_t>(columns) * kBytesPerPixel);
        std::memcpy(&bottomPair, bottom + at, static_cast<std::size_t>(columns) * kBytesPerPixel);
        if (!any || topPair != lastTop || bottomPair != lastBottom || columns == 1) {
            const std::uint8_t* pixels[] = {top + at, top + at + kBytesPerPixel, bottom + at,
                                            bottom + at + kBytesPerPixel};
            if (columns == 1) pixels[1] = pixels[2];
            last = BlockChroma(pixels, rows * columns);
            lastTop = topPair;
            lastBottom = bottomPair;
            any = true;
        }
        blueOut[x / 2] = last.blue;
        redOut[x / 2] = last.red;
    }
}

}  // namespace

void ConvertToYuv420(std::span<const std::uint8_t> picture, int width, int height,
                     const Yuv420Planes& out) {
    const std::size_t rowBytes = static_cast<std::size_t>(width) * kBytesPerPixel;
    const auto row = [&](int y) { return picture.data() + static_cast<std::size_t>(y) * rowBytes; };
    // Whether each row repeats the one above it.
    thread_local std::vector<bool> repeats;
    repeats.assign(static_cast<std::size_t>(height), false);
    for (int y = 1; y < height; ++y) repeats[y] = std::memcmp(row(y), row(y - 1), rowBytes) == 0;

    const auto lumaRow = [&](int y) {
        return out.luma + static_cast<std::ptrdiff_t>(y) * out.lumaStride;
    };
    for (int y = 0; y < height; ++y) {
        if (repeats[y])
            std::memcpy(lumaRow(y), lumaRow(y - 1), static_cast<std::size_t>(width));
        else
            LumaRow(row(y), width, lumaRow(y));
    }

    const int chromaWidth = ChromaSize(width);
    for (int y = 0; y < height; y += 2) {
        std::uint8_t* blue =
            out.blueDifference + static_cast<std::ptrdiff_t>(y / 2) * out.chromaStride;
        std::uint8_t* red =
            out.redDifference + static_cast<std::ptrdiff_t>(y / 2) * out.chromaStride;
        // Both rows the same as the two above: the same chroma as the row of blocks above.
        if (y >= 2 && y + 1 < height && repeats[y - 1] && repeats[y] && repeats[y + 1]) {
            std::memcpy(blue, blue - out.chromaStride, static_cast<std::size_t>(chromaWidth));
            std::memcpy(red, red - out.chromaStride, static_cast<std::size_t>(chromaWidth));
            continue;
        }
        ChromaRow(row(y), row(y + 1 < height ? y + 1 : y), width, blue, red);
    }
}

}  // namespace outputs
