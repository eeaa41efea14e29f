// The input given on the command line: held keys and a Ctrl-Break, each scheduled at its
// machine time, so that a window's run takes them as a headless one does.
#pragma once

#include <optional>
#include <vector>

#include "machine/machine.h"

namespace hosts {

struct KeyHold {
    pc::Nanos from = 0;
    pc::Nanos to = 0;
};

// A held key as a keyboard does it: the make code and a keystroke at FROM, typematic
// repeats after the delay at the repeat rate, the release code at TO.
inline constexpr pc::Nanos kTypematicDelay = 500'000'000;
inline constexpr double kTypematicRateHz = 10.9;

void ScheduleKeyHold(pc::Machine& machine, const KeyHold& hold);
void ScheduleCommandLineInput(pc::Machine& machine, const std::vector<KeyHold>& holds,
                              std::optional<pc::Nanos> breakAt);

}  // namespace hosts
