// The intro's settings handed to the machine in its own terms.
#include "app/intro_machine.h"

#include <algorithm>

#include "intro/intro.h"

namespace app {

pc::Nanos KeyboardReadTime(int scrollerStepsPerFrame) {
    const pc::Nanos frame = pc::VsyncStart(1) - pc::VsyncStart(0);
    return frame / std::max(1, scrollerStepsPerFrame);
}

pc::Nanos IntroRunTime() {
    return tovel::kRunSeconds * pc::kNanosPerSecond;
}

}  // namespace app
