// The chip's sound for a recording, rendered on a thread of its own: the emulator is the
// costliest part of a recording, and so it runs beside the encoding of the pictures. The
// thread runs the emulator alone; the AC coupling is applied as the sound is taken, on the
// taker's thread, so that the thread that bounds a recording does only what it must.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "sound/chip_renderer.h"

namespace recording {

class ChipSoundThread {
  public:
    ChipSoundThread();
    ~ChipSoundThread();
    ChipSoundThread(const ChipSoundThread&) = delete;
    ChipSoundThread& operator=(const ChipSoundThread&) = delete;

    // Requests are carried out in the order given; all calls from one thread.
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
    // Samples rendered, kept or (rendered only to move the chip on) thrown away.
    struct Rendered {
        std::size_t samples;
        bool keep;
    };
    // Adds samples to the last part where that is kept or thrown away alike.
    static void AddPart(std::vector<Rendered>& parts, std::size_t samples, bool keep);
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
    std::vector<std::int16_t> ready_;  // as the emulator gave them, in parts:
    std::vector<Rendered> readyParts_;
    std::vector<std::int16_t> taken_;  // the taker's, out of ready_
    std::vector<Rendered> takenParts_;
    sound::AcCoupling coupling_;  // the taker's
    pc::Nanos renderedUntil_ = 0;
    pc::Nanos requestedUntil_ = 0;
    bool stopping_ = false;
    std::exception_ptr failure_;  // the thread has stopped on it
    std::thread thread_;          // last, so that it starts once everything else is in place
};

}  // namespace recording
