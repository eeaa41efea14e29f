// The OPL2 sound chip's output as a sound card's line out gives it: rendered by an
// emulator from the register writes the machine saw, each applied at the sample that its
// machine time falls on, then AC-coupled. The window, the page, the recordings and the WAV
// renderer (tools/render_music) all hear it through this class.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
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
    double keep_ = 0;  // RC / (RC + dt)
    double lastIn_[2] = {0, 0};
    double lastOut_[2] = {0, 0};
};

// A renderer's whole state at a sample pair, as it rendered the pairs before it with every
// write that falls before that pair: the emulator's, the output stage's and the count. Put
// back into a renderer (ChipRenderer::Restore), the sound from that pair on is the same,
// sample for sample, as the renderer's that kept it, given the same writes from then on.
struct ChipState {
    std::int64_t pairs = 0;
    std::vector<std::uint8_t> chip;
    AcCoupling coupling{kOplNativeRate};
};

// The states a run's renderers keep along the way, every so many sample pairs, for a
// player's seek: the state at or before a moment, and the run's own writes from there,
// give the sound at the moment exactly, without rendering the run before it. Shared by the
// threads that keep and seek.
class ChipStates {
  public:
    // A quarter of a second at the chip's rate: a seek renders at most that much sound.
    static constexpr std::int64_t kDefaultSpacingPairs = kOplNativeRate / 4;
    explicit ChipStates(std::int64_t spacingPairs = kDefaultSpacingPairs)
        : spacingPairs_(spacingPairs) {}

    std::int64_t spacingPairs() const { return spacingPairs_; }
    void Keep(ChipState state);
    // The latest state at or before pair, if any is kept.
    std::optional<ChipState> AtOrBefore(std::int64_t pair) const;
    // The pairs of every state kept, in order.
    std::vector<std::int64_t> Pairs() const;
    // Forgets the states of pairs that start after machine time t: what comes after an
    // input that changed may sound otherwise.
    void ForgetAfter(pc::Nanos t, int sampleRate);
    std::size_t size() const;
    // The states kept from pair on as plain bytes, appended: for the renderer of another
    // worker of the same build (the page renders a run's states in one and seeks in
    // another). KeepBytes keeps such bytes' states; false where they are not whole states.
    void AppendBytes(std::int64_t fromPair, std::vector<std::uint8_t>& bytes) const;
    bool KeepBytes(std::span<const std::uint8_t> bytes);

  private:
    std::int64_t spacingPairs_;
    mutable std::mutex mutex_;
    std::map<std::int64_t, ChipState> states_;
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

    // Hands states to keep every states->spacingPairs() pairs as it renders, and at once
    // the state at the first pair when nothing is rendered yet (null: none).
    void KeepStates(ChipStates* states);
    // The renderer as it stood when state was kept; the queue is emptied, and the writes
    // that state holds already (those before its pair) are ignored when they come again,
    // as a run from power-on to a moment brings them. False where state is not this
    // emulator's.
    bool Restore(const ChipState& state);
    // A player's seek: the latest of states at or before moment restored (false where
    // there is none of this emulator's); the run from power-on brings the writes, and
    // SkipUntil(moment) renders the sound before the moment unheard.
    bool SeekTo(pc::Nanos moment, const ChipStates& states);
    void SkipUntil(pc::Nanos until);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sound
