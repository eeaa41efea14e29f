/*
 * Writes text to a stdio stream, flushing each time, and tracks whether the last text ended its
 * line, so that clearing a non-terminal adds a newline only in mid-line.
 */
#include "platform/console_output.h"

#include <unistd.h>

namespace pc {

ConsoleOutput::ConsoleOutput(std::FILE* out) : ConsoleOutput(out, ::isatty(::fileno(out)) != 0) {}

ConsoleOutput::ConsoleOutput(std::FILE* out, bool terminal) : out_(out), terminal_(terminal) {}

void ConsoleOutput::Write(std::string_view text) {
    if (text.empty()) return;
    std::fwrite(text.data(), 1, text.size(), out_);
    std::fflush(out_);
    // back() needs the early return for empty text above.
    atLineStart_ = text.back() == '\n';
}

void ConsoleOutput::Clear() {
    if (terminal_) {
        std::fputs("\x1b[2J\x1b[H", out_);
    } else if (!atLineStart_) {
        std::fputc('\n', out_);
    }
    std::fflush(out_);
    atLineStart_ = true;
}

}  // namespace pc
