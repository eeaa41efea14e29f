// The music of a whole run: our player and the emulator rendering its sound, against the
// emulator alone fed the same register writes, and the player alone.
//
//   build/bench/music_bench   (or build-<name>/bench/music_bench)
//
// Argument 0 is the intro's module, 1 a busy one. samples_per_s: emulator frames rendered per
// second of CPU time; x_realtime: seconds of music per second of CPU time. The player's share is
// BM_OverheadOverEmulator's overhead_pct.
#include <adplug/nemuopl.h>
#include <benchmark/benchmark.h>

#include <time.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "machine/machine_time.h"
#include "music/hsc_player.h"
#include "music/module_builder.h"
#include "sound/chip_renderer.h"

namespace {

// The music plays from just before the first scene to the closing text: about 101 s.
constexpr double kMusicSeconds = 101.0;
constexpr std::int64_t kFadeTick = 1780;  // about 3.5 s of fade and silence at the end
constexpr int kChunkFrames = 512;

const std::int64_t kTicks = pc::TicksAt(pc::FromSeconds(kMusicSeconds));

// Argument 0: the intro's module from the build's data files (or, without them, the busy
// module); 1: a busy module of our own with notes and effects on every channel.
std::vector<std::uint8_t> Module(const benchmark::State& state) {
    if (state.range(0) == 1) return tovel::test::BusyModule();
    const std::filesystem::path path = std::filesystem::path(TOVEL_TEST_DATA_DIR) / "kzo-mupt.666";
    std::ifstream file(path, std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
    if (!tovel::HscPlayer::Playable(bytes.size())) bytes = tovel::test::BusyModule();
    return bytes;
}

struct Write {
    pc::Nanos time;
    std::uint8_t reg;
    std::uint8_t value;
};

class TimedChip : public tovel::OplChip {
  public:
    void Write(std::uint8_t reg, std::uint8_t value) override { sink(now, reg, value); }
    pc::Nanos now = 0;
    std::function<void(pc::Nanos, std::uint8_t, std::uint8_t)> sink;
};

// Plays the module for the whole run, each tick at its machine time.
void PlayRun(const std::vector<std::uint8_t>& module, TimedChip& chip,
             const std::function<void(pc::Nanos)>& afterTick) {
    tovel::HscPlayer player(module, chip);
    player.Start();
    for (std::int64_t tick = 1; tick <= kTicks; ++tick) {
        chip.now = pc::TickTime(tick);
        if (tick == kFadeTick) player.FadeOut();
        player.Tick();
        afterTick(chip.now);
    }
    player.Stop();
}

void Report(benchmark::State& state, std::int64_t frames) {
    state.counters["samples_per_s"] =
        benchmark::Counter(static_cast<double>(frames) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    state.counters["x_realtime"] = benchmark::Counter(
        kMusicSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Our player ticking the whole run into the chip renderer, as a host would use it.
std::int64_t PlayerAndEmulator(const std::vector<std::uint8_t>& module) {
    sound::ChipRenderer renderer;
    TimedChip chip;
    chip.sink = [&](pc::Nanos t, std::uint8_t r, std::uint8_t v) { renderer.OnChipWrite(t, r, v); };
    std::vector<std::int16_t> out;
    PlayRun(module, chip, [&](pc::Nanos now) {
        out.clear();
        renderer.RenderUntil(now, out);
        benchmark::DoNotOptimize(out.data());
    });
    return renderer.pairsRendered();
}

std::int64_t FrameAt(pc::Nanos t) {
    return t / pc::kNanosPerSecond * sound::kOplNativeRate +
           t % pc::kNanosPerSecond * sound::kOplNativeRate / pc::kNanosPerSecond;
}

// The emulator alone, fed the same writes at the same frames: the floor.
std::int64_t EmulatorAlone(const std::vector<Write>& writes) {
    std::vector<std::int16_t> out(2 * kChunkFrames);
    CNemuopl opl(sound::kOplNativeRate);
    opl.init();
    std::int64_t done = 0;
    auto renderTo = [&](std::int64_t frame) {
        while (done < frame) {
            const int n = static_cast<int>(std::min<std::int64_t>(frame - done, kChunkFrames));
            opl.update(out.data(), n);
            done += n;
        }
    };
    for (const Write& w : writes) {
        renderTo(FrameAt(w.time));
        opl.write(w.reg, w.value);
    }
    renderTo(FrameAt(pc::TickTime(kTicks)));
    benchmark::DoNotOptimize(out.data());
    return done;
}

std::vector<Write> RecordedWrites(const std::vector<std::uint8_t>& module) {
    std::vector<Write> writes;
    TimedChip chip;
    chip.sink = [&](pc::Nanos t, std::uint8_t r, std::uint8_t v) { writes.push_back({t, r, v}); };
    PlayRun(module, chip, [](pc::Nanos) {});
    return writes;
}

void BM_PlayerAndEmulator(benchmark::State& state) {
    const std::vector<std::uint8_t> module = Module(state);
    std::int64_t frames = 0;
    for (auto _ : state) frames = PlayerAndEmulator(module);
    Report(state, frames);
}
BENCHMARK(BM_PlayerAndEmulator)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_EmulatorAlone(benchmark::State& state) {
    const std::vector<Write> writes = RecordedWrites(Module(state));
    std::int64_t frames = 0;
    for (auto _ : state) frames = EmulatorAlone(writes);
    Report(state, frames);
}
BENCHMARK(BM_EmulatorAlone)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Both paths in turn within each iteration, on this thread's CPU time, so that a busy
// machine slows both alike: overhead_pct is what the player and the plumbing add.
void BM_OverheadOverEmulator(benchmark::State& state) {
    const std::vector<std::uint8_t> module = Module(state);
    const std::vector<Write> writes = RecordedWrites(module);
    double alone = 0, withPlayer = 0;
    for (auto _ : state) {
        double t0 = ThreadSeconds();
        EmulatorAlone(writes);
        double t1 = ThreadSeconds();
        PlayerAndEmulator(module);
        double t2 = ThreadSeconds();
        alone += t1 - t0;
        withPlayer += t2 - t1;
    }
    state.counters["overhead_pct"] = 100.0 * (withPlayer - alone) / alone;
}
BENCHMARK(BM_OverheadOverEmulator)->Arg(0)->Arg(1)->Iterations(8)->Unit(benchmark::kMillisecond);

void BM_PlayerAlone(benchmark::State& state) {
    const std::vector<std::uint8_t> module = Module(state);
    std::uint32_t sum = 0;
    for (auto _ : state) {
        TimedChip chip;
        chip.sink = [&](pc::Nanos, std::uint8_t r, std::uint8_t v) { sum += r ^ v; };
        PlayRun(module, chip, [](pc::Nanos) {});
    }
    benchmark::DoNotOptimize(sum);
    state.counters["x_realtime"] = benchmark::Counter(
        kMusicSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlayerAlone)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
