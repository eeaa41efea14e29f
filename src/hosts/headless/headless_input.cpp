// The command line's held keys and break as input events, and input scheduled on a machine.
#include "hosts/headless/headless_input.h"

#include <algorithm>

#include "machine/keyboard.h"

namespace hosts {
namespace {

pc::InputLog HoldInput(const KeyHold& hold) {
    return {{hold.from, pc::InputKind::kKeyDown, pc::kScanSpace, pc::kAsciiSpace},
            {hold.to, pc::InputKind::kKeyUp, pc::kScanSpace, 0}};
}

}  // namespace

pc::InputLog CommandLineInput(const std::vector<KeyHold>& holds, std::optional<pc::Nanos> breakAt) {
    pc::InputLog input;
    for (const KeyHold& hold : holds)
        for (const pc::InputEvent& event : HoldInput(hold)) input.push_back(event);
    if (breakAt) input.push_back({*breakAt, pc::InputKind::kBreak, 0, 0});
    // The iterator form: the page's standard library has no ranges algorithms yet.
    std::stable_sort(
        input.begin(), input.end(),
        [](const pc::InputEvent& a, const pc::InputEvent& b) { return a.time < b.time; });
    return input;
}

void ScheduleInput(pc::Machine& machine, const pc::InputLog& input) {
    for (const pc::InputEvent& event : input) machine.ScheduleInput(event);
}

void ScheduleKeyHold(pc::Machine& machine, const KeyHold& hold) {
    ScheduleInput(machine, HoldInput(hold));
}

}  // namespace hosts
