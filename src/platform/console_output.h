// Standard output as the PC's text screen, for every host: text is written through at
// once; a mode set clears a terminal, and where standard output is no terminal (a pipe, a
// log file) it starts a new line instead, so that each screen begins on a line of its own.
#pragma once

#include <cstdio>
#include <string_view>

namespace pc {

class ConsoleOutput {
  public:
    // terminal: whether out is a terminal; by default, whether standard output is one.
    explicit ConsoleOutput(std::FILE* out = stdout);
    ConsoleOutput(std::FILE* out, bool terminal);

    void Write(std::string_view text);
    void Clear();

  private:
    std::FILE* out_;
    bool terminal_;
    bool atLineStart_ = true;
};

}  // namespace pc
