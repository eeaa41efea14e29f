// Parses --hold-key and --break-at and schedules each on the machine at its time.
#include "hosts/headless/headless_input.h"

namespace pc {
namespace {

// The typematic repeat at time t; each one schedules the next, so that a hold of any
// length costs one pending event.
void ScheduleRepeat(Machine& machine, Nanos t, Nanos period, Nanos until) {
    if (t >= until) return;
    machine.Schedule(t, [t, period, until](Machine& m) {
        m.keyboard().Press(kScanSpace, kAsciiSpace);
        ScheduleRepeat(m, t + period, period, until);
    });
}

}  // namespace

void ScheduleKeyHold(Machine& machine, const KeyHold& hold) {
    machine.Schedule(hold.from, [](Machine& m) { m.keyboard().Press(kScanSpace, kAsciiSpace); });
    ScheduleRepeat(machine, hold.from + kTypematicDelay, FromSeconds(1.0 / kTypematicRateHz),
                   hold.to);
    machine.Schedule(hold.to, [](Machine& m) { m.keyboard().Release(kScanSpace); });
}

void ScheduleHeadlessInput(Machine& machine, const std::vector<KeyHold>& holds,
                           std::optional<Nanos> breakAt) {
    for (const KeyHold& hold : holds) ScheduleKeyHold(machine, hold);
    if (breakAt) machine.Schedule(*breakAt, [](Machine& m) { m.RequestBreak(); });
}

}  // namespace pc
