/*
 * Turns SIGINT into a break request on one machine, which the handler finds through a shared
 * pointer.
 */
#include "app/signals.h"

#include <csignal>

namespace pc {
namespace {

Machine* running = nullptr;

extern "C" void OnInterrupt(int /*signal*/) {
    if (running) running->RequestBreak();
}

}  // namespace

void InstallBreakHandler(Machine& machine) {
    running = &machine;
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}

void StopBreakHandler() {
    // The handler stays installed; with null here, SIGINT does nothing.
    running = nullptr;
}

}  // namespace pc
