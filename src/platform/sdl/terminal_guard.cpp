#include "platform/sdl/terminal_guard.h"

#include <unistd.h>

namespace pc {
namespace {

// A process in the background that changes the terminal is stopped by it (SIGTTOU).
bool InForeground() {
    return ::isatty(STDIN_FILENO) && ::tcgetpgrp(STDIN_FILENO) == ::getpgrp();
}

}  // namespace

TerminalGuard::TerminalGuard() {
    if (!InForeground() || ::tcgetattr(STDIN_FILENO, &settings_) != 0) return;
    termios quiet = settings_;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOCTL);
    saved_ = ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet) == 0;
}

TerminalGuard::~TerminalGuard() {
    if (saved_ && InForeground()) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &settings_);
}

}  // namespace pc
