// The headless machine's speed: machine seconds per wall second while the program waits
// on the clock and on the retrace, and a whole run of the intro.
#include <benchmark/benchmark.h>

#include "gfx/screen.h"
#include "harness/test_machine.h"
#include "intro/intro.h"
#include "support/timing.h"

namespace {

void ReportMachineSpeed(benchmark::State& state, pc::Nanos machineTime) {
    state.counters["machine_s_per_wall_s"] =
        benchmark::Counter(pc::ToSeconds(machineTime), benchmark::Counter::kIsRate);
}

void BM_TickWaits(benchmark::State& state) {
    tovel::test::TestMachine tm;
    const pc::Nanos start = tm.machine.now();
    for (auto _ : state) tovel::WaitTick();
    ReportMachineSpeed(state, tm.machine.now() - start);
}
BENCHMARK(BM_TickWaits);

void BM_RetraceWaits(benchmark::State& state) {
    tovel::test::TestMachine tm;
    tovel::SetGraphicsMode();
    const pc::Nanos start = tm.machine.now();
    for (auto _ : state) tovel::WaitRetrace();
    ReportMachineSpeed(state, tm.machine.now() - start);
}
BENCHMARK(BM_RetraceWaits);

void BM_WholeIntro(benchmark::State& state) {
    pc::Nanos machineTime = 0;
    for (auto _ : state) {
        tovel::test::TestMachine tm(
            pc::MachineConfig{.dataDirectory = tovel::test::DataDirectory()});
        tovel::test::RunProgram(tovel::RunIntro);
        machineTime += tm.machine.now();
    }
    ReportMachineSpeed(state, machineTime);
}
BENCHMARK(BM_WholeIntro)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
