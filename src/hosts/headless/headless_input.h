// The input given on the command line: held keys and a Ctrl-Break, each scheduled at its
// machine time, so that a window's run takes them as a headless one does.
#pragma once

#include <optional>
#include <vector>

#include "machine/machine.h"

namespace pc {

struct KeyHold {
    Nanos from = 0;
    Nanos to = 0;
};

// A held key as a keyboard does it: the make code and a keystroke at FROM, typematic
// repeats after the delay at the repeat rate, the release code at TO.
inline constexpr Nanos kTypematicDelay = 500'000'000;
inline constexpr double kTypematicRateHz = 10.9;

void ScheduleKeyHold(Machine& machine, const KeyHold& hold);
void ScheduleCommandLineInput(Machine& machine, const std::vector<KeyHold>& holds,
                              std::optional<Nanos> breakAt);

}  // namespace pc
