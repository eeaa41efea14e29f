// The music wrapper: one module file held in one heap block, played by our module player
// from the timer tick through the OPL2 ports.
#pragma once

#include <cstdint>
#include <string_view>

namespace tovel {

// Lengths are a 16-bit count: a file of 64 KB or more is not supported.
inline constexpr std::uint32_t kLargestModuleBytes = 0xFFFF;

// Start-up of the wrapper: no module loaded, nothing playing.
void MusicStartup();
// Reads the whole file into one heap block of its length; false when it cannot be opened,
// is 64 KB or longer, is too short to be a module or does not fit the largest free block,
// and then no module counts as loaded. A failed size, read or close is a run-time error.
bool MusicLoad(std::string_view fileName);
// Without a module: nothing. Otherwise stops any playback, resets the chip and hooks the
// player to the timer tick; the first start adds MusicStop to the exit procedures.
void MusicStart();
// The next player tick starts the 63-step fade-out.
void MusicFadeOut();
// When playing: unhooks the player and silences the chip.
void MusicStop();
// When loaded: stops playback and gives the module's block back.
void MusicFree();

}  // namespace tovel
