// The chip's states of a run, rendered ahead on a thread of low priority.
#include "sound/chip_indexer.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace sound {
namespace {

// How much sound is rendered between two looks at the stop.
constexpr pc::Nanos kStretch = 100'000'000;
// Below the window's own threads: the states are for later.
constexpr int kNiceness = 10;

}  // namespace

ChipIndexer::ChipIndexer(std::vector<TimedChipWrite> writes, ChipStates& states) : states_(states) {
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
    }
}

}  // namespace sound
