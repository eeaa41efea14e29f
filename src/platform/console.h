// Standard output, the PC's text screen on every host. It is written straight to its
// descriptor, so that a failed write is seen at once: the first one is told once on
// standard error, the run goes on without the console, and ConsoleLost() says so at the
// end (exit kExitConsoleLost).
#pragma once

#include <functional>
#include <string_view>

namespace platform {

// First thing in main: a standard descriptor that is closed gets /dev/null, so that no
// file the run opens takes its number; a closed standard output counts as lost.
void GuardStandardDescriptors();

void ConsoleOut(std::string_view text);
bool ConsoleLost();

// The text screen as a host shows it: text is written through at once; a mode set clears
// a terminal, and where standard output is no terminal (a pipe, a log file) it starts a
// new line instead, so that each screen begins on a line of its own.
class ConsoleOutput {
  public:
    using Sink = std::function<void(std::string_view)>;

    ConsoleOutput();  // standard output, through ConsoleOut
    ConsoleOutput(Sink sink, bool terminal);

    void Write(std::string_view text);
    void Clear();

  private:
    Sink sink_;
    bool terminal_;
    bool atLineStart_ = true;
};

}  // namespace platform
