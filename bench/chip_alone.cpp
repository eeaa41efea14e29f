// The chip emulator alone, the reference of every speed figure of bench/speed.sh: the OPL
// emulator fed a run's own register writes (a VGM file of --record-opl) at their times and
// rendered at the chip's rate in 512-pair chunks, either paced like an audio callback (each
// chunk when its time comes) or flat out. Prints "CPU_SECONDS WALL_SECONDS".
//
//   build/bench/chip_alone --paced|--flat RUN.vgm
//
// The page's build makes it too (build-web/wasm/chip_alone.js), for bench/web_run.mjs to run
// flat out in the browser: the same emulator's cost in WebAssembly.
#include <adplug/nemuopl.h>
#include <time.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "music/vgm_reader.h"
#include "sound/chip_renderer.h"

namespace {

constexpr int kChunkPairs = 512;  // as the window's audio callback asks for them
constexpr std::int64_t kVgmRate = 44'100;
constexpr double kNanosPerSecond = 1e9;
#if defined(__EMSCRIPTEN__)
// A browser has no CPU clock; flat out, the wall clock of the thread stands in for it.
constexpr clockid_t kCpuClock = CLOCK_MONOTONIC;
#else
constexpr clockid_t kCpuClock = CLOCK_PROCESS_CPUTIME_ID;
#endif

double Seconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / kNanosPerSecond;
}

std::int64_t PairAt(std::int64_t vgmSample) {
    return vgmSample * sound::kOplNativeRate / kVgmRate;
}

// Sleeps until seconds after start on the monotonic clock.
void SleepUntil(double start, double seconds) {
    const double at = start + seconds;
    timespec due{};
    due.tv_sec = static_cast<time_t>(at);
    due.tv_nsec = static_cast<long>((at - static_cast<double>(due.tv_sec)) * kNanosPerSecond);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) != 0) {
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 ||
        (std::strcmp(argv[1], "--paced") != 0 && std::strcmp(argv[1], "--flat") != 0)) {
        std::fprintf(stderr, "usage: chip_alone --paced|--flat RUN.vgm\n");
        return 64;
    }
    const bool paced = std::strcmp(argv[1], "--paced") == 0;
    const tovel::test::Vgm vgm = tovel::test::ReadVgm(argv[2]);
    if (!vgm.error.empty()) {
        std::fprintf(stderr, "chip_alone: %s: %s\n", argv[2], vgm.error.c_str());
        return 1;
    }
    const std::int64_t totalPairs = PairAt(vgm.totalSamples);
    std::vector<std::int16_t> out(static_cast<std::size_t>(kChunkPairs) * sound::kSamplesPerPair);
    CNemuopl opl(sound::kOplNativeRate);
    opl.init();

    const double wallStart = Seconds(CLOCK_MONOTONIC);
    const double cpuStart = Seconds(kCpuClock);
    std::size_t next = 0;  // the first write not yet made
    for (std::int64_t done = 0; done < totalPairs;) {
        if (paced) SleepUntil(wallStart, static_cast<double>(done) / sound::kOplNativeRate);
        const std::int64_t end = std::min<std::int64_t>(done + kChunkPairs, totalPairs);
        // Within the chunk, each write at its own pair, as the program's renderer does.
        while (done < end) {
            while (next < vgm.writes.size() && PairAt(vgm.writes[next].sample) <= done) {
                opl.write(vgm.writes[next].reg, vgm.writes[next].value);
                ++next;
            }
            std::int64_t until = end;
            if (next < vgm.writes.size()) until = std::min(until, PairAt(vgm.writes[next].sample));
            opl.update(out.data(), static_cast<int>(until - done));
            done = until;
        }
    }
    std::printf("%.3f %.3f\n", Seconds(kCpuClock) - cpuStart, Seconds(CLOCK_MONOTONIC) - wallStart);
    return 0;
}
