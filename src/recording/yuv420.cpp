// BT.709's weights in whole ten-thousandths, so that every value is a ratio of integers
// and rounds exactly; rows and pixels that repeat the ones before are taken from them.
#include "recording/yuv420.h"

#include <array>
#include <cstring>
#include <vector>

#include "display/frame_image.h"

namespace recording {
namespace {

using display::kBytesPerPixel;  // the stage's bgr0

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

// A picture as the conversion reads it: output pixel (x, y) is the bgr0 pixel at
// rows[y] + columns[x], and repeats[y] says that row y is row y - 1.
struct PictureRows {
    int width = 0, height = 0;
    std::vector<const std::uint8_t*> rows;
    std::vector<std::size_t> columns;  // in bytes
    std::vector<bool> repeats;
};

std::uint32_t PixelAt(const std::uint8_t* pixel) {
    std::uint32_t value;
    std::memcpy(&value, pixel, display::kBytesPerPixel);
    return value;
}

void LumaRow(const std::uint8_t* row, const std::vector<std::size_t>& columns, std::uint8_t* out) {
    std::uint32_t last = PixelAt(row + columns[0]);
    std::uint8_t lastLuma = Luma(row + columns[0]);
    for (std::size_t x = 0; x < columns.size(); ++x) {
        const std::uint8_t* pixel = row + columns[x];
        if (const std::uint32_t value = PixelAt(pixel); value != last) {
            last = value;
            lastLuma = Luma(pixel);
        }
        out[x] = lastLuma;
    }
}

// The chroma of the blocks of rows top and bottom (bottom == top for an odd last row). A
// block of the same four pixels as the one before has its chroma.
void ChromaRow(const std::uint8_t* top, const std::uint8_t* bottom,
               const std::vector<std::size_t>& columns, std::uint8_t* blueOut,
               std::uint8_t* redOut) {
    const int rows = top == bottom ? 1 : 2;
    const std::size_t width = columns.size();
    std::array<std::uint32_t, 4> last{};
    Chroma chroma{};
    for (std::size_t x = 0; x < width; x += 2) {
        const bool pair = x + 1 < width;
        const std::size_t left = columns[x], right = columns[pair ? x + 1 : x];
        const std::array<const std::uint8_t*, 4> pixels = {top + left, top + right, bottom + left,
                                                           bottom + right};
        const std::array<std::uint32_t, 4> values = {PixelAt(pixels[0]), PixelAt(pixels[1]),
                                                     PixelAt(pixels[2]), PixelAt(pixels[3])};
        if (x == 0 || values != last || !pair) {
            // An odd last column's block is its one or two pixels.
            const std::array<const std::uint8_t*, 4> own = {pixels[0], pair ? pixels[1] : pixels[2],
                                                            pixels[2], pixels[3]};
            chroma = BlockChroma(own.data(), rows * (pair ? 2 : 1));
            last = values;
        }
        blueOut[x / 2] = chroma.blue;
        redOut[x / 2] = chroma.red;
    }
}

void Convert(const PictureRows& picture, const Yuv420Planes& out) {
    const auto lumaRow = [&](int y) {
        return out.luma + static_cast<std::ptrdiff_t>(y) * out.lumaStride;
    };
    const auto width = static_cast<std::size_t>(picture.width);
    for (int y = 0; y < picture.height; ++y) {
        if (picture.repeats[y])
            std::memcpy(lumaRow(y), lumaRow(y - 1), width);
        else
            LumaRow(picture.rows[y], picture.columns, lumaRow(y));
    }
    const auto chromaWidth = static_cast<std::size_t>(ChromaSize(picture.width));
    const std::vector<bool>& repeats = picture.repeats;
    for (int y = 0; y < picture.height; y += 2) {
        std::uint8_t* blue =
            out.blueDifference + static_cast<std::ptrdiff_t>(y / 2) * out.chromaStride;
        std::uint8_t* red =
            out.redDifference + static_cast<std::ptrdiff_t>(y / 2) * out.chromaStride;
        const bool pair = y + 1 < picture.height;
        // Both rows the same as the two above: the same chroma as the row of blocks above.
        if (y >= 2 && pair && repeats[y - 1] && repeats[y] && repeats[y + 1]) {
            std::memcpy(blue, blue - out.chromaStride, chromaWidth);
            std::memcpy(red, red - out.chromaStride, chromaWidth);
            continue;
        }
        ChromaRow(picture.rows[y], picture.rows[pair ? y + 1 : y], picture.columns, blue, red);
    }
}

}  // namespace

void ScaleUpToYuv420(std::span<const std::uint8_t> source, int sourceWidth, int sourceHeight,
                     int width, int height, const Yuv420Planes& out) {
    const int across = width / sourceWidth, down = height / sourceHeight;
    const std::size_t rowBytes = static_cast<std::size_t>(sourceWidth) * display::kBytesPerPixel;
    thread_local PictureRows rows;
    rows.width = width;
    rows.height = height;
    rows.rows.resize(static_cast<std::size_t>(height));
    rows.repeats.assign(static_cast<std::size_t>(height), false);
    for (int y = 0; y < height; ++y) {
        rows.rows[y] = source.data() + static_cast<std::size_t>(y / down) * rowBytes;
        rows.repeats[y] =
            y > 0 && (y % down != 0 || std::memcmp(rows.rows[y], rows.rows[y - 1], rowBytes) == 0);
    }
    rows.columns.resize(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x)
        rows.columns[x] = static_cast<std::size_t>(x / across) * display::kBytesPerPixel;
    Convert(rows, out);
}

// A picture at its own size is one scaled by one both ways.
void ConvertToYuv420(std::span<const std::uint8_t> picture, int width, int height,
                     const Yuv420Planes& out) {
    ScaleUpToYuv420(picture, width, height, width, height, out);
}

}  // namespace recording
