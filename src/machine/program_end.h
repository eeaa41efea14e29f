// How the program ends: every path (normal exit, run-time error, Ctrl-Break, closed window)
// unwinds to the entry as a ProgramEnd, so that exit procedures and hosts shut down cleanly.
#pragma once

#include <string>

namespace pc {

// Exit codes of the host, apart from the intro's own (pc.h: the DOS errors, the run-time
// errors, kExitOk and kExitCtrlBreak); docs/signals-and-exit-codes.md documents them all.
inline constexpr int kExitUsage = 64;
inline constexpr int kExitNoInput = 66;  // an input log that cannot be read or is not one
inline constexpr int kExitNoDisplay = 69;
inline constexpr int kExitOutOfMemory = 71;
inline constexpr int kExitCannotRecord = 73;
inline constexpr int kExitConsoleLost = 74;  // standard output failed; the outputs are complete

struct ProgramEnd {
    int code = 0;
    std::string message;  // the line for standard error, empty when nothing is to be said
};

}  // namespace pc
