// The signal handlers of a native run and the machine they break.
#include "platform/run_signals.h"

#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdint>

#include "machine/machine.h"

namespace platform {
namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
// A closed standard output and a file-size limit are write errors, not deaths.
constexpr int kIgnoredSignals[] = {SIGPIPE, SIGXFSZ};

// The ending signals that whoever started the program set to be ignored (nohup, a
// script's background job): they stay ignored.
sigset_t inheritedIgnored;

// Signals that come together are one request to end: `timeout` signals the program and
// then its process group, a script's trap passes its own signal on, a session's end sends
// SIGTERM and SIGHUP at once. One that comes this long after the first is asked again.
constexpr std::int64_t kFurtherSignalAfterNs = 1'000'000'000;
constexpr std::int64_t kNoEndYet = -1;

std::atomic<pc::Machine*> running{nullptr};
std::atomic<int> interrupts{0};
std::atomic<bool> endRequested{false};
std::atomic<std::int64_t> endRequestedAtNs{kNoEndYet};

// Async-signal-safe, as all that a handler calls.
std::int64_t MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

// The signal's own default: the program ends as any other would (a shell then gives the
// terminal its settings back), its outputs not completed.
[[noreturn]] void EndAtOnce(int signal) {
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    sigaction(signal, &defaults, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    _exit(128 + signal);  // not reached: the default of each ending signal ends the program
}

extern "C" void OnRunSignal(int signal) {
    pc::Machine* machine = running.load();
    if (signal == SIGINT && interrupts.fetch_add(1) == 0) {
        if (machine) machine->RequestBreak();
        return;
    }
    // The end asked for again, and the program still here (waiting on something that does
    // not answer): nothing it could still complete is worth more than ending.
    const std::int64_t now = MonotonicNs();
    std::int64_t first = kNoEndYet;
    if (!endRequestedAtNs.compare_exchange_strong(first, now) &&
        now - first >= kFurtherSignalAfterNs)
        EndAtOnce(signal);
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
