// A recording's threads are started through StartThread: a thread that cannot be started
// (no memory for its stack, the limit of threads reached) ends the program with that reason,
// "cannot start a thread: ...", which main says as it is. Each is named ("tovel-chip",
// "tovel-video" ...), so that a profile or `top -H` shows which part of the recording a
// thread is; a thread an encoder starts inherits the name of the thread that opened it
// (ThreadNameWhile).
#pragma once

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <array>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

namespace recording {

inline constexpr char kThreadNotStarted[] = "cannot start a thread";
// The system keeps at most 15 characters of a thread's name.
inline constexpr std::size_t kLongestThreadName = 15;

// Names the calling thread (cut to what the system keeps).
inline void NameThisThread(const std::string& name) {
    pthread_setname_np(pthread_self(), name.substr(0, kLongestThreadName).c_str());
}

// The calling thread named so while it lives, its own name given back after: threads
// started meanwhile (an encoder's own) start with that name.
class ThreadNameWhile {
  public:
    explicit ThreadNameWhile(const std::string& name) {
        if (pthread_getname_np(pthread_self(), before_.data(), before_.size()) != 0)
            before_[0] = '\0';
        NameThisThread(name);
    }
    ~ThreadNameWhile() { pthread_setname_np(pthread_self(), before_.data()); }
    ThreadNameWhile(const ThreadNameWhile&) = delete;
    ThreadNameWhile& operator=(const ThreadNameWhile&) = delete;

  private:
    std::array<char, kLongestThreadName + 1> before_{};
};

// The processors the program may run on (its affinity, as `taskset` sets it): what the
// threads of a recording share out, where the bytes do not depend on it.
inline int UsableProcessors() {
    cpu_set_t processors;
    CPU_ZERO(&processors);
    if (sched_getaffinity(0, sizeof processors, &processors) == 0) return CPU_COUNT(&processors);
    return static_cast<int>(std::max(std::thread::hardware_concurrency(), 1u));
}

template <typename Function>
std::thread StartThread(std::string name, Function&& function) {
    try {
        return std::thread(
            [name = std::move(name), function = std::forward<Function>(function)]() mutable {
                NameThisThread(name);
                function();
            });
    } catch (const std::system_error& failed) {
        throw std::system_error(failed.code(), kThreadNotStarted);
    }
}

}  // namespace recording
