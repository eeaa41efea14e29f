// A recording's threads are started through StartThread: a thread that cannot be started
// (no memory for its stack, the limit of threads reached) is memory running out, which ends
// the program as that does, rather than an exception nobody expects.
#pragma once

#include <new>
#include <system_error>
#include <thread>
#include <utility>

namespace recording {

template <typename Function>
std::thread StartThread(Function&& function) {
    try {
        return std::thread(std::forward<Function>(function));
    } catch (const std::system_error&) {
        throw std::bad_alloc();
    }
}

}  // namespace recording
