// The scenes' per-tick work on the headless machine, where waiting costs nothing: a whole
// static scene (its 128 flicker ticks, with the noise and the masking once) and a whole
// scroller (its 1,222 steps, with the window's opening and closing), per tick or step.
#include <benchmark/benchmark.h>

#include "gfx/screen.h"
#include "harness/test_machine.h"
#include "intro/scenes.h"

namespace {

constexpr int kStaticTicks = 128;
constexpr int kScrollerSteps = 1222;

pc::MachineConfig ProjectData() {
    return pc::MachineConfig{.dataDirectory = tovel::test::DataDirectory()};
}

void BM_StaticScenePerTick(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        tovel::test::TestMachine tm(ProjectData());
        tovel::SetGraphicsMode();
        state.ResumeTiming();
        tovel::StaticScene();
    }
    state.SetItemsProcessed(state.iterations() * kStaticTicks);
}
BENCHMARK(BM_StaticScenePerTick)->Unit(benchmark::kMillisecond);

void BM_ScrollerPerStep(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        tovel::test::TestMachine tm(ProjectData());
        tovel::SetGraphicsMode();
        tovel::PictureScene();
        state.ResumeTiming();
        tovel::ScrollerScene();
    }
    state.SetItemsProcessed(state.iterations() * kScrollerSteps);
}
BENCHMARK(BM_ScrollerPerStep)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
