// The window host's pacing report: its wall time, its tick period and when it was ready.
#include "hosts/sdl/timing_report.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace hosts {
namespace {

double WallSeconds() {
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

double Epoch() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

TimingReport::TimingReport() : enabled_(std::getenv("TOVEL_TIMING_REPORT") != nullptr) {}

void TimingReport::Start() {
    startWall_ = WallSeconds();
}

void TimingReport::Ready() {
    ready_ = Epoch();
}

void TimingReport::Shown() {
    if (enabled_ && shown_ == 0) shown_ = Epoch();
}

void TimingReport::Tick() {
    if (!enabled_) return;
    const double now = WallSeconds();
    if (ticks_++ == 0) firstTick_ = now;
    lastTick_ = now;
}

void TimingReport::Print(pc::Nanos machineTime, bool soundClock) const {
    if (!enabled_) return;
    const double nominal = static_cast<double>(pc::kTimerClocksPerTick) / pc::kTimerHz;
    const double period = ticks_ > 1 ? (lastTick_ - firstTick_) / (ticks_ - 1) : 0;
    std::fprintf(stderr,
                 "timing: machine %.3f s, wall %.3f s, %lld ticks, mean tick period "
                 "%.6f ms (nominal %.6f ms, %+.4f %%), clock: %s, window ready at %.6f s, "
                 "first picture at %.6f s\n",
                 pc::ToSeconds(machineTime), WallSeconds() - startWall_,
                 static_cast<long long>(ticks_), period * 1e3, nominal * 1e3,
                 ticks_ > 1 ? (period / nominal - 1) * 100 : 0.0,
                 soundClock ? "sound stream" : "performance counter", ready_, shown_);
}

}  // namespace hosts
