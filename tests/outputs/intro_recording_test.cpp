// A recording of the whole intro made by the tovel executable, read back and compared with
// the frames of the same run on the headless machine.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <set>

#include "harness/pcx_fixture.h"
#include "harness/test_machine.h"
#include "intro/intro.h"
#include "outputs/decoded_recording.h"
#include "sound/chip_renderer.h"

namespace tovel {
namespace {

constexpr int kSpotChecks = 16;
constexpr double kMusicSeconds = 95;  // the music plays until the finale fades it out
constexpr double kQuietRms = 500;

int RunTovel(const std::string& arguments, std::string& output) {
    const std::string command = std::string(TOVEL_BINARY) + " " + arguments + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return -1;
    std::array<char, 4096> buffer{};
    std::size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The frames of a headless run of the intro: first their numbers, then those asked for.
std::vector<test::FrameLog::FrameRecord> IntroFrames() {
    test::TestMachine tm(pc::MachineConfig{.dataDirectory = test::DataDirectory()});
    test::RunProgram(RunIntro);
    return tm.log.frames();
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
    std::string output;
    ASSERT_EQ(RunTovel("--headless --data " + std::string(test::DataDirectory()) + " --record " +
                           path.string(),
                       output),
              0)
        << output;
    EXPECT_NE(output.find("tovel: recorded "), std::string::npos) << output;

    const auto frames = IntroFrames();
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
    ASSERT_EQ(decoded.frameSeconds.size(), frames.size()) << "one frame per VGA frame";
    const pc::Nanos first = frames.front().time;
    const pc::Nanos end = pc::VsyncStart(frames.back().number + 1);
    const double seconds = pc::ToSeconds(end - first);
    EXPECT_NEAR(seconds, 101, 1) << "the intro's time in mode 13h";
    EXPECT_NEAR(decoded.frameSeconds.size() / av_q2d(decoded.frameRate), seconds, 1e-4);

    for (std::int64_t spot : spots) {
        const auto& frame = keeper.frames.at(frames[spot].number);
        const auto& plane = decoded.planes.at(spot);
        ASSERT_EQ(plane.size(), std::size_t{pc::kScreenBytes} * 4);
        int wrong = 0;
        for (int y = 0; y < pc::kScreenHeight; ++y)
            for (int x = 0; x < pc::kScreenWidth; ++x) {
                const auto rgb = frame.Rgb(x, y);
                const std::uint8_t* p = &plane[(y * pc::kScreenWidth + x) * 4];
                wrong += p[0] != pc::Expand6To8(rgb[2]) || p[1] != pc::Expand6To8(rgb[1]) ||
                         p[2] != pc::Expand6To8(rgb[0]);
            }
        EXPECT_EQ(wrong, 0) << "pixels differ in frame " << spot;
    }

    const double samples = static_cast<double>(decoded.stereo.size() / 2);
    EXPECT_NEAR(samples, seconds * sound::kOplNativeRate, 1) << "the sound lasts as the pictures";
    for (int second = 0; second < kMusicSeconds; ++second) {
        double sum = 0;
        for (int i = 0; i < sound::kOplNativeRate; ++i) {
            const double left =
                decoded.stereo[2 * (std::size_t(second) * sound::kOplNativeRate + i)];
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
