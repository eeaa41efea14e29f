// Whole runs of the intro on the headless machine with the project's own data files.
// The frames of a run are compared with the hashes kept in golden/intro_frames.txt, and
// its VGM file (every chip write and its time, and the program's tag) with the hash in
// golden/intro_vgm.txt, so that any change in what the intro shows or plays is seen and made on
// purpose. To accept a change: TOVEL_UPDATE_GOLDEN=1 build/tests/intro_tests
// --gtest_filter='IntroRun.*Golden*'
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "app/output_factory.h"
#include "harness/pcx_fixture.h"
#include "harness/test_machine.h"
#include "intro/intro.h"
#include "recording/vgm_writer.h"

namespace tovel {
namespace {

const std::filesystem::path kGoldenDirectory =
    std::filesystem::path(TOVEL_SOURCE_DIR) / "tests/intro/golden";
const std::filesystem::path kGolden = kGoldenDirectory / "intro_frames.txt";
const std::filesystem::path kGoldenVgm = kGoldenDirectory / "intro_vgm.txt";

struct IntroRecord {
    pc::ProgramEnd end;
    std::string vgm;  // the bytes of the run's --record-opl file
    std::vector<test::FrameLog::FrameRecord> frames;
    std::vector<std::pair<pc::Nanos, std::uint8_t>> modes;
    pc::Nanos endTime = 0;
    std::string console;
};

IntroRecord RunWholeIntro(const std::filesystem::path& data,
                          pc::DiskTiming disk = pc::kPeriodHardDisk) {
    test::TestMachine tm(pc::MachineConfig{.dataDirectory = data, .disk = disk});
    test::TempDirectory written;
    const std::filesystem::path vgmPath = written.path() / "run.vgm";
    std::string error;
    const auto vgm =
        recording::VgmWriter::Create(vgmPath, error, 0, {}, nullptr, app::IntroVgmTag());
    if (vgm) tm.machine.AddObserver(vgm.get());
    IntroRecord run;
    run.end = test::RunProgram(RunIntro);
    if (!vgm) run.end = {-1, error};
    std::ifstream vgmFile(vgmPath, std::ios::binary);
    run.vgm.assign(std::istreambuf_iterator<char>(vgmFile), {});
    run.frames = tm.log.frames();
    run.modes = tm.log.modeChanges();
    run.endTime = tm.machine.now();
    run.console = tm.host.console();
    return run;
}

// Frame hashes as lines of "count hash", one line per stretch of equal frames.
std::string Describe(const std::vector<test::FrameLog::FrameRecord>& frames) {
    std::ostringstream out;
    out << "# frames " << frames.size() << "\n";
    for (std::size_t i = 0; i < frames.size();) {
        std::size_t j = i;
        while (j < frames.size() && frames[j].hash == frames[i].hash) ++j;
        out << j - i << " " << std::hex << frames[i].hash << std::dec << "\n";
        i = j;
    }
    return out.str();
}

TEST(IntroRun, EndsWithCodeZeroAfterTheMachineTimeOfItsScenes) {
    const IntroRecord run = RunWholeIntro(test::DataDirectory());
    ASSERT_EQ(run.end.code, 0) << run.end.message;
    ASSERT_EQ(run.modes.size(), 2u);
    EXPECT_EQ(run.modes[0].second, pc::kModeGraphics);
    EXPECT_EQ(run.modes[1].second, pc::kModeText);
    const double graphics = pc::ToSeconds(run.modes[1].first - run.modes[0].first);
    // 1,780 clock ticks of waits and pauses and 252 displayed frames of fades and transitions.
    EXPECT_NEAR(graphics, 1780 * 65536.0 / 1193182.0 + 252 / pc::kFrameRateHz, 0.5);
    EXPECT_NEAR(pc::ToSeconds(run.endTime), 105, 2.5);
    EXPECT_NEAR(static_cast<double>(run.frames.size()),
                pc::ToSeconds(run.endTime) * pc::kFrameRateHz, 1)
        << "one frame per VGA frame in both modes";
}

TEST(IntroRun, TwoRunsShowTheSameFrames) {
    const IntroRecord a = RunWholeIntro(test::DataDirectory());
    const IntroRecord b = RunWholeIntro(test::DataDirectory());
    ASSERT_EQ(a.frames.size(), b.frames.size());
    for (std::size_t i = 0; i < a.frames.size(); ++i)
        ASSERT_EQ(a.frames[i].hash, b.frames[i].hash) << "frame " << i;
    EXPECT_EQ(a.console, b.console);
}

TEST(IntroRun, WithoutTheMusicFileTheFramesAreTheSame) {
    test::TempDirectory silent;
    for (int n = 1; n <= 5; ++n) {
        const std::string name = "kzo-mupt.00" + std::to_string(n);
        std::filesystem::copy_file(std::filesystem::path(test::DataDirectory()) / name,
                                   silent.path() / name);
    }
    // The one difference is the time the disk takes to read the module's bytes: with the
    // open's cost kept and the transfer free, every frame must be the same.
    const pc::DiskTiming openOnly{.open = pc::kPeriodHardDisk.open};
    const IntroRecord withMusic = RunWholeIntro(test::DataDirectory(), openOnly);
    const IntroRecord without = RunWholeIntro(silent.path(), openOnly);
    ASSERT_EQ(without.end.code, 0) << without.end.message;
    ASSERT_EQ(withMusic.frames.size(), without.frames.size());
    for (std::size_t i = 0; i < without.frames.size(); ++i)
        ASSERT_EQ(withMusic.frames[i].hash, without.frames[i].hash) << "frame " << i;
}

// The VGM file as its length and its hash.
std::string DescribeVgm(const std::string& vgm) {
    std::ostringstream out;
    out << "# vgm bytes " << vgm.size() << "\n" << std::hex << test::HashBytes(vgm) << "\n";
    return out.str();
}

TEST(IntroRun, FramesAndSoundMatchTheGoldenHashes) {
    const IntroRecord run = RunWholeIntro(test::DataDirectory());
    ASSERT_EQ(run.end.code, 0) << run.end.message;
    const std::string actual = Describe(run.frames);
    const std::string actualVgm = DescribeVgm(run.vgm);
    if (std::getenv("TOVEL_UPDATE_GOLDEN")) {
        std::filesystem::create_directories(kGoldenDirectory);
        std::ofstream(kGolden) << actual;
        std::ofstream(kGoldenVgm) << actualVgm;
        GTEST_SKIP() << "golden frames and VGM written to " << kGoldenDirectory;
    }
    std::ifstream inVgm(kGoldenVgm);
    ASSERT_TRUE(inVgm) << "no golden VGM hash at " << kGoldenVgm;
    std::stringstream expectedVgm;
    expectedVgm << inVgm.rdbuf();
    EXPECT_EQ(actualVgm, expectedVgm.str()) << "the intro plays other chip writes or times";
    std::ifstream in(kGolden);
    ASSERT_TRUE(in) << "no golden frames at " << kGolden;
    std::stringstream expected;
    expected << in.rdbuf();
    if (expected.str() != actual) {
        std::istringstream e(expected.str()), a(actual);
        std::string el, al;
        int line = 0;
        while (std::getline(e, el) && std::getline(a, al) && el == al) ++line;
        FAIL() << "the intro shows different frames from line " << line + 1
               << " of the golden file: expected '" << el << "', got '" << al << "'";
    }
}

}  // namespace
}  // namespace tovel
