// The 24-line message carried in the program image and never shown.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tovel {

inline constexpr std::size_t kHiddenMessageLines = 24;
inline constexpr std::size_t kHiddenMessageSlotBytes = 256;

// One line: a length byte, the characters, zero bytes up to the end of the slot.
using HiddenMessageSlot = std::array<std::uint8_t, kHiddenMessageSlotBytes>;

// The slots one after the other in the initialised data, line 1 first. The program reads
// them only in HiddenMessageStartup.
extern std::array<HiddenMessageSlot, kHiddenMessageLines> HiddenMessage;

// Start-up step of the message's unit: reads every line once and discards it.
void HiddenMessageStartup();

}  // namespace tovel
