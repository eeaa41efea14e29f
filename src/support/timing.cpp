// Waits for the next DOS clock tick and pauses counted in ticks.
#include "support/timing.h"

#include <cmath>

#include "machine/pc.h"

namespace tovel {
namespace {
// The hundredths seen when WaitTick last returned, shared by every caller (of one
// machine's program: a machine runs it on a thread of its own).
thread_local std::uint8_t lastTickHundredths = 0;
}  // namespace

void ResetTickWait() {
    lastTickHundredths = 0;
}

void WaitTick() {
    std::uint8_t now = pc::ReadClock().hundredths;
    while (now == lastTickHundredths) now = pc::ReadClock().hundredths;
    lastTickHundredths = now;
}

std::uint16_t DelayTicks(std::uint16_t ms) {
    // std::round rounds halves away from zero, as the delay's count requires.
    return static_cast<std::uint16_t>(std::round(ms / kTickDivisor) + 1);
}

void DelayMs(std::uint16_t ms) {
    const std::uint16_t ticks = DelayTicks(ms);
    std::uint8_t last = pc::ReadClock().hundredths;
    for (std::uint16_t counted = 0; counted < ticks; ++counted) {
        std::uint8_t now;
        do {
            pc::ReleaseTimeSlice();
            now = pc::ReadClock().hundredths;
        } while (now == last);
        last = now;
    }
}

}  // namespace tovel
