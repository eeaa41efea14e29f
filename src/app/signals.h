// Ctrl+C in the terminal as the PC's Ctrl-Break, for the machine that runs.
#pragma once

#include "platform/machine.h"

namespace pc {

// SIGINT from now on requests a break of machine; StopBreakHandler ends that.
void InstallBreakHandler(Machine& machine);
void StopBreakHandler();

}  // namespace pc
