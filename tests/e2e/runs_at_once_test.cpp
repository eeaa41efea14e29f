// Sixteen runs of the real tovel binary at once into one directory, on two processors,
// recording every kind: each .mkv, .mp4, .gif and VGM file must be complete, byte for byte
// as the same run alone writes it, with no temporary file left; the runs that write the
// same names must leave one whole file of each.
#include <gtest/gtest.h>

#include <sched.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "e2e/child_process.h"
#include "harness/pcx_fixture.h"
#include "harness/test_machine.h"
#include "music/vgm_reader.h"
#include "recording/decoded_recording.h"

namespace tovel::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kRunsAtOnce = 16;
constexpr int kRunsOfTheSameNames = 4;  // the last ones, all of the first kind
constexpr int kProcessors = 2;
// All of them together on a loaded machine; alone each takes a second or two.
constexpr auto kAllRunsLimit = 300s;
// The first fades: changing pictures for every encoder, and the music.
const std::vector<std::string> kClip = {"--headless", "--from", "3.2", "--to", "3.6"};

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::set<std::string> Entries(const fs::path& directory) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory))
        names.insert(entry.path().filename().string());
    return names;
}

// The test's thread, and so the programs it starts, on the first processors it may use.
class OnProcessors {
  public:
    explicit OnProcessors(int count) {
        CPU_ZERO(&all_);
        sched_getaffinity(0, sizeof all_, &all_);
        cpu_set_t few;
        CPU_ZERO(&few);
        for (int cpu = 0; cpu < CPU_SETSIZE && CPU_COUNT(&few) < count; ++cpu)
            if (CPU_ISSET(cpu, &all_)) CPU_SET(cpu, &few);
        sched_setaffinity(0, sizeof few, &few);
    }
    ~OnProcessors() { sched_setaffinity(0, sizeof all_, &all_); }
    OnProcessors(const OnProcessors&) = delete;
    OnProcessors& operator=(const OnProcessors&) = delete;

  private:
    cpu_set_t all_;
};

struct ClipRun {
    std::string kind;  // the recording's extension
    std::string recording;
    std::string vgm;
};

ChildProcess::Setup ClipSetup(const ClipRun& run, const fs::path& directory,
                              const fs::path& errors) {
    ChildProcess::Setup setup;
    setup.args = {TOVEL_BINARY, "--data", DataDirectory()};
    setup.args.insert(setup.args.end(), kClip.begin(), kClip.end());
    for (const std::string& arg :
         {std::string("--record"), run.recording, std::string("--record-opl"), run.vgm})
        setup.args.push_back(arg);
    setup.directory = directory;
    setup.errors = errors;
    return setup;
}

TEST(RunsAtOnce, SixteenIntoOneDirectoryLeaveEveryFileWhole) {
    if (!fs::exists(fs::path(DataDirectory()) / "kzo-mupt.001"))
        GTEST_SKIP() << "the data files are not built";
    std::vector<std::string> kinds = {"mkv", "gif"};
    if (avcodec_find_encoder_by_name("libx264")) kinds.push_back("mp4");

    // Each kind alone, as the reference of its bytes.
    TempDirectory alone;
    std::map<std::string, std::string> reference;  // by extension
    for (const std::string& kind : kinds) {
        const ClipRun run{kind, "clip." + kind, "clip.vgm"};
        ChildProcess tovel(ClipSetup(run, alone.path(), alone.path() / "errors.txt"));
        ASSERT_EQ(tovel.Wait(kAllRunsLimit), 0)
            << kind << ": " << ReadFile(alone.path() / "errors.txt");
        const DecodedRecording decoded = DecodeRecording(alone.path() / run.recording);
        ASSERT_TRUE(decoded.ok && !decoded.frameSeconds.empty()) << kind;
        reference[kind] = ReadFile(alone.path() / run.recording);
        const Vgm vgm = ReadVgm(alone.path() / run.vgm);
        ASSERT_TRUE(vgm.error.empty() && !vgm.writes.empty()) << vgm.error;
        reference["vgm"] = ReadFile(alone.path() / run.vgm);
    }

    std::vector<ClipRun> runs;
    std::set<std::string> expected;
    for (int i = 0; i < kRunsAtOnce; ++i) {
        const bool sameNames = i >= kRunsAtOnce - kRunsOfTheSameNames;
        const std::string kind = sameNames ? kinds[0] : kinds[i % kinds.size()];
        const std::string name = sameNames ? std::string("same") : "run-" + std::to_string(i);
        runs.push_back({kind, name + "." + kind, name + ".vgm"});
        expected.insert({runs.back().recording, runs.back().vgm});
    }
    TempDirectory shared;
    TempDirectory logs;
    std::vector<std::unique_ptr<ChildProcess>> started;
    {
        const OnProcessors pinned(kProcessors);
        for (std::size_t i = 0; i < runs.size(); ++i)
            started.push_back(std::make_unique<ChildProcess>(
                ClipSetup(runs[i], shared.path(), logs.path() / std::to_string(i))));
    }
    const auto deadline = std::chrono::steady_clock::now() + kAllRunsLimit;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        EXPECT_EQ(started[i]->Wait(std::max(left, 0ms)), 0)
            << runs[i].recording << ": " << ReadFile(logs.path() / std::to_string(i));
    }

    EXPECT_EQ(Entries(shared.path()), expected) << "a file lost, or a temporary left";
    for (const ClipRun& run : runs) {
        EXPECT_TRUE(ReadFile(shared.path() / run.recording) == reference[run.kind])
            << run.recording << " is not the whole recording";
        EXPECT_TRUE(ReadFile(shared.path() / run.vgm) == reference["vgm"])
            << run.vgm << " is not the whole VGM file";
    }
}

}  // namespace
}  // namespace tovel::test
