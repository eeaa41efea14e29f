// The intro on the machine: its settings in the machine's terms, and its run from the
// program's start to power-off and the end it came to, for the native program, the page
// and the test machine alike.
#pragma once

#include <functional>
#include <string>

#include "intro/intro.h"
#include "machine/machine.h"
#include "machine/program_end.h"

namespace app {

// config with the intro's settings. The scroller's unpaced loop reads the keyboard port
// once per step: each read costs a period PC's share of a frame, so that a held key
// scrolls fast but visibly.
pc::MachineConfig ForTheIntro(pc::MachineConfig config,
                              int scrollerStepsPerFrame = tovel::kScrollerStepsPerFrame);

// The machine time of the intro's whole run with no key held, the 100 % of a progress bar.
pc::Nanos IntroRunTime();

enum class RunEnding {
    kCompleted,     // the program returned
    kRuntimeError,  // it stopped with a run-time error
    kBreak,         // Ctrl-Break, a signal, or the window closed
    kHostFailed,    // the host could not go on (no window for the graphics mode)
    kOutputFailed,  // an output could not be completed at power-off, however the program ended
};

struct RunEnd {
    RunEnding how = RunEnding::kCompleted;
    int code = pc::kExitOk;  // the exit code
    std::string message;     // a run-time error's own text, empty for every other end
    std::string errorLine;   // "Runtime error N: text" for standard error or the page, or empty
};

// What is said where the host's memory ran out (exit code pc::kExitOutOfMemory).
inline constexpr char kOutOfMemoryLine[] = "tovel: out of memory";

// Runs program on machine, the current one, then powers it off: the exit procedures run
// and the outputs complete their files.
RunEnd RunProgram(pc::Machine& machine, const std::function<void()>& program);
// The same with the intro as the program.
RunEnd RunIntroToPowerOff(pc::Machine& machine);

}  // namespace app
