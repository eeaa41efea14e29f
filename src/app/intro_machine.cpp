// The intro's settings handed to the machine in its own terms.
#include "app/intro_machine.h"

#include <algorithm>

#include "intro/intro.h"

namespace pc {

Nanos KeyboardReadTime(int scrollerStepsPerFrame) {
    const Nanos frame = VsyncStart(1) - VsyncStart(0);
    return frame / std::max(1, scrollerStepsPerFrame);
}

Nanos IntroRunTime() {
    return tovel::kRunSeconds * kNanosPerSecond;
}

}  // namespace pc
