// The levels of the H.264 standard's table of limits, as far as the .mp4's sizes reach.
#include "recording/h264_level.h"

#include <algorithm>
#include <cmath>

namespace recording {
namespace {

constexpr int kMacroblockPixels = 16;
// A picture's width or height, in macroblocks, is at most the square root of eight times
// the level's largest picture.
constexpr int kSideFactor = 8;
// The High profile's buffer and rate are the Main profile's figures (in thousands of bits)
// times 1,250.
constexpr std::int64_t kHighBitsPerMainKilobit = 1'250;

constexpr H264Level Level(int idc, std::int64_t macroblocksPerSecond, int frameMacroblocks,
                          std::int64_t mainKilobitsPerSecond, std::int64_t mainBufferKilobits) {
    return {idc, macroblocksPerSecond, frameMacroblocks,
            mainKilobitsPerSecond * kHighBitsPerMainKilobit,
            mainBufferKilobits * kHighBitsPerMainKilobit};
}

// Level 4.0 is left out: it decodes the same pictures as 4.1 at two fifths of its rate
// (25 Mb/s), below what the busiest second of the intro at 1080 and 1200 lines and 30 frames
// a second needs (49 Mb/s); every decoder of 1080-line video takes 4.1, Blu-ray's level.
constexpr H264Level kLevels[] = {
    Level(30, 40'500, 1'620, 10'000, 10'000),
    Level(31, 108'000, 3'600, 14'000, 14'000),
    Level(32, 216'000, 5'120, 20'000, 20'000),
    Level(41, 245'760, 8'192, 50'000, 62'500),
    Level(42, 522'240, 8'704, 50'000, 62'500),
    Level(50, 589'824, 22'080, 135'000, 135'000),
    Level(51, 983'040, 36'864, 240'000, 240'000),
    Level(52, 2'073'600, 36'864, 240'000, 240'000),
    Level(60, 4'177'920, 139'264, 240'000, 240'000),
    Level(61, 8'355'840, 139'264, 480'000, 480'000),
    Level(62, 16'711'680, 139'264, 800'000, 800'000),
};

}  // namespace

const H264Level* H264LevelFor(int width, int height, FrameRate rate) {
    const std::int64_t across = (width + kMacroblockPixels - 1) / kMacroblockPixels;
    const std::int64_t down = (height + kMacroblockPixels - 1) / kMacroblockPixels;
    const std::int64_t frame = across * down;
    for (const H264Level& level : kLevels) {
        const auto longestSide = static_cast<std::int64_t>(
            std::sqrt(static_cast<double>(kSideFactor) * level.frameMacroblocks));
        // Macroblocks a second, rounded up: frame * rate.num / rate.den.
        const std::int64_t perSecond = (frame * rate.num + rate.den - 1) / rate.den;
        if (frame <= level.frameMacroblocks && std::max(across, down) <= longestSide &&
            perSecond <= level.macroblocksPerSecond)
            return &level;
    }
    return nullptr;
}

}  // namespace recording
