// --record-opl: the VGM file read back by a reader written here from the format alone.
#include "recording/vgm_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "app/output_factory.h"
#include "harness/pcx_fixture.h"
#include "harness/test_machine.h"
#include "intro/intro.h"
#include "music/module_builder.h"
#include "music/music.h"
#include "music/vgm_reader.h"

namespace recording {
namespace {

using tovel::test::ReadVgm;
using tovel::test::Vgm;
using tovel::test::VgmWrite;

// The first machine time that falls on sample k.
constexpr pc::Nanos SampleStart(std::int64_t k) {
    return (k * pc::kNanosPerSecond + kVgmSampleRate - 1) / kVgmSampleRate;
}

TEST(VgmWriter, EveryWriteAtTheSampleItsTimeFallsOn) {
    struct Case {
        const char* fault;
        std::vector<std::pair<pc::Nanos, std::uint8_t>> writes;  // time, register (value = 7)
        pc::Nanos powerOff;
        std::vector<std::int64_t> samples;  // expected sample of each write
        std::int64_t total;
    };
    const std::vector<Case> cases = {
        {"a write at time 0, nothing after", {{0, 0x20}}, 0, {0}, 0},
        {"writes at the same time need no wait",
         {{SampleStart(5) + 1, 0x20}, {SampleStart(5) + 9, 0x40}},
         SampleStart(6) + 100,
         {5, 5},
         6},
        {"a time just before a sample boundary belongs to the sample before",
         {{pc::kNanosPerSecond - 1, 0x20}, {pc::kNanosPerSecond, 0x40}},
         pc::kNanosPerSecond,
         {44'099, 44'100},
         44'100},
        {"waits of 1 to 16 samples, 735 and 882",
         {{SampleStart(1), 0x20},
          {SampleStart(17) + 10, 0x21},
          {SampleStart(752) + 20, 0x22},
          {SampleStart(1634) + 30, 0x23}},
         SampleStart(1700) + 40,
         {1, 17, 752, 1634},
         1700},
        {"a gap longer than one wait command can hold",
         {{1, 0x20}, {10 * pc::kNanosPerSecond, 0x40}},
         100 * pc::kNanosPerSecond,
         {0, 441'000},
         4'410'000},
    };
    for (const Case& c : cases) {
        tovel::test::TempDirectory dir;
        const auto path = dir.path() / "out.vgm";
        std::string error;
        auto writer = VgmWriter::Create(path, error);
        ASSERT_TRUE(writer) << error;
        for (auto [time, reg] : c.writes) writer->OnChipWrite(time, reg, 7);
        writer->OnPowerOff(c.powerOff);
        const Vgm vgm = ReadVgm(path);
        ASSERT_EQ(vgm.error, "") << c.fault;
        EXPECT_GE(vgm.version, 0x151u) << c.fault;
        EXPECT_EQ(vgm.ym3812Clock, 3'579'545u) << c.fault;
        EXPECT_EQ(vgm.totalSamples, c.total) << c.fault;
        EXPECT_EQ(vgm.waited, c.total) << c.fault << ": the waits add up to the length";
        std::vector<VgmWrite> expected;
        for (std::size_t i = 0; i < c.writes.size(); ++i)
            expected.push_back({c.samples[i], c.writes[i].second, 7});
        EXPECT_EQ(vgm.writes, expected) << c.fault;
    }
}

TEST(VgmWriter, ClipStartsWithTheRegistersAsTheyStoodThenHoldsItsStretch) {
    struct Case {
        const char* fault;
        pc::Nanos from;
        std::optional<pc::Nanos> to;
        pc::Nanos powerOff;
        std::vector<VgmWrite> expected;
        std::int64_t total;
    };
    // Register 0x40 is written twice before the clips, 0x20 once; 0x60 and 0x80 later.
    const std::vector<std::tuple<pc::Nanos, std::uint8_t, std::uint8_t>> writes = {
        {SampleStart(5), 0x40, 1},
        {SampleStart(8), 0x20, 2},
        {SampleStart(9), 0x40, 3},
        {SampleStart(100), 0x60, 4},
        {SampleStart(300), 0x80, 5}};
    const std::vector<Case> cases = {
        {"the registers before the clip lost or in the wrong order",
         SampleStart(50),
         SampleStart(200),
         SampleStart(1000),
         {{0, 0x20, 2}, {0, 0x40, 3}, {50, 0x60, 4}},
         150},
        {"a clip without an end cut short",
         SampleStart(50),
         {},
         SampleStart(1000),
         {{0, 0x20, 2}, {0, 0x40, 3}, {50, 0x60, 4}, {250, 0x80, 5}},
         950},
        {"a clip whose end the run never reaches runs past the run",
         SampleStart(50),
         SampleStart(5000),
         SampleStart(1000),
         {{0, 0x20, 2}, {0, 0x40, 3}, {50, 0x60, 4}, {250, 0x80, 5}},
         950},
        {"a write at the clip's first moment taken for one before it",
         SampleStart(100),
         SampleStart(200),
         SampleStart(1000),
         {{0, 0x20, 2}, {0, 0x40, 3}, {0, 0x60, 4}},
         100},
    };
    for (const Case& c : cases) {
        tovel::test::TempDirectory dir;
        const auto path = dir.path() / "clip.vgm";
        std::string error;
        auto writer = VgmWriter::Create(path, error, c.from, c.to);
        ASSERT_TRUE(writer) << error;
        for (auto [time, reg, value] : writes) writer->OnChipWrite(time, reg, value);
        writer->OnPowerOff(c.powerOff);
        const Vgm vgm = ReadVgm(path);
        ASSERT_EQ(vgm.error, "") << c.fault;
        EXPECT_EQ(vgm.writes, c.expected) << c.fault;
        EXPECT_EQ(vgm.totalSamples, c.total) << c.fault;
        EXPECT_EQ(vgm.waited, c.total) << c.fault;
    }
}

struct ChipLog : pc::MachineObserver {
    void OnChipWrite(pc::Nanos time, std::uint8_t reg, std::uint8_t value) override {
        writes.push_back({VgmSampleAt(time), reg, value});
    }
    std::vector<VgmWrite> writes;
};

TEST(VgmWriter, RecordOplWritesTheRunsChipWritesUpToItsEnd) {
    tovel::test::TempDirectory dir;
    const tovel::test::ModuleBuilder module = tovel::test::ModuleBuilder().Cell(0, 0, 0, 13, 0x1F);
    tovel::test::WriteFile(dir.path() / "kzo-mupt.666", module.bytes);
    app::Options options;
    options.recordOpl = (dir.path() / "music.vgm").string();
    std::string error;
    auto outputs = app::CreateOutputs(options, {}, error);
    ASSERT_EQ(error, "");
    ASSERT_EQ(outputs.size(), 1u);

    tovel::test::TestMachine tm(pc::MachineConfig{.dataDirectory = dir.path()});
    ChipLog log;
    tm.machine.AddObserver(outputs[0].get());
    tm.machine.AddObserver(&log);
    const pc::ProgramEnd end = tovel::test::RunProgram([&] {
        tm.machine.AdvanceTo(pc::FromSeconds(1.5));
        tovel::MusicLoad("kzo-mupt.666");
        tovel::MusicStart();
        tm.machine.AdvanceTo(pc::FromSeconds(4));
        pc::RunError(pc::kRunErrorHeapOverflow, "an early end");
    });
    EXPECT_EQ(end.code, pc::kRunErrorHeapOverflow);

    const Vgm vgm = ReadVgm(options.recordOpl);
    ASSERT_EQ(vgm.error, "");
    EXPECT_EQ(vgm.totalSamples, VgmSampleAt(pc::FromSeconds(4)));
    ASSERT_GT(log.writes.size(), 400u) << "start, ticks and the stop at the end";
    EXPECT_EQ(vgm.writes, log.writes);
}

// A player shows the GD3 tag's strings by their place: English and Japanese pairs, then
// the date, who made the file and notes.
TEST(VgmWriter, TheTagNamesTheMusicItsMakersYearAndTheProgramInTheirPlaces) {
    tovel::test::TempDirectory dir;
    app::Options options;
    options.recordOpl = (dir.path() / "music.vgm").string();
    options.from = pc::FromSeconds(0.5);  // a clip is tagged as well
    std::string error;
    auto outputs = app::CreateOutputs(options, {}, error);
    ASSERT_EQ(error, "");
    tovel::test::TestMachine tm;
    tm.machine.AddObserver(outputs[0].get());
    tovel::test::RunProgram([&] { tm.machine.AdvanceTo(pc::FromSeconds(1)); });
    const Vgm vgm = ReadVgm(options.recordOpl);
    ASSERT_EQ(vgm.error, "");
    EXPECT_EQ(vgm.gd3Version, 0x100u) << "a GD3 version players do not know";
    ASSERT_EQ(vgm.gd3.size(), tovel::test::kGd3Strings);

    struct Case {
        const char* fault;
        std::size_t field;
        std::string expected;
    };
    const Case cases[] = {
        {"the track has no title", 0, tovel::kTitle},
        {"an English string in a Japanese field's place", 1, ""},
        {"the production is not named", 2, tovel::kTitle},
        {"the game's Japanese field holds text", 3, ""},
        {"the machine it played on is not named", 4, "IBM PC (AdLib, OPL2)"},
        {"the system's Japanese field holds text", 5, ""},
        {"the group is not the author", 6, "Tovel"},
        {"the author's Japanese field holds text", 7, ""},
        {"the year is missing or misplaced", 8, "1996"},
        {"the program that wrote the file is not named", 9, "tovel"},
        {"notes where there are none", 10, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(vgm.gd3[c.field], c.expected) << c.fault;
}

TEST(VgmWriter, AFileThatCannotBeWrittenIsReportedBeforeTheRun) {
    tovel::test::TempDirectory dir;
    app::Options options;
    options.recordOpl = (dir.path() / "no such directory" / "music.vgm").string();
    std::string error;
    EXPECT_TRUE(app::CreateOutputs(options, {}, error).empty());
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
}

TEST(VgmWriter, AWriterWhoseMachineNeverRanLeavesNoFile) {
    tovel::test::TempDirectory dir;
    const auto path = dir.path() / "out.vgm";
    std::string error;
    VgmWriter::Create(path, error).reset();
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace recording
