// How the program ends: every path (normal exit, run-time error, Ctrl-Break, closed window)
// unwinds to the entry as a ProgramEnd, so that exit procedures and hosts shut down cleanly.
#pragma once

#include <string>

namespace pc {

struct ProgramEnd {
    int code = 0;
    std::string message;  // the line for standard error, empty when nothing is to be said
};

}  // namespace pc
