/*
 * Turns key holds and an optional break time into machine events, queuing all the repeats of a
 * hold up front.
 */
#include "platform/headless/headless_input.h"

namespace pc {

void ScheduleKeyHold(Machine& machine, const KeyHold& hold) {
    machine.Schedule(hold.from, [](Machine& m) { m.keyboard().Press(kScanSpace, kAsciiSpace); });
    const Nanos period = FromSeconds(1.0 / kTypematicRateHz);
    // A hold from 0 to 700 ms repeats at 500, about 592 and about 683 ms; the next would come
    // after the release.
    for (Nanos t = hold.from + kTypematicDelay; t < hold.to; t += period)
        machine.Schedule(t, [](Machine& m) { m.keyboard().Press(kScanSpace, kAsciiSpace); });
    machine.Schedule(hold.to, [](Machine& m) { m.keyboard().Release(kScanSpace); });
}

void ScheduleHeadlessInput(Machine& machine, const std::vector<KeyHold>& holds,
                           std::optional<Nanos> breakAt) {
    for (const KeyHold& hold : holds) ScheduleKeyHold(machine, hold);
    if (breakAt) machine.Schedule(*breakAt, [](Machine& m) { m.RequestBreak(); });
}

}  // namespace pc
