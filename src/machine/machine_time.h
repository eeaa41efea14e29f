// Machine time and the two hardware clocks that pace the intro: the PC timer tick and the
// VGA frame. Machine time counts nanoseconds since the machine was switched on.
#pragma once

#include <cstdint>

namespace pc {

using Nanos = std::int64_t;

inline constexpr Nanos kNanosPerSecond = 1'000'000'000;

// The PC timer: 14.31818 MHz / 12, one BIOS tick every 65536 timer clocks (18.2065 Hz).
inline constexpr std::int64_t kTimerHz = 1'193'182;
inline constexpr std::int64_t kTimerClocksPerTick = 65'536;

// Mode 13h: 800 dots x 449 lines at 25.175 MHz (70.086 Hz). Lines 0..399 are shown; the
// vertical sync pulse, which sets bit 3 of input status 1, covers lines 412 and 413.
inline constexpr std::int64_t kDotClockHz = 25'175'000;
inline constexpr std::int64_t kDotsPerLine = 800;
inline constexpr std::int64_t kLinesPerFrame = 449;
inline constexpr std::int64_t kDotsPerFrame = kDotsPerLine * kLinesPerFrame;
inline constexpr std::int64_t kVsyncFirstLine = 412;
inline constexpr std::int64_t kVsyncLines = 2;

// First tick boundary at or after t, and the number of whole ticks before t.
std::int64_t TicksAt(Nanos t);
Nanos TickTime(std::int64_t tick);

// VGA frame n: its vertical sync starts and ends at these times.
std::int64_t FramesStartedAt(Nanos t);  // frames whose sync has begun by time t
Nanos VsyncStart(std::int64_t frame);
Nanos VsyncEnd(std::int64_t frame);
bool InVsync(Nanos t);
// Whether t is exactly the start of a frame's vertical sync, when the frame is shown.
bool IsFrameStart(Nanos t);

// A count kept at hz per second since power-on (a sound stream's samples, a performance
// counter): the count that machine time t falls on, the first machine time of count n, and
// the machine time of count n rounded down.
std::int64_t CountAt(Nanos t, std::int64_t hz);
Nanos CountStart(std::int64_t n, std::int64_t hz);
Nanos CountTimeRoundedDown(std::int64_t n, std::int64_t hz);

// Seconds as a double, for messages and options only; machine time itself stays integral.
inline double ToSeconds(Nanos t) {
    return static_cast<double>(t) / kNanosPerSecond;
}
inline Nanos FromSeconds(double s) {
    return static_cast<Nanos>(s * kNanosPerSecond + 0.5);
}

inline constexpr double kFrameRateHz =
    static_cast<double>(kDotClockHz) / static_cast<double>(kDotsPerFrame);

}  // namespace pc
