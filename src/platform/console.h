// Standard output, the PC's text screen on every host. It is written straight to its
// descriptor, so that a failed write is seen at once: the first one is told once on
// standard error, the run goes on without the console, and ConsoleLost() says so at the
// end (exit kExitConsoleLost).
#pragma once

#include <string_view>

namespace pc {

// First thing in main: a standard descriptor that is closed gets /dev/null, so that no
// file the run opens takes its number; a closed standard output counts as lost.
void GuardStandardDescriptors();

void ConsoleOut(std::string_view text);
// Clears the terminal for a new text screen; a file or pipe gets nothing.
void ConsoleClearTerminal();
bool ConsoleLost();

}  // namespace pc
