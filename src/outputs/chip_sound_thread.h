// The chip's sound for a recording, rendered on a thread of its own: the emulator is the
// costliest part of a recording, and so it runs beside the encoding of the pictures.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "sound/chip_renderer.h"

namespace outputs {

class ChipSoundThread {
  public:
    ChipSoundThread();
    ~ChipSoundThread();
    ChipSoundThread(const ChipSoundThread&) = delete;
    ChipSoundThread& operator=(const ChipSoundThread&) = delete;

    // Requests are carried out in the order given.
    void Write(pc::Nanos time, std::uint8_t reg, std::uint8_t value);
    // The sound up to until; with keep false it is rendered and thrown away.
    void RenderUntil(pc::Nanos until, bool keep = true);

    // Appends the sound rendered so far; first waits until the sound up to at least
    // `rendered` is there (0: does not wait). What failed on the thread (memory running
    // out) is thrown here.
    void Take(std::vector<std::int16_t>& out, pc::Nanos rendered = 0);
    // Appends all the sound requested, once it is rendered.
    void TakeAll(std::vector<std::int16_t>& out);

  private:
    struct Request {
        bool render = false;
        bool keep = true;
        pc::Nanos time = 0;
        std::uint8_t reg = 0, value = 0;
    };

    void Run();
    void Render();

    sound::ChipRenderer chip_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Request> pending_;  // the caller's writes since its last request of sound
    std::vector<Request> requests_;
    std::vector<std::int16_t> ready_;
    pc::Nanos renderedUntil_ = 0;
    pc::Nanos requestedUntil_ = 0;
    bool stopping_ = false;
    std::exception_ptr failure_;  // the thread has stopped on it
    std::thread thread_;          // last, so that it starts once everything else is in place
};

}  // namespace outputs
