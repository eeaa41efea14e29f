// The chip emulator alone, the reference of every speed figure of bench/speed.sh: the OPL
// emulator fed a run's own register writes (a VGM file of --record-opl) at their times and
// rendered at the chip's rate in 512-pair chunks, either paced like an audio callback (each
// chunk when its time comes) or flat out. Prints "CPU_SECONDS WALL_SECONDS".
//
//   build/bench/chip_alone --paced|--flat RUN.vgm
//
// The page's bench runs the same feed in WebAssembly, paced from a worker (chip_paced.cpp).
#include <time.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "chip_feed.h"

namespace {

constexpr int kChunkPairs = 512;  // as the window's audio callback asks for them
constexpr double kNanosPerSecond = 1e9;
constexpr clockid_t kCpuClock = CLOCK_PROCESS_CPUTIME_ID;

double Seconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / kNanosPerSecond;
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
    tovel::bench::ChipFeed chip(vgm);
    std::vector<std::int16_t> out(static_cast<std::size_t>(kChunkPairs) * sound::kSamplesPerPair);

    const double wallStart = Seconds(CLOCK_MONOTONIC);
    const double cpuStart = Seconds(kCpuClock);
    while (chip.rendered() < chip.totalPairs()) {
        const std::int64_t done = chip.rendered();
        if (paced) SleepUntil(wallStart, static_cast<double>(done) / sound::kOplNativeRate);
        chip.RenderUntil(done + kChunkPairs, out);
    }
    std::printf("%.3f %.3f\n", Seconds(kCpuClock) - cpuStart, Seconds(CLOCK_MONOTONIC) - wallStart);
    return 0;
}
