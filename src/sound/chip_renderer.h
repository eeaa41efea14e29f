// The OPL2 sound chip's output as a sound card's line out gives it: rendered by an
// emulator from the register writes the machine saw, each applied at the sample that its
// machine time falls on, then AC-coupled. The window, the page, the recordings and the WAV
// renderer (tools/render_music) all hear it through this class.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "machine/machine.h"

namespace sound {

// The chip's own sample rate (14.31818 MHz / 288).
inline constexpr int kOplNativeRate = 49'716;
// The chip's stream is interleaved stereo: two samples make a pair.
inline constexpr int kSamplesPerPair = 2;

// A sound card's output stage couples the chip's DAC to the line out through a capacitor:
// a first-order high-pass that takes away the chip's standing DC offset and any constant
// output it is left with. Its corner frequency:
inline constexpr double kAcCouplingHz = 10.0;

// That high-pass on interleaved stereo sample pairs, with the state carried from one call to the
// next.
class AcCoupling {
  public:
    AcCoupling(int sampleRate, double cornerHz = kAcCouplingHz);
    void Apply(std::int16_t* pairs, int count);

  private:
    double keep_;  // RC / (RC + dt)
    double lastIn_[2] = {0, 0};
    double lastOut_[2] = {0, 0};
};

// Who applies the AC coupling to what the renderer gives: the renderer, or the caller (to do
// it on another thread), with an AcCoupling of the same rate over every sample in turn.
enum class Coupling { kApplied, kLeftToCaller };

class ChipRenderer : public pc::MachineObserver {
  public:
    // Throws ChipUnavailable (opl_emulator.h) where the emulator cannot be loaded.
    explicit ChipRenderer(int sampleRate = kOplNativeRate, Coupling coupling = Coupling::kApplied);
    ~ChipRenderer() override;

    // Queued until the samples up to its time are rendered.
    void OnChipWrite(pc::Nanos time, std::uint8_t reg, std::uint8_t value) override;

    // Appends interleaved stereo sample pairs (left, right) covering machine time up to until.
    void RenderUntil(pc::Nanos until, std::vector<std::int16_t>& out);

    std::int64_t pairsRendered() const;
    int sampleRate() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sound
