// The chip's states of a run, rendered ahead on a thread of low priority.
#include "sound/chip_indexer.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>

namespace sound {
namespace {

// How much sound is rendered between two looks at the stop.
constexpr pc::Nanos kStretch = 100'000'000;
// Below the window's own threads: the states are for later.
constexpr int kNiceness = 10;

}  // namespace

ChipIndexer::ChipIndexer(std::vector<TimedChipWrite> writes, ChipStates& states) : states_(states) {
    if (!writes.empty()) {
        // Room for all that is rendered; its pages are taken as they are written.
        capacityPairs_ = pc::CountAt(writes.back().time + 2 * kStretch, renderer_.sampleRate());
        kept_.reset(new std::int16_t[static_cast<std::size_t>(capacityPairs_) * kSamplesPerPair]);
    }
    thread_ = std::thread([this, writes = std::move(writes)]() mutable { Run(std::move(writes)); });
}

ChipIndexer::~ChipIndexer() {
    stop_.store(true);
    Finish();
}

void ChipIndexer::Finish() {
    if (thread_.joinable()) thread_.join();
}

void ChipIndexer::Run(std::vector<TimedChipWrite> writes) {
    // The thread's own niceness (Linux sets it per thread).
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), kNiceness);
    if (writes.empty()) return;
    renderer_.KeepStates(&states_);
    for (const TimedChipWrite& write : writes)
        renderer_.OnChipWrite(write.time, write.reg, write.value);
    const pc::Nanos end = writes.back().time;
    std::vector<std::int16_t> unheard;
    for (pc::Nanos t = kStretch; !stop_.load() && t <= end + kStretch; t += kStretch) {
        unheard.clear();
        renderer_.RenderUntil(t, unheard);
        Keep(unheard);
    }
}

void ChipIndexer::Keep(const std::vector<std::int16_t>& rendered) {
    const std::int64_t kept = pairsKept_.load(std::memory_order_relaxed);
    const std::int64_t count = std::min(
        static_cast<std::int64_t>(rendered.size()) / kSamplesPerPair, capacityPairs_ - kept);
    std::copy_n(rendered.data(), count * kSamplesPerPair, kept_.get() + kept * kSamplesPerPair);
    pairsKept_.store(kept + count, std::memory_order_release);
}

void ChipIndexer::CopyPairs(std::int64_t first, std::int64_t count, std::int16_t* out) const {
    std::copy_n(kept_.get() + first * kSamplesPerPair, count * kSamplesPerPair, out);
}

}  // namespace sound
