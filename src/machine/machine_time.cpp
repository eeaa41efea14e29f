// Tick and frame times from machine time, and back.
#include "machine/machine_time.h"

namespace pc {
namespace {

using Wide = __int128;

// Smallest t with floor(t * num / den) >= units, for positive num and den.
Nanos FirstTimeOf(std::int64_t units, std::int64_t num, std::int64_t den) {
    const Wide scaled = static_cast<Wide>(units) * den;
    return static_cast<Nanos>((scaled + num - 1) / num);
}

std::int64_t UnitsAt(Nanos t, std::int64_t num, std::int64_t den) {
    return static_cast<std::int64_t>(static_cast<Wide>(t) * num / den);
}

// Dots of the VGA dot clock per nanosecond, and timer clocks per nanosecond, as fractions.
constexpr std::int64_t kDotNum = kDotClockHz;
constexpr std::int64_t kDotDen = kNanosPerSecond;
constexpr std::int64_t kTickNum = kTimerHz;
constexpr std::int64_t kTickDen = kNanosPerSecond * kTimerClocksPerTick;

constexpr std::int64_t kVsyncStartDot = kVsyncFirstLine * kDotsPerLine;
constexpr std::int64_t kVsyncEndDot = (kVsyncFirstLine + kVsyncLines) * kDotsPerLine;

}  // namespace

std::int64_t TicksAt(Nanos t) {
    return UnitsAt(t, kTickNum, kTickDen);
}
Nanos TickTime(std::int64_t tick) {
    return FirstTimeOf(tick, kTickNum, kTickDen);
}

Nanos VsyncStart(std::int64_t frame) {
    return FirstTimeOf(frame * kDotsPerFrame + kVsyncStartDot, kDotNum, kDotDen);
}
Nanos VsyncEnd(std::int64_t frame) {
    return FirstTimeOf(frame * kDotsPerFrame + kVsyncEndDot, kDotNum, kDotDen);
}

std::int64_t FramesStartedAt(Nanos t) {
    const std::int64_t dots = UnitsAt(t, kDotNum, kDotDen);
    if (dots < kVsyncStartDot) return 0;
    return (dots - kVsyncStartDot) / kDotsPerFrame + 1;
}

std::int64_t CountAt(Nanos t, std::int64_t hz) {
    // Whole seconds apart, so that long runs do not overflow.
    return t / kNanosPerSecond * hz + t % kNanosPerSecond * hz / kNanosPerSecond;
}
Nanos CountStart(std::int64_t n, std::int64_t hz) {
    return FirstTimeOf(n, hz, kNanosPerSecond);
}
Nanos CountTimeRoundedDown(std::int64_t n, std::int64_t hz) {
    return static_cast<Nanos>(static_cast<Wide>(n) * kNanosPerSecond / hz);
}

bool IsFrameStart(Nanos t) {
    const std::int64_t started = FramesStartedAt(t);
    return started > 0 && VsyncStart(started - 1) == t;
}

bool InVsync(Nanos t) {
    const std::int64_t dot = UnitsAt(t, kDotNum, kDotDen) % kDotsPerFrame;
    return dot >= kVsyncStartDot && dot < kVsyncEndDot;
}

}  // namespace pc
