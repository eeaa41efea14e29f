// A run's chip states kept ahead of the sound that plays, on a thread of its own: the run's
// register writes (from a run of the machine made for it) rendered as fast as the emulator
// goes, a state kept at every spacing, so that a player's seek forward, past what has
// played, finds a state near its moment too. The states hold for that run only: where
// input changes the run, the player takes none of them after it (ChipStates).
#pragma once

#include <atomic>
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

  private:
    void Run(std::vector<TimedChipWrite> writes);

    ChipStates& states_;
    ChipRenderer renderer_;
    std::atomic<bool> stop_{false};
    std::thread thread_;  // joinable until finished
};

}  // namespace sound
