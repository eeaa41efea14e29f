// A recording of the whole intro made by the tovel executable, read back and compared with
// the frames of the same run on the headless machine.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <set>

#include "display/display_image.h"
#include "display/sharp_scale.h"
#include "harness/command.h"
#include "harness/pcx_fixture.h"
#include "harness/test_machine.h"
#include "intro/intro.h"
#include "recording/decoded_recording.h"
#include "recording/recorder.h"
#include "sound/chip_renderer.h"

namespace tovel {
namespace {

constexpr int kSpotChecks = 16;
constexpr double kMusicSeconds = 95;  // the music plays until the finale fades it out
constexpr double kQuietRms = 500;

// The frames of a headless run of the intro, and when mode 13h began: first their numbers,
// then those asked for.
struct IntroRun {
    std::vector<test::FrameLog::FrameRecord> frames;
    pc::Nanos graphicsFrom = 0;
};
IntroRun IntroFrames() {
    test::TestMachine tm(pc::MachineConfig{.dataDirectory = test::DataDirectory()});
    test::RunProgram(RunIntro);
    return {tm.log.frames(), tm.log.modeChanges().at(0).first};
}

// What the default recording (320 x 200 times 2) must hold for a frame, blue, green, red, 0
// per pixel: a picture's pixels as 2 x 2 blocks, a text screen as the VGA scans it, 720 x
// 400, scaled sharply into the same 640 x 400.
std::vector<std::uint8_t> ExpectedPlane(const test::FrameKeeper::Frame& frame,
                                        std::int64_t number) {
    constexpr int kWidth = display::kPictureScanWidth;
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(kWidth) * display::kDisplayHeight * 3);
    if (frame.mode == pc::kModeGraphics) {
        for (int y = 0; y < display::kDisplayHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const auto colour = frame.Rgb(x / 2, y / 2);
                for (int c = 0; c < 3; ++c)
                    rgb[(y * kWidth + x) * 3 + c] = pc::Expand6To8(colour[c]);
            }
    } else {
        std::vector<std::uint8_t> scanned(display::kLargestDisplayRgbBytes);
        const int width = display::RenderDisplay(frame.View(number), scanned);
        EXPECT_EQ(width, display::kTextScanWidth) << "9 dots a cell";
        display::SharpScale(scanned, {width, display::kDisplayHeight, 3}, rgb,
                            {kWidth, display::kDisplayHeight, 3});
    }
    std::vector<std::uint8_t> plane;
    for (std::size_t i = 0; i < rgb.size(); i += 3)
        plane.insert(plane.end(), {rgb[i + 2], rgb[i + 1], rgb[i], 0});
    return plane;
}

test::FrameKeeper KeepIntroFrames(std::vector<std::int64_t> numbers) {
    test::TestMachine tm(pc::MachineConfig{.dataDirectory = test::DataDirectory()});
    test::FrameKeeper keeper(std::move(numbers));
    tm.machine.AddObserver(&keeper);
    test::RunProgram(RunIntro);
    tm.machine.RemoveObserver(&keeper);
    return keeper;
}

TEST(IntroRecording, HoldsTheRunsFramesExactlyAndItsMusic) {
    test::TempDirectory dir;
    const auto path = dir.path() / "intro.mkv";
    const test::CommandResult recording =
        test::RunCommand(std::string(TOVEL_BINARY) + " --headless --data " + test::DataDirectory() +
                         " --record " + path.string());
    const std::string& output = recording.output;
    ASSERT_EQ(recording.code, 0) << output;
    EXPECT_NE(output.find("tovel: recorded "), std::string::npos) << output;

    const IntroRun run = IntroFrames();
    const auto& frames = run.frames;
    ASSERT_FALSE(frames.empty());
    std::vector<std::int64_t> spots;  // decoded frame numbers, spread over every scene
    std::set<std::uint64_t> pictures;
    for (int i = 0; i < kSpotChecks; ++i) {
        const std::size_t index = (frames.size() - 1) * i / (kSpotChecks - 1);
        spots.push_back(static_cast<std::int64_t>(index));
        pictures.insert(frames[index].hash);
    }
    EXPECT_GT(pictures.size(), kSpotChecks / 2u) << "the spots show different pictures";
    std::vector<std::int64_t> numbers;
    for (std::int64_t spot : spots) numbers.push_back(frames[spot].number);
    const test::FrameKeeper keeper = KeepIntroFrames(numbers);

    const test::DecodedRecording decoded = test::DecodeRecording(path, spots);
    ASSERT_TRUE(decoded.ok);
    // Every frame of the run, the loading screen's first included, then the final screen.
    const pc::Nanos first = frames.front().time;
    const std::int64_t last =
        pc::FramesStartedAt(frames.back().time + recording::kFinalScreenTime) - 1;
    ASSERT_EQ(frames.front().number, 0) << "the first text is on the first frame";
    ASSERT_EQ(decoded.frameSeconds.size(), static_cast<std::size_t>(last + 1))
        << "one frame per VGA frame, and the final screen's";
    const pc::Nanos end = pc::VsyncStart(last + 1);
    const double seconds = pc::ToSeconds(end - first);
    EXPECT_NEAR(seconds, 109, 1) << "the intro's time and the final screen's";
    EXPECT_NEAR(decoded.frameSeconds.size() / av_q2d(decoded.frameRate), seconds, 1e-4);
    EXPECT_EQ(decoded.width, display::kPictureScanWidth) << "the default scale is 2";

    for (std::int64_t spot : spots) {
        const auto& frame = keeper.frames.at(frames[spot].number);
        EXPECT_TRUE(decoded.planes.at(spot) == ExpectedPlane(frame, frames[spot].number))
            << "pixels differ in frame " << spot;
    }

    const double samples = static_cast<double>(decoded.stereo.size() / 2);
    EXPECT_NEAR(samples, seconds * sound::kOplNativeRate, 1) << "the sound lasts as the pictures";
    // The music starts with the pictures, after the loading screen.
    const auto musicFrom =
        static_cast<std::size_t>(pc::ToSeconds(run.graphicsFrom - first) * sound::kOplNativeRate) +
        1;
    for (int second = 0; second < kMusicSeconds; ++second) {
        double sum = 0;
        for (int i = 0; i < sound::kOplNativeRate; ++i) {
            const double left =
                decoded.stereo[2 * (musicFrom + std::size_t(second) * sound::kOplNativeRate + i)];
            sum += left * left;
        }
        EXPECT_GT(std::sqrt(sum / sound::kOplNativeRate), kQuietRms)
            << "music in second " << second;
    }
    // The recording ends with the music's stop, more than half a second after the fade's
    // end: that stretch is silent, the stop included (it was a burst and a click).
    int loudest = 0;
    for (std::size_t i = decoded.stereo.size() - sound::kOplNativeRate; i < decoded.stereo.size();
         ++i)
        loudest = std::max(loudest, std::abs(int{decoded.stereo[i]}));
    EXPECT_LE(loudest, 0.01 * 32768) << "a sample of the last half second above 1 % of full scale";
}

}  // namespace
}  // namespace tovel
