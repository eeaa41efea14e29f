// The terminal a host was started from.
#pragma once

namespace pc {

// Clears standard output's screen when it is a terminal, as a return to text mode does.
void ClearTerminalScreen();

}  // namespace pc
