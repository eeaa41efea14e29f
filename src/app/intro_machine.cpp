// The intro's settings handed to the machine in its own terms.
#include "app/intro_machine.h"

#include <algorithm>
#include <new>

namespace app {
namespace {

// The message is tested before the code, so an end that carries one counts as a run-time error
// whatever its code. Running out of memory sets a code without a message and is therefore sorted
// by code alone.
RunEnding HowItEnded(const pc::ProgramEnd& end) {
    if (!end.message.empty()) return RunEnding::kRuntimeError;
    if (end.code == pc::kExitOk) return RunEnding::kCompleted;
    if (end.code == pc::kExitCtrlBreak) return RunEnding::kBreak;
    return RunEnding::kHostFailed;
}

}  // namespace

pc::MachineConfig ForTheIntro(pc::MachineConfig config, int scrollerStepsPerFrame) {
    // One retrace period shared among the steps: at 4 steps a keyboard read takes a quarter of a
    // frame. A count of zero or less is taken as 1, which also avoids dividing by zero.
    const pc::Nanos frame = pc::VsyncStart(1) - pc::VsyncStart(0);
    config.keyboardReadTime = frame / std::max(1, scrollerStepsPerFrame);
    return config;
}

pc::Nanos IntroRunTime() {
    return tovel::kRunSeconds * pc::kNanosPerSecond;
}

RunEnd RunProgram(pc::Machine& machine, const std::function<void()>& program) {
    pc::ProgramEnd end;
    try {
        program();
    } catch (const pc::ProgramEnd& e) {
        end = e;
    } catch (const std::bad_alloc&) {
        end.code = pc::kExitOutOfMemory;  // the outputs still complete what they hold
    }
    RunEnd run{HowItEnded(end), end.code, end.message, {}};
    if (!end.message.empty()) {
        run.errorLine = "Runtime error " + std::to_string(end.code) + ": " + end.message;
        machine.WriteDosLine(run.errorLine);  // on the screen too, as DOS writes it
    }
    if (end.code == pc::kExitOutOfMemory) run.errorLine = kOutOfMemoryLine;
    // Powering off can itself end in a ProgramEnd. That failure then replaces how and code, while
    // the program's own message and errorLine stay as they were.
    try {
        machine.PowerOff();
    } catch (const pc::ProgramEnd& failed) {
        run.how = RunEnding::kOutputFailed;
        run.code = failed.code;
    }
    return run;
}

RunEnd RunIntroToPowerOff(pc::Machine& machine) {
    return RunProgram(machine, tovel::RunIntro);
}

}  // namespace app
