// Pacing by the DOS clock: at most one animation step per clock tick, and pauses counted
// in clock ticks.
#pragma once

#include <cstdint>

namespace tovel {

// Milliseconds per tick by which DelayMs divides (1000 / 18.2 to ten digits).
inline constexpr double kTickDivisor = 54.94505494;

// Returns at once when the hundredths have changed since the last return, else at the
// next tick.
void WaitTick();
// Waits round(ms / kTickDivisor) + 1 changes of the hundredths, yielding while it waits.
void DelayMs(std::uint16_t ms);
// The number of ticks DelayMs waits for ms.
std::uint16_t DelayTicks(std::uint16_t ms);
// A new run of the program starts with the last seen hundredths at 0.
void ResetTickWait();

}  // namespace tovel
