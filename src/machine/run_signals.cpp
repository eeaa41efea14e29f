// The signal handlers of a native run and the machine they break.
#include "machine/run_signals.h"

#include <atomic>
#include <csignal>

#include "machine/machine.h"

namespace pc {
namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

std::atomic<Machine*> running{nullptr};
std::atomic<int> interrupts{0};
std::atomic<bool> endRequested{false};

extern "C" void OnRunSignal(int signal) {
    Machine* machine = running.load();
    if (signal == SIGINT && interrupts.fetch_add(1) == 0) {
        if (machine) machine->RequestBreak();
        return;
    }
    endRequested.store(true);
    if (machine) machine->RequestImmediateBreak();
}

sigset_t EndingSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kEndingSignals) sigaddset(&set, signal);
    return set;
}

}  // namespace

void HoldRunSignals() {
    std::signal(SIGPIPE, SIG_IGN);
    const sigset_t set = EndingSignals();
    sigprocmask(SIG_BLOCK, &set, nullptr);
}

void StartRunSignals(Machine& machine) {
    running.store(&machine);
    struct sigaction action {};
    action.sa_handler = OnRunSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : kEndingSignals) sigaction(signal, &action, nullptr);
    const sigset_t set = EndingSignals();
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void StopRunSignals() {
    running.store(nullptr);
}

bool RunEndRequested() {
    return endRequested.load();
}

}  // namespace pc
