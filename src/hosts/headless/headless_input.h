// The input given on the command line: held keys and a Ctrl-Break, as the machine's input
// at their machine times, so that a window's run takes them as a headless one does.
#pragma once

#include <optional>
#include <vector>

#include "machine/input.h"
#include "machine/machine.h"

namespace hosts {

// A key held from FROM to TO: Space's make code and a keystroke at FROM, the keyboard's
// typematic repeats, the release code at TO.
struct KeyHold {
    pc::Nanos from = 0;
    pc::Nanos to = 0;
};

// --hold-key and --break-at as input, in time order.
pc::InputLog CommandLineInput(const std::vector<KeyHold>& holds, std::optional<pc::Nanos> breakAt);
// Every event of input scheduled on the machine at its time, in the order given.
void ScheduleInput(pc::Machine& machine, const pc::InputLog& input);
void ScheduleKeyHold(pc::Machine& machine, const KeyHold& hold);

}  // namespace hosts
