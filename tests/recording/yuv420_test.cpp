// The .mp4's conversion to BT.709 4:2:0 against the textbook formulas computed here in
// floating point: the ends of the ranges, rounding, the chroma of each 2 x 2 block at its
// centre, odd sizes, plane strides and the rows and pixels taken from the ones before.
#include "recording/yuv420.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "display/frame_image.h"
#include "display/sharp_scale.h"

namespace recording {
namespace {

using display::kBytesPerPixel;  // the stage's bgr0

using Rgb = std::array<int, 3>;

struct Planes {
    int width = 0, height = 0;
    std::vector<int> luma, blue, red;  // unpadded
};

// The picture's bgr0 bytes from its colours, row by row.
std::vector<std::uint8_t> Bgr0(const std::vector<Rgb>& colours) {
    std::vector<std::uint8_t> bytes;
    for (const Rgb& c : colours)
        bytes.insert(bytes.end(), {static_cast<std::uint8_t>(c[2]), static_cast<std::uint8_t>(c[1]),
                                   static_cast<std::uint8_t>(c[0]), 0});
    return bytes;
}

using Conversion = std::function<void(const Yuv420Planes&)>;

// The planes a conversion writes, with strides wider than the planes, read back.
Planes Converted(const Conversion& convert, int width, int height) {
    constexpr int kPadding = 3;
    const int chromaWidth = (width + 1) / 2, chromaHeight = (height + 1) / 2;
    const int lumaStride = width + kPadding, chromaStride = chromaWidth + kPadding;
    constexpr std::uint8_t kUntouched = 0xA5;
    std::vector<std::uint8_t> luma(static_cast<std::size_t>(lumaStride) * height, kUntouched);
    std::vector<std::uint8_t> blue(static_cast<std::size_t>(chromaStride) * chromaHeight,
                                   kUntouched);
    std::vector<std::uint8_t> red = blue;
    convert({luma.data(), blue.data(), red.data(), lumaStride, chromaStride});
    Planes out{width, height, {}, {}, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) out.luma.push_back(luma[y * lumaStride + x]);
        for (int x = width; x < lumaStride; ++x)
            EXPECT_EQ(luma[y * lumaStride + x], kUntouched) << "luma written past its row";
    }
    for (int y = 0; y < chromaHeight; ++y)
        for (int x = 0; x < chromaWidth; ++x) {
            out.blue.push_back(blue[y * chromaStride + x]);
            out.red.push_back(red[y * chromaStride + x]);
        }
    return out;
}

Planes Convert(const std::vector<Rgb>& colours, int width, int height) {
    const std::vector<std::uint8_t> bytes = Bgr0(colours);
    return Converted(
        [&](const Yuv420Planes& planes) { ConvertToYuv420(bytes, width, height, planes); }, width,
        height);
}

// Rec. ITU-R BT.709: Kr = 0.2126, Kb = 0.0722; limited range, 8 bits.
constexpr double kKr = 0.2126, kKb = 0.0722, kKg = 1 - kKr - kKb;

double LumaOf(const Rgb& c) {
    return (kKr * c[0] + kKg * c[1] + kKb * c[2]) / 255;
}

// Rounded to nearest, or -1 where the exact value is a half (either way is right).
int Nearest(double value) {
    const double fraction = value - std::floor(value);
    if (std::abs(fraction - 0.5) < 1e-9) return -1;
    return static_cast<int>(std::floor(value + 0.5));
}

// The reference: each pixel's luma; each block's chroma from the mean of the colour
// differences of the pixels it covers (2 x 2, fewer at an odd edge).
Planes Reference(const std::vector<Rgb>& colours, int width, int height) {
    Planes out{width, height, {}, {}, {}};
    for (const Rgb& c : colours) out.luma.push_back(Nearest(16 + 219 * LumaOf(c)));
    for (int by = 0; by < height; by += 2)
        for (int bx = 0; bx < width; bx += 2) {
            double blue = 0, red = 0;
            int count = 0;
            for (int y = by; y < std::min(by + 2, height); ++y)
                for (int x = bx; x < std::min(bx + 2, width); ++x) {
                    const Rgb& c = colours[y * width + x];
                    blue += (c[2] / 255.0 - LumaOf(c)) / (2 * (1 - kKb));
                    red += (c[0] / 255.0 - LumaOf(c)) / (2 * (1 - kKr));
                    ++count;
                }
            out.blue.push_back(Nearest(128 + 224 * blue / count));
            out.red.push_back(Nearest(128 + 224 * red / count));
        }
    return out;
}

// Where a value of the reference is a half, either neighbour is taken.
void ExpectPlane(const std::vector<int>& got, const std::vector<int>& reference, const char* plane,
                 const char* fault) {
    ASSERT_EQ(got.size(), reference.size()) << fault << ": " << plane;
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (reference[i] < 0) continue;
        EXPECT_EQ(got[i], reference[i]) << fault << ": " << plane << " " << i;
    }
}

void ExpectLikeReference(const std::vector<Rgb>& colours, int width, int height,
                         const char* fault) {
    const Planes got = Convert(colours, width, height);
    const Planes reference = Reference(colours, width, height);
    ExpectPlane(got.luma, reference.luma, "luma", fault);
    ExpectPlane(got.blue, reference.blue, "Cb", fault);
    ExpectPlane(got.red, reference.red, "Cr", fault);
}

std::vector<Rgb> Filled(int width, int height, Rgb colour) {
    return std::vector<Rgb>(static_cast<std::size_t>(width) * height, colour);
}

TEST(Yuv420, RangeEndsAndRounding) {
    struct Case {
        const char* fault;
        Rgb colour;
        int luma, blue, red;  // by hand from the formulas
    };
    const std::vector<Case> cases = {
        {"black is not the bottom of limited range", {0, 0, 0}, 16, 128, 128},
        {"white is not the top of limited range", {255, 255, 255}, 235, 128, 128},
        {"blue's Cb is not the top of the chroma range", {0, 0, 255}, 32, 240, 118},
        {"red's Cr is not the top of the chroma range", {255, 0, 0}, 63, 102, 240},
        {"yellow's Cb is not the bottom of the chroma range", {255, 255, 0}, 219, 16, 138},
        {"cyan's Cr is not the bottom of the chroma range", {0, 255, 255}, 188, 154, 16},
        {"luma rounded down, not to nearest (125.93)", {128, 128, 128}, 126, 128, 128},
        {"weights of another standard (BT.601 gives 145 for green)", {0, 255, 0}, 173, 42, 26},
    };
    for (const Case& c : cases) {
        const Planes got = Convert(Filled(2, 2, c.colour), 2, 2);
        EXPECT_EQ(got.luma, std::vector<int>(4, c.luma)) << c.fault;
        EXPECT_EQ(got.blue, std::vector<int>{c.blue}) << c.fault;
        EXPECT_EQ(got.red, std::vector<int>{c.red}) << c.fault;
        ExpectLikeReference(Filled(2, 2, c.colour), 2, 2, c.fault);
    }
}

TEST(Yuv420, PicturesLikeTheReference) {
    constexpr Rgb kBlack{0, 0, 0}, kBlue{0, 0, 255}, kRed{255, 0, 0}, kGreen{0, 255, 0};
    struct Case {
        const char* fault;
        int width, height;
        std::vector<Rgb> colours;
    };
    std::vector<Case> cases = {
        {"a block's chroma taken from one of its pixels, not the mean of all four",
         2,
         2,
         {kBlue, kRed, kGreen, {255, 255, 255}}},
        {"chroma sited on the left column or filtered into the next block (not the block's "
         "centre)",
         6,
         2,
         {kBlack, kBlue, kBlack, kBlack, kRed, kBlack, kBlack, kBlue, kBlack, kBlack, kRed,
          kBlack}},
        {"chroma rows paired from the wrong lines",
         2,
         4,
         {kBlack, kBlack, kBlue, kBlue, kRed, kRed, kBlack, kBlack}},
        {"an odd last column mixed with a pixel beyond its row",
         3,
         2,
         {kBlack, kBlack, kBlue, kGreen, kGreen, kBlue}},
        {"an odd last row mixed with a row beyond the picture",
         2,
         3,
         {kBlack, kBlack, kGreen, kGreen, kRed, kBlue}},
        {"a one-pixel picture", 1, 1, {{10, 200, 30}}},
        // Rows 0-3 alike, then 4 unlike 3 but 5 like 4: a row or block row that repeats
        // is copied, one that does not is converted.
        {"a row taken from the one above where it differs",
         2,
         6,
         {kBlue, kRed, kBlue, kRed, kBlue, kRed, kBlue, kRed, kBlue, kGreen, kBlue, kGreen}},
        {"a row's chroma copied from the block row above where only its second line differs",
         2,
         4,
         {kBlue, kBlue, kBlue, kBlue, kBlue, kBlue, kRed, kRed}},
        // Runs of one colour, as a scaled-up picture has: a pixel that differs from the one
        // before is converted, the block after a repeated one too.
        {"a pixel's luma or a block's chroma kept from a run it does not belong to",
         8,
         2,
         {kBlue, kBlue, kBlue, kRed, kRed, kRed, kRed, kBlue, kBlue, kBlue, kBlue, kBlue, kRed,
          kRed, kRed, kGreen}},
    };
    // Every colour at random in odd and even sizes (a fixed seed).
    std::mt19937 random(24);
    std::uniform_int_distribution<int> byte(0, 255);
    for (const auto& [width, height] : {std::pair{7, 5}, std::pair{16, 9}, std::pair{33, 2}}) {
        Case c{"a weight or rounding off for some colour", width, height, {}};
        for (int i = 0; i < width * height; ++i)
            c.colours.push_back({byte(random), byte(random), byte(random)});
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        ASSERT_EQ(c.colours.size(), static_cast<std::size_t>(c.width) * c.height) << c.fault;
        ExpectLikeReference(c.colours, c.width, c.height, c.fault);
    }
}

TEST(Yuv420, ScaledUpStraightFromTheFrameLikeFromTheScaledPicture) {
    struct Case {
        const char* fault;
        int width, height;  // of the source
        int across, down;   // the multiples
        bool rowsRepeat;    // source rows in pairs alike
    };
    const std::vector<Case> cases = {
        {"a block of chroma across two source pixels (5 x 6, the .mp4's default)", 8, 5, 5, 6,
         false},
        {"an odd output size's last column or row", 3, 3, 3, 1, false},
        {"a source row taken for the rows of the next one", 4, 7, 1, 3, false},
        {"whole source rows that repeat taken from the wrong row", 5, 6, 2, 2, true},
        {"the source at its own size", 5, 4, 1, 1, false},
    };
    std::mt19937 random(1200);
    std::uniform_int_distribution<int> byte(0, 255);
    for (const Case& c : cases) {
        std::vector<Rgb> colours;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                colours.push_back(c.rowsRepeat && y % 2 == 1
                                      ? colours[static_cast<std::size_t>((y - 1) * c.width + x)]
                                      : Rgb{byte(random), byte(random), byte(random)});
        const std::vector<std::uint8_t> source = Bgr0(colours);
        const int width = c.width * c.across, height = c.height * c.down;
        std::vector<std::uint8_t> scaled(static_cast<std::size_t>(width) * height *
                                         display::kBytesPerPixel);
        display::SharpScale(source, {c.width, c.height, display::kBytesPerPixel}, scaled,
                            {width, height, display::kBytesPerPixel});
        const Planes straight = Converted(
            [&](const Yuv420Planes& planes) {
                ScaleUpToYuv420(source, c.width, c.height, width, height, planes);
            },
            width, height);
        const Planes fromScaled = Converted(
            [&](const Yuv420Planes& planes) { ConvertToYuv420(scaled, width, height, planes); },
            width, height);
        EXPECT_EQ(straight.luma, fromScaled.luma) << c.fault;
        EXPECT_EQ(straight.blue, fromScaled.blue) << c.fault;
        EXPECT_EQ(straight.red, fromScaled.red) << c.fault;
    }
}

TEST(Yuv420, PackedPlanesFollowEachOther) {
    std::vector<std::uint8_t> bytes(PackedYuv420Bytes(5, 3));
    EXPECT_EQ(bytes.size(), 5u * 3 + 2 * 3 * 2) << "odd sizes' chroma not rounded up";
    const Yuv420Planes planes = PackedYuv420(bytes, 5, 3);
    EXPECT_EQ(planes.blueDifference - planes.luma, 15);
    EXPECT_EQ(planes.redDifference - planes.blueDifference, 6);
    EXPECT_EQ(planes.lumaStride, 5);
    EXPECT_EQ(planes.chromaStride, 3);
}

}  // namespace
}  // namespace recording
