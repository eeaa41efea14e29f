// The OPL2 emulator that ChipRenderer drives: libadplug's Nuked OPL3 core behind its Copl
// interface. The native program loads it as a module of its own, tovel-chip.so, when the
// first renderer is made, so that a run that plays no sound (headless, or recording only
// pictures or the register log) does not load libadplug; the page links it in.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <vector>

namespace sound {

class OplEmulator {
  public:
    virtual ~OplEmulator() = default;
    virtual void Write(int reg, int value) = 0;
    // Fills count interleaved stereo sample pairs.
    virtual void Render(std::int16_t* pairs, int count) = 0;
    // The chip's whole state as plain bytes, and put back (false where state is not one
    // of this emulator's): rendering on from a state put back gives exactly what the
    // emulator it was kept from gives.
    virtual void SaveState(std::vector<std::uint8_t>& state) const = 0;
    virtual bool LoadState(std::span<const std::uint8_t> state) = 0;
};

// The emulator cannot be had (its module is not installed); what() is the reason in one line.
class ChipUnavailable : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The emulator at that sample rate, ready; throws ChipUnavailable.
std::unique_ptr<OplEmulator> OpenOplEmulator(int sampleRate);

// The module's one entry, by this name: the emulator, made.
using CreateOplEmulatorFunction = OplEmulator*(int sampleRate);
inline constexpr const char* kCreateOplEmulatorSymbol = "tovel_create_opl_emulator";

}  // namespace sound
