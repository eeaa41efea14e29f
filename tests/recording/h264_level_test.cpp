// The .mp4's H.264 level: the level chosen for each size and rate, and files that keep
// their level's rules, checked by a leaky bucket run over the file's own packet sizes and
// decoding times against the limits of the level its stream is tagged with.
#include "recording/h264_level.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "harness/pcx_fixture.h"
#include "recording/recorded_clip.h"

namespace recording {
namespace {

namespace fs = std::filesystem;

TEST(H264Level, TheLowestLevelThatDecodesTheSizeAtTheRate) {
    struct Case {
        const char* fault;
        int width, height;
        FrameRate rate;
        int idc;
    };
    const Case cases[] = {
        {"640 x 480 at 30 tagged above the level that holds it", 640, 480, {30, 1}, 30},
        {"640 x 480 at 60 beyond level 3.0's macroblock rate", 640, 480, {60, 1}, 31},
        {"1280 x 960 at 30 beyond level 3.1's largest picture", 1280, 960, {30, 1}, 32},
        {"1280 x 960 at 60 beyond level 4.1's macroblock rate", 1280, 960, {60, 1}, 42},
        {"1600 x 1200 at 30 at level 4.0, whose rate the busiest second exceeds",
         1600,
         1200,
         {30, 1},
         41},
        {"1600 x 1200 at the VGA's 70.086 beyond level 4.2's macroblock rate", 1600, 1200,
         kVgaFrameRate, 50},
        {"1600 x 1200 at 60 above 4.2", 1600, 1200, {60, 1}, 42},
        {"1920 x 1440 beyond level 4.2's largest picture", 1920, 1440, {30, 1}, 50},
        {"2880 x 2160 at 70.086 beyond level 5.1's macroblock rate", 2880, 2160, kVgaFrameRate, 52},
        {"3200 x 2400 at 70.086 within level 5.2's rate", 3200, 2400, kVgaFrameRate, 60},
        {"3200 x 2400 at 60 above 5.2", 3200, 2400, {60, 1}, 52},
    };
    for (const Case& c : cases) {
        const H264Level* level = H264LevelFor(c.width, c.height, c.rate);
        ASSERT_TRUE(level) << c.fault;
        EXPECT_EQ(level->idc, c.idc) << c.fault;
    }
}

// The High profile's coded picture buffer at each level, from the standard's table (its
// Main-profile figures in thousands of bits, times 1,250).
struct Buffer {
    double bitsPerSecond, bits;
};
const std::map<int, Buffer> kHighProfileBuffers = {
    {30, {12.5e6, 12.5e6}},     {31, {17.5e6, 17.5e6}},   {32, {25e6, 25e6}},
    {40, {25e6, 31.25e6}},      {41, {62.5e6, 78.125e6}}, {42, {62.5e6, 78.125e6}},
    {50, {168.75e6, 168.75e6}}, {51, {300e6, 300e6}},     {52, {300e6, 300e6}},
    {60, {300e6, 300e6}},
};

struct Stream {
    int level = 0;
    std::vector<std::pair<double, double>> packets;  // decoding time (s), bits
};

Stream ReadStream(const fs::path& path) {
    Stream stream;
    tovel::test::ForEachVideoPacket(path, [&](const AVStream& video, const AVPacket& packet) {
        stream.level = video.codecpar->level;
        stream.packets.emplace_back(static_cast<double>(packet.dts) * av_q2d(video.time_base),
                                    8.0 * packet.size);
    });
    return stream;
}

// The decoder's buffer, full at the start, filled at the level's rate up to its size; each
// picture taken out whole at its decoding time. The pictures not all there by then.
int LatePictures(const Stream& stream, Buffer buffer) {
    double full = buffer.bits, last = stream.packets.empty() ? 0 : stream.packets[0].first;
    int late = 0;
    for (const auto& [at, bits] : stream.packets) {
        full = std::min(buffer.bits, full + (at - last) * buffer.bitsPerSecond);
        last = at;
        if (bits > full) ++late;
        full = std::max(0.0, full - bits);
    }
    return late;
}

// The most bits of the pictures decoded within any one second.
double BusiestSecond(const Stream& stream) {
    double most = 0;
    for (std::size_t i = 0; i < stream.packets.size(); ++i) {
        double sum = 0;
        for (std::size_t j = i;
             j < stream.packets.size() && stream.packets[j].first < stream.packets[i].first + 1;
             ++j)
            sum += stream.packets[j].second;
        most = std::max(most, sum);
    }
    return most;
}

// The television static: the intro's busiest stretch for the encoder.
constexpr double kBusyFrom = 16.8, kBusyTo = 18.4;

TEST(H264Level, EveryFileKeepsTheRulesOfTheLevelItIsTagged) {
    if (!avcodec_find_encoder_by_name("libx264")) GTEST_SKIP() << "no H.264 encoder";
    struct Case {
        const char* fault;
        std::string options;
        int level;
        double busierThan = 0;  // bits a second: the clip needs more than a lower level has
    };
    const Case cases[] = {
        {"30 frames a second tagged a level whose rate its busiest second exceeds",
         "--record-fps 30", 41, 25e6},
        {"the default file overruns its level's buffer", "", 50},
        {"640 x 480 at 60 overruns level 3.1", "--record-height 480 --record-fps 60", 31, 12.5e6},
        {"1280 x 960 at 30 overruns level 3.2", "--record-height 960 --record-fps 30", 32},
        {"1440 x 1080 at the VGA's rate overruns level 4.2", "--record-height 1080", 42},
    };
    tovel::test::TempDirectory dir;
    for (const Case& c : cases) {
        const fs::path path = dir.path() / "clip.mp4";
        ASSERT_EQ(tovel::test::RecordClip(path, c.options, kBusyFrom, kBusyTo), "") << c.fault;
        const Stream stream = ReadStream(path);
        ASSERT_FALSE(stream.packets.empty()) << c.fault;
        EXPECT_EQ(stream.level, c.level) << c.fault << ": the level tagged";
        const auto buffer = kHighProfileBuffers.find(stream.level);
        ASSERT_NE(buffer, kHighProfileBuffers.end()) << c.fault;
        EXPECT_EQ(LatePictures(stream, buffer->second), 0) << c.fault;
        EXPECT_GT(BusiestSecond(stream), c.busierThan) << c.fault << ": the clip is not busy";
    }
}

// A chat's file stays under the chat's largest even where its pictures would need more:
// ten seconds from the static on, which at 960 lines would take some 20 MB at constant
// quality.
TEST(H264Level, AFileForAChatStaysUnderItsLargestFile) {
    if (!avcodec_find_encoder_by_name("libx264")) GTEST_SKIP() << "no H.264 encoder";
    struct Case {
        const char* fault;
        const char* site;
        std::uintmax_t mostBytes;
    };
    const Case cases[] = {
        {"a file for Discord over its 10 MB", "discord", 10'000'000},
    };
    tovel::test::TempDirectory dir;
    for (const Case& c : cases) {
        const fs::path path = dir.path() / "clip.mp4";
        ASSERT_EQ(tovel::test::RecordClip(path, std::string("--record-for ") + c.site, kBusyFrom,
                                          kBusyFrom + 10),
                  "")
            << c.fault;
        const std::uintmax_t bytes = fs::file_size(path);
        EXPECT_LE(bytes, c.mostBytes) << c.fault;
        EXPECT_GT(bytes, c.mostBytes / 2) << c.fault << ": the pictures left far below it";
        const Stream stream = ReadStream(path);
        EXPECT_EQ(LatePictures(stream, kHighProfileBuffers.at(stream.level)), 0) << c.fault;
    }
}

}  // namespace
}  // namespace recording
