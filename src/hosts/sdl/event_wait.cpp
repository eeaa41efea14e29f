// Waiting on the X11 connection with ppoll, or on SDL's own wait where there is none.
#include "hosts/sdl/event_wait.h"

#include <SDL_syswm.h>
#include <poll.h>

#include <atomic>
#include <cerrno>
#include <ctime>

namespace hosts {
namespace {

constexpr pc::Nanos kMillisecond = 1'000'000;

std::atomic<bool> displayLost{false};

#if defined(SDL_VIDEO_DRIVER_X11)
// In place of Xlib's message and exit(1), for any connection: the run's end says so.
int OnConnectionError(Display*) {
    displayLost.store(true);
    return 0;
}

// Returning, for the connection the window is on, marks it dead instead of exiting.
void OnConnectionBroken(Display*, void*) {
    displayLost.store(true);
}
#endif

}  // namespace

bool EventWait::DisplayLost() {
    return displayLost.load();
}

EventWait::EventWait(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        display_ = info.info.x11.display;
        fd_ = ConnectionNumber(info.info.x11.display);
        XSetIOErrorHandler(OnConnectionError);
        XSetIOErrorExitHandler(info.info.x11.display, OnConnectionBroken, nullptr);
    }
#else
    (void)window;
#endif
}

bool EventWait::Wait(pc::Nanos duration) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (display_ && displayLost.load()) return true;
    if (display_) {
        Display* display = static_cast<Display*>(display_);
        // Events already read from the connection would not wake the poll.
        if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) ||
            XEventsQueued(display, QueuedAlready) > 0)
            return true;
        // Requests still in Xlib's buffer go out first; flushing also reads the connection,
        // a system call per wait, so it is left out when every request has been answered.
        if (XNextRequest(display) - 1 != LastKnownRequestProcessed(display)) XFlush(display);
        pollfd connection{fd_, POLLIN, 0};
        const timespec timeout{static_cast<time_t>(duration / pc::kNanosPerSecond),
                               static_cast<long>(duration % pc::kNanosPerSecond)};
        return ::ppoll(&connection, 1, &timeout, nullptr) > 0;
    }
#endif
    const int milliseconds = static_cast<int>((duration + kMillisecond - 1) / kMillisecond);
    return SDL_WaitEventTimeout(nullptr, milliseconds) == 1;
}

}  // namespace hosts
