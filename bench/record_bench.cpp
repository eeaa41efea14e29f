// Wall time of a whole headless recording of the intro, as --headless --record makes it:
// the machine, the chip emulator and the encoders together.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "harness/test_machine.h"
#include "intro/intro.h"
#include "recording/recorder.h"

namespace {

void RecordWholeIntro(benchmark::State& state, const char* extension) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("tovel-record-bench-" + std::to_string(::getpid()) + extension);
    pc::Nanos machineTime = 0;
    for (auto _ : state) {
        tovel::test::TestMachine tm(
            pc::MachineConfig{.dataDirectory = tovel::test::DataDirectory()});
        std::string error;
        auto recorder = recording::Recorder::Create({.path = path, .messages = nullptr}, error);
        if (!recorder) {
            state.SkipWithError(error.c_str());
            return;
        }
        tm.machine.AddObserver(recorder.get());
        tovel::test::RunProgram(tovel::RunIntro);
        machineTime += tm.machine.now();
    }
    state.counters["machine_s_per_wall_s"] =
        benchmark::Counter(pc::ToSeconds(machineTime), benchmark::Counter::kIsRate);
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
    std::filesystem::remove(path);
}

void BM_WholeIntroToMkv(benchmark::State& state) {
    RecordWholeIntro(state, ".mkv");
}
BENCHMARK(BM_WholeIntroToMkv)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);

void BM_WholeIntroToMp4(benchmark::State& state) {
    RecordWholeIntro(state, ".mp4");
}
BENCHMARK(BM_WholeIntroToMp4)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
