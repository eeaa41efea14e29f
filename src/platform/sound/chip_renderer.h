// The OPL2 sound chip's output, rendered by an emulator from the register writes the
// machine saw, each applied at the sample that its machine time falls on.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/machine.h"

namespace pc {

// The chip's own sample rate (14.31818 MHz / 288).
inline constexpr int kOplNativeRate = 49'716;

class ChipRenderer : public MachineObserver {
  public:
    explicit ChipRenderer(int sampleRate = kOplNativeRate);
    ~ChipRenderer() override;

    // Queued until the samples up to its time are rendered.
    void OnChipWrite(Nanos time, std::uint8_t reg, std::uint8_t value) override;

    // Appends interleaved stereo frames (left, right) covering machine time up to until.
    void RenderUntil(Nanos until, std::vector<std::int16_t>& out);

    std::int64_t framesRendered() const;
    int sampleRate() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace pc
