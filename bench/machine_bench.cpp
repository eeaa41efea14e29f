// The headless machine's speed: machine seconds per wall second while the program waits
// on the clock and on the retrace, a whole run of the intro, and one with day-long held keys.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>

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

// Four keys held for a whole day of machine time through a run of the intro: the memory
// of the held keys must not grow with their length. The peak is the process's own, so
// run it alone (--benchmark_filter=DayLong) to read it.
void BM_DayLongHeldKeys(benchmark::State& state) {
    constexpr double kDaySeconds = 24 * 60 * 60;
    constexpr int kHolds = 4;
    std::size_t mostPending = 0;
    for (auto _ : state) {
        tovel::test::TestMachine tm(
            pc::MachineConfig{.dataDirectory = tovel::test::DataDirectory()});
        for (int i = 0; i < kHolds; ++i)
            hosts::ScheduleKeyHold(tm.machine, {pc::FromSeconds(i), pc::FromSeconds(kDaySeconds)});
        mostPending = std::max(mostPending, tm.machine.scheduledEvents());
        tovel::test::RunProgram(tovel::RunIntro);
    }
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    state.counters["pending_events_at_start"] = static_cast<double>(mostPending);
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024;
}
BENCHMARK(BM_DayLongHeldKeys)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
