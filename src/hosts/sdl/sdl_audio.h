// The window host's sound and real clock. The emulated chip is rendered in the audio
// callback from the timestamped register writes; where a device plays the sound, its
// stream of samples is the clock, so the machine's timer ticks are counted in samples and
// the picture never drifts from the sound. Elsewhere the performance counter keeps time.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "machine/machine_time.h"
#include "sound/chip_renderer.h"

namespace hosts {

// Machine time as the host's real clock sees it, from the moment of Start.
class PerformanceClock {
  public:
    void Start(pc::Nanos machineTime);
    pc::Nanos Now() const;

  private:
    Uint64 startCount_ = 0;
    pc::Nanos startTime_ = 0;
};

class AudioOutput {
  public:
    // nullptr, with the reason in error, when no device can be opened.
    static std::unique_ptr<AudioOutput> Open(std::string& error);
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    void OnChipWrite(pc::Nanos time, std::uint8_t reg, std::uint8_t value);
    void Start();
    // False for SDL's file and dummy drivers, which keep no real time of their own.
    bool drivesClock() const { return drivesClock_; }
    // The machine time the sound stream has reached, a little ahead of what has been
    // rendered so that the chip writes are known before their samples are due.
    pc::Nanos Now();

  private:
    AudioOutput() = default;
    static void Callback(void* self, Uint8* stream, int length);
    void Fill(std::int16_t* out, int pairs);

    SDL_AudioDeviceID device_ = 0;
    bool drivesClock_ = true;
    pc::Nanos bufferTime_ = 0;

    std::mutex chipMutex_;  // the renderer and its queue of writes
    std::unique_ptr<sound::ChipRenderer> renderer_;
    std::vector<std::int16_t> samples_;

    std::mutex clockMutex_;  // the last callback's position
    std::int64_t pairsHanded_ = 0;
    Uint64 handedAt_ = 0;
    pc::Nanos lastNow_ = 0;
};

}  // namespace hosts
