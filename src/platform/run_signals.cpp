// The signal handlers of a native run and the machine they break.
#include "platform/run_signals.h"

#include <atomic>
#include <csignal>

#include "machine/machine.h"

namespace platform {
namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
// A closed standard output and a file-size limit are write errors, not deaths.
constexpr int kIgnoredSignals[] = {SIGPIPE, SIGXFSZ};

// The ending signals that whoever started the program set to be ignored (nohup, a
// script's background job): they stay ignored.
sigset_t inheritedIgnored;

std::atomic<pc::Machine*> running{nullptr};
std::atomic<int> interrupts{0};
std::atomic<bool> endRequested{false};

extern "C" void OnRunSignal(int signal) {
    pc::Machine* machine = running.load();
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

void IgnoreWriteSignals() {
    for (const int signal : kIgnoredSignals) std::signal(signal, SIG_IGN);
}

void HoldRunSignals() {
    sigemptyset(&inheritedIgnored);
    for (const int signal : kEndingSignals) {
        struct sigaction inherited {};
        if (sigaction(signal, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN)
            sigaddset(&inheritedIgnored, signal);
    }
    const sigset_t set = EndingSignals();
    sigprocmask(SIG_BLOCK, &set, nullptr);
}

void StartRunSignals(pc::Machine& machine) {
    running.store(&machine);
    struct sigaction action {};
    action.sa_handler = OnRunSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : kEndingSignals)
        if (!sigismember(&inheritedIgnored, signal)) sigaction(signal, &action, nullptr);
    const sigset_t set = EndingSignals();
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void StopRunSignals() {
    running.store(nullptr);
}

bool RunEndRequested() {
    return endRequested.load();
}

}  // namespace platform
