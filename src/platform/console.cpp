// Writes the console to standard output's descriptor and notes the first failed write.
#include "platform/console.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/run_signals.h"

namespace platform {
namespace {

constexpr std::string_view kClearAndHome = "\x1b[2J\x1b[H";

int lostWith = 0;  // the errno of the first failed write, 0 while the console works
bool closedAtStart = false;

void Lose(int error) {
    if (lostWith != 0) return;
    lostWith = error;
    std::fprintf(stderr, "tovel: the console went away (standard output: %s); its text is lost\n",
                 std::strerror(error));
}

}  // namespace

void GuardStandardDescriptors() {
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number is this one.
        if (::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY) != fd) continue;
        if (fd == STDOUT_FILENO) closedAtStart = true;
    }
}

void ConsoleOut(std::string_view text) {
    if (closedAtStart) Lose(EBADF);
    if (lostWith != 0) return;
    while (!text.empty()) {
        const ssize_t written = ::write(STDOUT_FILENO, text.data(), text.size());
        if (written >= 0) {
            text.remove_prefix(static_cast<std::size_t>(written));
        } else if (errno == EINTR) {
            if (RunEndRequested()) return;  // a reader that takes nothing must not hold the end
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd ready{STDOUT_FILENO, POLLOUT, 0};
            ::poll(&ready, 1, -1);  // a descriptor left non-blocking by someone else
        } else {
            Lose(errno);
            return;
        }
    }
}

bool ConsoleLost() {
    return lostWith != 0;
}

ConsoleOutput::ConsoleOutput() : ConsoleOutput(ConsoleOut, ::isatty(STDOUT_FILENO) != 0) {}

ConsoleOutput::ConsoleOutput(Sink sink, bool terminal)
    : sink_(std::move(sink)), terminal_(terminal) {}

void ConsoleOutput::Write(std::string_view text) {
    if (text.empty()) return;
    sink_(text);
    atLineStart_ = text.back() == '\n';
}

void ConsoleOutput::Clear() {
    if (terminal_) {
        sink_(kClearAndHome);
    } else if (!atLineStart_) {
        sink_("\n");
    }
    atLineStart_ = true;
}

}  // namespace platform
