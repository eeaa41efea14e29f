// A recording's threads are started through StartThread: a thread that cannot be started
// (no memory for its stack, the limit of threads reached) ends the program with that reason,
// "cannot start a thread: ...", which main says as it is.
#pragma once

#include <system_error>
#include <thread>
#include <utility>

namespace recording {

inline constexpr char kThreadNotStarted[] = "cannot start a thread";

template <typename Function>
std::thread StartThread(Function&& function) {
    try {
        return std::thread(std::forward<Function>(function));
    } catch (const std::system_error& failed) {
        throw std::system_error(failed.code(), kThreadNotStarted);
    }
}

}  // namespace recording
