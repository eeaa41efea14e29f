// The chip's emulator (libadplug's) fed the queued writes at their samples, then the AC coupling.
#include "sound/chip_renderer.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <iterator>
#include <numbers>
#include <type_traits>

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

    // Renders sample pairs [rendered, pair), handing on a state at each spacing reached.
    void RenderTo(std::int64_t pair, std::vector<std::int16_t>& out) {
        while (rendered < pair) {
            std::int64_t until = std::min<std::int64_t>(pair, rendered + kChunkPairs);
            if (states) {
                const std::int64_t spacing = states->spacingPairs();
                until = std::min(until, (rendered / spacing + 1) * spacing);
            }
            const int count = static_cast<int>(until - rendered);
            const std::size_t at = out.size();
            out.resize(at + static_cast<std::size_t>(count) * kSamplesPerPair);
            chip->Render(out.data() + at, count);
            if (coupled == Coupling::kApplied) coupling.Apply(out.data() + at, count);
            rendered += count;
            if (states && rendered % states->spacingPairs() == 0) states->Keep(State());
        }
    }

    ChipState State() const {
        ChipState state{rendered, {}, coupling};
        chip->SaveState(state.chip);
        return state;
    }

    int rate;
    std::unique_ptr<OplEmulator> chip;
    AcCoupling coupling;
    Coupling coupled;
    std::deque<QueuedWrite> queue;
    std::int64_t rendered = 0;
    ChipStates* states = nullptr;
    std::int64_t acceptFrom = 0;  // writes before this pair are in the state restored
};

ChipRenderer::ChipRenderer(int sampleRate, Coupling coupling)
    : impl_(std::make_unique<Impl>(sampleRate, coupling)) {}

ChipRenderer::~ChipRenderer() = default;

void ChipRenderer::OnChipWrite(pc::Nanos time, std::uint8_t reg, std::uint8_t value) {
    if (impl_->acceptFrom > 0 && pc::CountAt(time, impl_->rate) < impl_->acceptFrom) return;
    impl_->queue.push_back({time, reg, value});
}

void ChipRenderer::KeepStates(ChipStates* states) {
    impl_->states = states;
    if (states && impl_->rendered == 0) states->Keep(impl_->State());
}

bool ChipRenderer::SeekTo(pc::Nanos moment, const ChipStates& states) {
    const std::optional<ChipState> state = states.AtOrBefore(pc::CountAt(moment, impl_->rate));
    return state && Restore(*state);
}

void ChipRenderer::SkipUntil(pc::Nanos until) {
    std::vector<std::int16_t> unheard;
    RenderUntil(until, unheard);
}

bool ChipRenderer::Restore(const ChipState& state) {
    if (!impl_->chip->LoadState(state.chip)) return false;
    impl_->rendered = state.pairs;
    impl_->coupling = state.coupling;
    impl_->queue.clear();
    impl_->acceptFrom = state.pairs;
    return true;
}

void ChipStates::Keep(ChipState state) {
    std::lock_guard lock(mutex_);
    const std::int64_t pairs = state.pairs;
    states_.insert_or_assign(pairs, std::move(state));
}

std::optional<ChipState> ChipStates::AtOrBefore(std::int64_t pair) const {
    std::lock_guard lock(mutex_);
    auto after = states_.upper_bound(pair);
    if (after == states_.begin()) return std::nullopt;
    return std::prev(after)->second;
}

void ChipStates::ForgetAfter(pc::Nanos t, int sampleRate) {
    std::lock_guard lock(mutex_);
    // A state at pair p holds the writes before p's start: those up to t stay the same.
    states_.erase(states_.upper_bound(pc::CountAt(t, sampleRate)), states_.end());
}

std::vector<std::int64_t> ChipStates::Pairs() const {
    std::lock_guard lock(mutex_);
    std::vector<std::int64_t> pairs;
    for (const auto& [pair, state] : states_) pairs.push_back(pair);
    return pairs;
}

namespace {

// A state's bytes: its pair, its output stage as it lies in memory (plain doubles), the
// emulator's state's length and that state.
static_assert(std::is_trivially_copyable_v<AcCoupling>);
using ChipBytes = std::uint32_t;

template <typename Plain>
void AppendPlain(const Plain& value, std::vector<std::uint8_t>& bytes) {
    const auto* from = reinterpret_cast<const std::uint8_t*>(&value);
    bytes.insert(bytes.end(), from, from + sizeof value);
}

template <typename Plain>
bool TakePlain(std::span<const std::uint8_t>& bytes, Plain& value) {
    if (bytes.size() < sizeof value) return false;
    std::memcpy(&value, bytes.data(), sizeof value);
    bytes = bytes.subspan(sizeof value);
    return true;
}

}  // namespace

void ChipStates::AppendBytes(std::int64_t fromPair, std::vector<std::uint8_t>& bytes) const {
    std::lock_guard lock(mutex_);
    for (auto at = states_.lower_bound(fromPair); at != states_.end(); ++at) {
        const ChipState& state = at->second;
        AppendPlain(state.pairs, bytes);
        AppendPlain(state.coupling, bytes);
        AppendPlain(static_cast<ChipBytes>(state.chip.size()), bytes);
        bytes.insert(bytes.end(), state.chip.begin(), state.chip.end());
    }
}

bool ChipStates::KeepBytes(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        ChipState state;
        ChipBytes chipBytes = 0;
        if (!TakePlain(bytes, state.pairs) || !TakePlain(bytes, state.coupling) ||
            !TakePlain(bytes, chipBytes) || bytes.size() < chipBytes)
            return false;
        state.chip.assign(bytes.begin(), bytes.begin() + chipBytes);
        bytes = bytes.subspan(chipBytes);
        Keep(std::move(state));
    }
    return true;
}

std::size_t ChipStates::size() const {
    std::lock_guard lock(mutex_);
    return states_.size();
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
