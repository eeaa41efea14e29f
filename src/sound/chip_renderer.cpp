// The chip's emulator (libadplug's) fed the queued writes at their samples, then the AC coupling.
#include "sound/chip_renderer.h"

#include <algorithm>
#include <deque>
#include <numbers>

#include "sound/opl_emulator.h"

namespace sound {
namespace {

// The emulator renders in pieces of at most this many sample pairs.
constexpr int kChunkPairs = 512;

struct QueuedWrite {
    pc::Nanos time;
    std::uint8_t reg;
    std::uint8_t value;
};

// std::lround (halves away from zero) without the library call, for the filter's outputs,
// far inside long's range: the fraction x - trunc(x) is exact there, so is the result.
long RoundHalfAway(double x) {
    const long whole = static_cast<long>(x);
    const double fraction = x - static_cast<double>(whole);
    return whole + (fraction >= 0.5) - (fraction <= -0.5);
}

}  // namespace

AcCoupling::AcCoupling(int sampleRate, double cornerHz) {
    const double rc = 1.0 / (2.0 * std::numbers::pi * cornerHz);
    const double dt = 1.0 / sampleRate;
    keep_ = rc / (rc + dt);
}

void AcCoupling::Apply(std::int16_t* pairs, int count) {
    for (int i = 0; i < count; ++i) {
        for (int c = 0; c < kSamplesPerPair; ++c) {
            std::int16_t& sample = pairs[i * kSamplesPerPair + c];
            const double in = sample;
            const double out = keep_ * (lastOut_[c] + in - lastIn_[c]);
            lastIn_[c] = in;
            lastOut_[c] = out;
            sample = static_cast<std::int16_t>(std::clamp(RoundHalfAway(out), -32768L, 32767L));
        }
    }
}

struct ChipRenderer::Impl {
    Impl(int rate, Coupling coupled)
        : rate(rate), chip(OpenOplEmulator(rate)), coupling(rate), coupled(coupled) {}

    // Renders sample pairs [rendered, pair).
    void RenderTo(std::int64_t pair, std::vector<std::int16_t>& out) {
        while (rendered < pair) {
            const int count =
                static_cast<int>(std::min<std::int64_t>(pair - rendered, kChunkPairs));
            const std::size_t at = out.size();
            out.resize(at + static_cast<std::size_t>(count) * kSamplesPerPair);
            chip->Render(out.data() + at, count);
            if (coupled == Coupling::kApplied) coupling.Apply(out.data() + at, count);
            rendered += count;
        }
    }

    int rate;
    std::unique_ptr<OplEmulator> chip;
    AcCoupling coupling;
    Coupling coupled;
    std::deque<QueuedWrite> queue;
    std::int64_t rendered = 0;
};

ChipRenderer::ChipRenderer(int sampleRate, Coupling coupling)
    : impl_(std::make_unique<Impl>(sampleRate, coupling)) {}

ChipRenderer::~ChipRenderer() = default;

void ChipRenderer::OnChipWrite(pc::Nanos time, std::uint8_t reg, std::uint8_t value) {
    impl_->queue.push_back({time, reg, value});
}

void ChipRenderer::RenderUntil(pc::Nanos until, std::vector<std::int16_t>& out) {
    Impl& m = *impl_;
    const std::int64_t end = pc::CountAt(until, m.rate);
    while (!m.queue.empty() && m.queue.front().time <= until) {
        const QueuedWrite& write = m.queue.front();
        // A write lands at the start of the sample pair its time falls in; one for a pair
        // already rendered takes effect at once.
        m.RenderTo(std::min(pc::CountAt(write.time, m.rate), end), out);
        m.chip->Write(write.reg, write.value);
        m.queue.pop_front();
    }
    m.RenderTo(end, out);
}

std::int64_t ChipRenderer::pairsRendered() const {
    return impl_->rendered;
}

int ChipRenderer::sampleRate() const {
    return impl_->rate;
}

}  // namespace sound
