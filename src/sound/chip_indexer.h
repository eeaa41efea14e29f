// A run's chip states kept ahead of the sound that plays, on a thread of its own: the run's
// register writes (from a run of the machine made for it) rendered as fast as the emulator
// goes, a state kept at every spacing, so that a player's seek forward, past what has
// played, finds a state near its moment too. The states hold for that run only: where
// input changes the run, the player takes none of them after it (ChipStates). The sound it
// renders is kept as well, so that the player plays it rather than rendering the run again.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "machine/machine_time.h"
#include "sound/chip_renderer.h"

namespace sound {

struct TimedChipWrite {
    pc::Nanos time = 0;
    std::uint8_t reg = 0;
    std::uint8_t value = 0;
};

class ChipIndexer {
  public:
    // Starts rendering writes (in time order), keeping the states in states, at a low
    // priority. Throws ChipUnavailable where the emulator cannot be had.
    ChipIndexer(std::vector<TimedChipWrite> writes, ChipStates& states);
    ~ChipIndexer();  // stops it
    // Waits until every write is rendered and its states kept.
    void Finish();
    ChipIndexer(const ChipIndexer&) = delete;
    ChipIndexer& operator=(const ChipIndexer&) = delete;

    // The pairs from the first on whose sound is kept: what a renderer given the same writes
    // renders, pair for pair. Grows as the thread renders; any thread may ask.
    std::int64_t pairsKept() const { return pairsKept_.load(std::memory_order_acquire); }
    // Copies count kept pairs from pair first on into out, interleaved as rendered.
    void CopyPairs(std::int64_t first, std::int64_t count, std::int16_t* out) const;

  private:
    void Run(std::vector<TimedChipWrite> writes);
    void Keep(const std::vector<std::int16_t>& rendered);

    ChipStates& states_;
    ChipRenderer renderer_;
    std::atomic<bool> stop_{false};
    std::int64_t capacityPairs_ = 0;
    std::unique_ptr<std::int16_t[]> kept_;  // the pairs rendered, up to pairsKept_
    std::atomic<std::int64_t> pairsKept_{0};
    std::thread thread_;  // joinable until finished
};

}  // namespace sound
