// The chip renderer on its own thread, fed chip writes and asked for samples up to a time.
#include "recording/chip_sound_thread.h"

#include "recording/start_thread.h"

namespace recording {

void ChipSoundThread::AddPart(std::vector<Rendered>& parts, std::size_t samples, bool keep) {
    if (samples == 0) return;
    if (!parts.empty() && parts.back().keep == keep)
        parts.back().samples += samples;
    else
        parts.push_back({.samples = samples, .keep = keep});
}

ChipSoundThread::ChipSoundThread()
    : chip_(sound::kOplNativeRate, sound::Coupling::kLeftToCaller),
      coupling_(sound::kOplNativeRate),
      thread_(StartThread("tovel-chip", [this] { Run(); })) {}

ChipSoundThread::~ChipSoundThread() {
    {
        std::lock_guard lock(mutex_);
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
        requests_.insert(requests_.end(), pending_.begin(), pending_.end());
        requests_.push_back({.render = true, .keep = keep, .time = until});
        requestedUntil_ = until;
    }
    pending_.clear();
    changed_.notify_all();
}

void ChipSoundThread::Take(std::vector<std::int16_t>& out, pc::Nanos rendered) {
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return failure_ || renderedUntil_ >= rendered; });
        if (failure_) std::rethrow_exception(failure_);
        taken_.swap(ready_);
        takenParts_.swap(readyParts_);
    }
    // Every sample through the coupling in turn, those thrown away too: they move it on.
    std::size_t at = 0;
    for (const Rendered& part : takenParts_) {
        std::int16_t* samples = taken_.data() + at;
        coupling_.Apply(samples, static_cast<int>(part.samples / sound::kSamplesPerPair));
        if (part.keep) out.insert(out.end(), samples, samples + part.samples);
        at += part.samples;
    }
    taken_.clear();
    takenParts_.clear();
}

void ChipSoundThread::TakeAll(std::vector<std::int16_t>& out) {
    pc::Nanos requested;
    {
        std::lock_guard lock(mutex_);
        requested = requestedUntil_;
    }
    Take(out, requested);
}

void ChipSoundThread::Run() {
    try {
        Render();
    } catch (...) {
        std::lock_guard lock(mutex_);
        failure_ = std::current_exception();
    }
    changed_.notify_all();
}

void ChipSoundThread::Render() {
    std::vector<std::int16_t> sound;
    std::vector<Rendered> parts;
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
            const std::size_t before = sound.size();
            chip_.RenderUntil(request.time, sound);
            AddPart(parts, sound.size() - before, request.keep);
            rendered = request.time;
        }
        lock.lock();
        ready_.insert(ready_.end(), sound.begin(), sound.end());
        sound.clear();
        for (const Rendered& part : parts) AddPart(readyParts_, part.samples, part.keep);
        parts.clear();
        if (rendered >= 0) renderedUntil_ = rendered;
        lock.unlock();
        changed_.notify_all();
        lock.lock();
    }
}

}  // namespace recording
