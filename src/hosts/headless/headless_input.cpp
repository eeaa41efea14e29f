// Parses --hold-key and --break-at and schedules each on the machine at its time.
#include "hosts/headless/headless_input.h"

namespace hosts {
namespace {

// The typematic repeat at time t; each one schedules the next, so that a hold of any
// length costs one pending event.
void ScheduleRepeat(pc::Machine& machine, pc::Nanos t, pc::Nanos period, pc::Nanos until) {
    if (t >= until) return;
    machine.Schedule(t, [t, period, until](pc::Machine& m) {
        m.PressKey(pc::kScanSpace, pc::kAsciiSpace);
        ScheduleRepeat(m, t + period, period, until);
    });
}

}  // namespace

void ScheduleKeyHold(pc::Machine& machine, const KeyHold& hold) {
    machine.Schedule(hold.from,
                     [](pc::Machine& m) { m.PressKey(pc::kScanSpace, pc::kAsciiSpace); });
    ScheduleRepeat(machine, hold.from + kTypematicDelay, pc::FromSeconds(1.0 / kTypematicRateHz),
                   hold.to);
    machine.Schedule(hold.to, [](pc::Machine& m) { m.ReleaseKey(pc::kScanSpace); });
}

void ScheduleCommandLineInput(pc::Machine& machine, const std::vector<KeyHold>& holds,
                              std::optional<pc::Nanos> breakAt) {
    for (const KeyHold& hold : holds) ScheduleKeyHold(machine, hold);
    if (breakAt) machine.Schedule(*breakAt, [](pc::Machine& m) { m.RequestBreak(); });
}

}  // namespace hosts
