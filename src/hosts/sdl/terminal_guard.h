// The terminal the window host was started from: while the intro runs it neither echoes
// what is typed into it nor a ^C of its own (the program writes "^C" itself), and on the
// way out its settings come back and keys typed meanwhile are dropped, so that nothing
// typed during the run reaches the shell. A shell that stops the run (Ctrl+Z) sets its own
// settings; they are the run's again when it continues (fg).
#pragma once

namespace hosts {

class TerminalGuard {
  public:
    TerminalGuard();
    ~TerminalGuard();
    TerminalGuard(const TerminalGuard&) = delete;
    TerminalGuard& operator=(const TerminalGuard&) = delete;
};

}  // namespace hosts
