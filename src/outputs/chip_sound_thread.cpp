// The chip renderer on its own thread, fed chip writes and asked for samples up to a time.
#include "outputs/chip_sound_thread.h"

#include "outputs/start_thread.h"

namespace outputs {

ChipSoundThread::ChipSoundThread()
    : chip_(sound::kOplNativeRate), thread_(StartThread([this] { Run(); })) {}

ChipSoundThread::~ChipSoundThread() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock so that the thread cannot miss it between testing its condition and
        // going to sleep. A batch in progress is finished first; requests still queued are
        // dropped.
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void ChipSoundThread::Write(pc::Nanos time, std::uint8_t reg, std::uint8_t value) {
    // Kept here until sound is asked for: the thread needs them only then, and waking it
    // for every write would cost more than rendering.
    pending_.push_back({.time = time, .reg = reg, .value = value});
}

void ChipSoundThread::RenderUntil(pc::Nanos until, bool keep) {
    {
        std::lock_guard lock(mutex_);
        // The writes go in ahead of the render request, so the chip has received them before it
        // renders up to that time.
        requests_.insert(requests_.end(), pending_.begin(), pending_.end());
        requests_.push_back({.render = true, .keep = keep, .time = until});
        requestedUntil_ = until;
    }
    pending_.clear();
    changed_.notify_all();
}

void ChipSoundThread::Take(std::vector<std::int16_t>& out, pc::Nanos rendered) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return failure_ || renderedUntil_ >= rendered; });
    if (failure_) std::rethrow_exception(failure_);
    out.insert(out.end(), ready_.begin(), ready_.end());
    ready_.clear();
}

void ChipSoundThread::TakeAll(std::vector<std::int16_t>& out) {
    pc::Nanos requested;
    {
        std::lock_guard lock(mutex_);
        // Copied out and the lock released before Take, which locks the same mutex.
        requested = requestedUntil_;
    }
    Take(out, requested);
}

void ChipSoundThread::Run() {
    try {
        Render();
    } catch (...) {
        // Unwinding out of Render has already released its lock, so this one can be taken. An
        // exception leaving the thread's function would end the program.
        std::lock_guard lock(mutex_);
        failure_ = std::current_exception();
    }
    changed_.notify_all();
}

void ChipSoundThread::Render() {
    std::vector<std::int16_t> sound;
    std::vector<std::int16_t> discarded;
    std::vector<Request> batch;
    std::unique_lock lock(mutex_);
    while (true) {
        changed_.wait(lock, [&] { return stopping_ || !requests_.empty(); });
        if (stopping_) return;
        batch.clear();
        batch.swap(requests_);
        lock.unlock();
        pc::Nanos rendered = -1;
        for (const Request& request : batch) {
            if (!request.render) {
                chip_.OnChipWrite(request.time, request.reg, request.value);
                continue;
            }
            discarded.clear();
            chip_.RenderUntil(request.time, request.keep ? sound : discarded);
            rendered = request.time;
        }
        lock.lock();
        ready_.insert(ready_.end(), sound.begin(), sound.end());
        sound.clear();
        if (rendered >= 0) renderedUntil_ = rendered;
        lock.unlock();
        changed_.notify_all();
        lock.lock();
    }
}

}  // namespace outputs
