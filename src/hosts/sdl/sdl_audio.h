// The window host's sound and real clock. The emulated chip is rendered in the audio
// callback from the timestamped register writes; where a device plays the sound, its
// stream of samples is the clock, so the machine's timer ticks are counted in samples and
// the picture never drifts from the sound. Elsewhere the performance counter keeps time.
#pragma once

#include <SDL.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "machine/machine_time.h"
#include "sound/chip_indexer.h"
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

    // The player's pause and seek. Hold stops the sound where the machine stops, at
    // machine time at: the sound rendered up to there fades out over kRampPairs (or what
    // there is of it) and silence follows, the chip rendering nothing further. Seek, while
    // held, puts back the chip's state kept nearest before moment once the fade is heard.
    // Play fades the sound in from where it stands.
    // The fades are the host's alone: the chip's samples, which the recordings take, are
    // the same as a run's without a pause.
    void Hold(pc::Nanos at);
    void Seek(pc::Nanos moment);
    // Renders the sound up to to unheard, still held (after a seek).
    void Skip(pc::Nanos to);
    void Play();
    // The chip's states kept as the sound is rendered, for the seeks.
    sound::ChipStates& states() { return states_; }
    // The states of a run with writes rendered ahead, on a thread of low priority, for
    // seeks past what has played; they hold up to the first input that run did not have
    // (AheadHoldsUntil).
    void RenderAhead(
        const std::function<std::unique_ptr<sound::ChipIndexer>(sound::ChipStates&)>& render);
    void AheadHoldsUntil(pc::Nanos t);
    // False for SDL's file and dummy drivers, which keep no real time of their own.
    bool drivesClock() const { return drivesClock_; }
    // The machine time the sound stream has reached, a little ahead of what has been
    // rendered so that the chip writes are known before their samples are due.
    pc::Nanos Now();
    // What the device's callback hands on: the next pairs sample pairs into out.
    void Fill(std::int16_t* out, int pairs);

  private:
    AudioOutput() = default;
    static void Callback(void* self, Uint8* stream, int length);
    // The next count pairs of the stream into out: the sound rendered ahead where it holds
    // and is there, else the renderer's; how many (fewer only where nothing is rendered).
    std::int64_t Produce(std::int64_t count, std::int16_t* out);
    // The first pair the sound rendered ahead no longer holds for (input it did not have).
    std::int64_t AheadHoldsBefore() const;
    // The latest state kept at or before pair, of what has played or of the run ahead.
    std::optional<sound::ChipState> StateAtOrBefore(std::int64_t pair) const;
    // Brings the renderer to the stream's place after the sound rendered ahead played: from
    // the latest state before it, with the writes since.
    void CatchUp();

    SDL_AudioDeviceID device_ = 0;
    bool drivesClock_ = true;
    pc::Nanos bufferTime_ = 0;

    std::mutex chipMutex_;  // the renderer and its queue of writes, the hold and the fades
    std::unique_ptr<sound::ChipRenderer> renderer_;
    std::vector<std::int16_t> samples_;
    sound::ChipStates states_;
    sound::ChipStates ahead_;
    pc::Nanos aheadHoldsUntil_ = std::numeric_limits<pc::Nanos>::max();
    std::unique_ptr<sound::ChipIndexer> indexer_;  // gone before the states it fills
    // The stream's place in pairs; the renderer stands there, or behind it while the sound
    // rendered ahead plays.
    std::int64_t position_ = 0;
    // The writes from the renderer's place on, for it to take again after a catch-up.
    std::deque<sound::TimedChipWrite> writes_;
    bool started_ = false;  // the device plays
    bool held_ = false;
    std::int64_t holdPair_ = 0;  // the renderer renders nothing from this pair on while held
    int gainPairs_ = 0;          // the fade's place: 0 silent, kRampPairs full
    std::condition_variable faded_;

    std::mutex clockMutex_;  // the last callback's position
    std::int64_t pairsHanded_ = 0;
    Uint64 handedAt_ = 0;
    pc::Nanos lastNow_ = 0;
};

}  // namespace hosts
