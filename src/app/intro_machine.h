// The machine as the intro needs it: the intro's own settings in the machine's terms, for
// the program's entry and the test machine alike.
#pragma once

#include "machine/machine.h"

namespace app {

// The scroller's unpaced loop reads the keyboard port once per step: each read costs a
// period PC's share of a frame, so that a held key scrolls fast but visibly.
pc::Nanos KeyboardReadTime(int scrollerStepsPerFrame);

// The machine time of the intro's whole run with no key held, the 100 % of a progress bar.
pc::Nanos IntroRunTime();

}  // namespace app
