// Turns the terminal's echo off for the run and restores it, dropping typed input, at the end.
#include "hosts/sdl/terminal_guard.h"

#include <termios.h>
#include <unistd.h>

#include <cstdlib>

namespace hosts {
namespace {

// The settings to restore, also for an exit() that skips the guard's destructor (Xlib
// exits when the connection to the display breaks).
termios saved{};
bool restorePending = false;

// A process in the background that changes the terminal is stopped by it (SIGTTOU).
bool InForeground() {
    return ::isatty(STDIN_FILENO) && ::tcgetpgrp(STDIN_FILENO) == ::getpgrp();
}

void Restore() {
    if (!restorePending) return;
    restorePending = false;
    if (InForeground()) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
}

}  // namespace

TerminalGuard::TerminalGuard() {
    if (restorePending || !InForeground() || ::tcgetattr(STDIN_FILENO, &saved) != 0) return;
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOCTL);
    if (::tcsetattr(STDIN_FILENO, TCSANOW, &quiet) != 0) return;
    restorePending = true;
    static const bool registered = std::atexit(Restore) == 0;
    (void)registered;
}

TerminalGuard::~TerminalGuard() {
    Restore();
}

}  // namespace hosts
