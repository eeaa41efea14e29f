// Turns the terminal's echo off for the run (again after a stop and fg) and restores it,
// dropping typed input, at the end.
#include "hosts/sdl/terminal_guard.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace hosts {
namespace {

// The settings to restore, also for an exit() that skips the guard's destructor; and the
// run's own, which a shell's job control (Ctrl+Z, then fg) takes away meanwhile.
termios saved{};
termios quiet{};
volatile sig_atomic_t restorePending = false;
struct sigaction continuedBefore {};

// A process in the background that changes the terminal is stopped by it (SIGTTOU). (No
// terminal: no foreground group.)
bool InForeground() {
    return ::tcgetpgrp(STDIN_FILENO) == ::getpgrp();
}

// Back in the foreground after a stop, the shell has set the terminal its own way.
extern "C" void OnContinued(int) {
    const int error = errno;
    if (restorePending && InForeground()) ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    errno = error;
}

void Restore() {
    if (!restorePending) return;
    restorePending = false;
    ::sigaction(SIGCONT, &continuedBefore, nullptr);
    if (InForeground()) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
}

}  // namespace

TerminalGuard::TerminalGuard() {
    if (restorePending || !InForeground() || ::tcgetattr(STDIN_FILENO, &saved) != 0) return;
    quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOCTL);
    if (::tcsetattr(STDIN_FILENO, TCSANOW, &quiet) != 0) return;
    restorePending = true;
    struct sigaction continued {};
    continued.sa_handler = OnContinued;
    continued.sa_flags = SA_RESTART;
    sigemptyset(&continued.sa_mask);
    ::sigaction(SIGCONT, &continued, &continuedBefore);
    static const bool registered = std::atexit(Restore) == 0;
    (void)registered;
}

TerminalGuard::~TerminalGuard() {
    Restore();
}

}  // namespace hosts
