// The audio device's callback renders the chip; its sample count is the window host's clock.
#include "hosts/sdl/sdl_audio.h"

#include <algorithm>
#include <chrono>
#include <string_view>

namespace hosts {
namespace {

// 512 sample pairs at the chip's rate: 10.3 ms per callback, so the device holds about 20 ms.
constexpr Uint16 kCallbackPairs = 512;
// How far the machine runs ahead of the rendered sound: writes must be in before their
// samples are rendered, and the machine's thread wakes up to a millisecond late.
constexpr pc::Nanos kRenderLead = 3'000'000;

// The fades of a pause, a seek and the play that follows: 5 ms, short enough not to be
// heard as one, long enough that the cut is no click.
constexpr int kRampPairs = sound::kOplNativeRate / 200;
// How long a seek waits for the fade out it follows: two callbacks and then some.
constexpr std::chrono::milliseconds kFadeWait{50};

pc::Nanos CountsToNanos(Uint64 counts) {
    return pc::CountTimeRoundedDown(static_cast<std::int64_t>(counts),
                                    static_cast<std::int64_t>(SDL_GetPerformanceFrequency()));
}

pc::Nanos PairsToNanos(std::int64_t pairs) {
    return pc::CountTimeRoundedDown(pairs, sound::kOplNativeRate);
}

// The first machine time whose sample is pair n.
pc::Nanos PairStart(std::int64_t pairs) {
    return pc::CountStart(pairs, sound::kOplNativeRate);
}

}  // namespace

void PerformanceClock::Start(pc::Nanos machineTime) {
    startCount_ = SDL_GetPerformanceCounter();
    startTime_ = machineTime;
}

pc::Nanos PerformanceClock::Now() const {
    return startTime_ + CountsToNanos(SDL_GetPerformanceCounter() - startCount_);
}

std::unique_ptr<AudioOutput> AudioOutput::Open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<AudioOutput> audio(new AudioOutput);
    audio->renderer_ = std::make_unique<sound::ChipRenderer>(sound::kOplNativeRate);
    audio->renderer_->KeepStates(&audio->states_);
    audio->gainPairs_ = kRampPairs;
    SDL_AudioSpec want{};
    want.freq = sound::kOplNativeRate;  // SDL resamples to the device's own rate
    want.format = AUDIO_S16SYS;
    want.channels = sound::kSamplesPerPair;
    want.samples = kCallbackPairs;
    want.callback = &AudioOutput::Callback;
    want.userdata = audio.get();
    SDL_AudioSpec have{};
    audio->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (audio->device_ == 0) {
        error = SDL_GetError();
        return nullptr;
    }
    const std::string_view driver = SDL_GetCurrentAudioDriver();
    audio->drivesClock_ = driver != "disk" && driver != "dummy";
    audio->bufferTime_ = PairsToNanos(have.samples);
    return audio;
}

AudioOutput::~AudioOutput() {
    // The callback, which plays what the indexer keeps, ends first.
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    indexer_.reset();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioOutput::OnChipWrite(pc::Nanos time, std::uint8_t reg, std::uint8_t value) {
    std::lock_guard lock(chipMutex_);
    renderer_->OnChipWrite(time, reg, value);
    writes_.push_back({time, reg, value});
}

void AudioOutput::Start() {
    {
        std::lock_guard chipLock(chipMutex_);
        started_ = true;
    }
    {
        std::lock_guard lock(clockMutex_);
        handedAt_ = SDL_GetPerformanceCounter();
    }
    SDL_PauseAudioDevice(device_, 0);
}

pc::Nanos AudioOutput::Now() {
    std::lock_guard lock(clockMutex_);
    // Between callbacks the stream moves on at the performance counter's pace, but never
    // further than one callback's worth: the next callback sets the position anew.
    const pc::Nanos sinceCallback =
        std::min(CountsToNanos(SDL_GetPerformanceCounter() - handedAt_), bufferTime_);
    lastNow_ = std::max(lastNow_, PairsToNanos(pairsHanded_) + sinceCallback + kRenderLead);
    return lastNow_;
}

void AudioOutput::Callback(void* self, Uint8* stream, int length) {
    static_cast<AudioOutput*>(self)->Fill(
        reinterpret_cast<std::int16_t*>(stream),
        length / static_cast<int>(sizeof(std::int16_t) * sound::kSamplesPerPair));
}

void AudioOutput::Hold(pc::Nanos at) {
    std::lock_guard lock(chipMutex_);
    held_ = true;
    holdPair_ = pc::CountAt(at, sound::kOplNativeRate);
}

void AudioOutput::Seek(pc::Nanos moment) {
    std::unique_lock lock(chipMutex_);
    if (started_) faded_.wait_for(lock, kFadeWait, [this] { return gainPairs_ == 0; });
    gainPairs_ = 0;
    const std::optional<sound::ChipState> state =
        StateAtOrBefore(pc::CountAt(moment, sound::kOplNativeRate));
    if (!state) {
        CatchUp();
        return;
    }
    renderer_->Restore(*state);
    position_ = renderer_->pairsRendered();
    writes_.clear();  // the seek's run brings them again
}

std::int64_t AudioOutput::AheadHoldsBefore() const {
    return pc::CountAt(aheadHoldsUntil_, sound::kOplNativeRate);
}

std::optional<sound::ChipState> AudioOutput::StateAtOrBefore(std::int64_t pair) const {
    std::optional<sound::ChipState> state = states_.AtOrBefore(pair);
    if (indexer_) {
        std::optional<sound::ChipState> ahead =
            ahead_.AtOrBefore(std::min(pair, AheadHoldsBefore()));
        if (ahead && (!state || ahead->pairs > state->pairs)) state = std::move(ahead);
    }
    return state;
}

void AudioOutput::CatchUp() {
    const std::int64_t behind = renderer_->pairsRendered();
    if (behind >= position_) return;
    std::optional<sound::ChipState> state = StateAtOrBefore(position_);
    if (state && state->pairs > behind) {
        renderer_->Restore(*state);
        // Those before the state's pair are in it already and are ignored.
        for (const sound::TimedChipWrite& write : writes_)
            renderer_->OnChipWrite(write.time, write.reg, write.value);
    }
    renderer_->SkipUntil(PairStart(position_));
}

std::int64_t AudioOutput::Produce(std::int64_t count, std::int16_t* out) {
    std::int64_t done = 0;
    if (indexer_) {
        const std::int64_t ahead = std::min(indexer_->pairsKept(), AheadHoldsBefore()) - position_;
        done = std::clamp<std::int64_t>(ahead, 0, count);
        indexer_->CopyPairs(position_, done, out);
        position_ += done;
    }
    if (done < count) {
        CatchUp();
        samples_.clear();  // keeps its capacity: no allocation here after the first call
        renderer_->RenderUntil(PairStart(position_ + count - done), samples_);
        const std::size_t taken = std::min(
            static_cast<std::size_t>(count - done) * sound::kSamplesPerPair, samples_.size());
        // Nothing rendered yet (held from the start, as a run that starts at a moment is
        // until it gets there) leaves samples_ without storage: no memcpy from its null.
        std::copy_n(samples_.data(), taken, out + done * sound::kSamplesPerPair);
        done += static_cast<std::int64_t>(taken) / sound::kSamplesPerPair;
        position_ = renderer_->pairsRendered();
    }
    // Writes the renderer has taken are needed no more.
    const std::int64_t rendered = renderer_->pairsRendered();
    while (!writes_.empty() && pc::CountAt(writes_.front().time, sound::kOplNativeRate) < rendered)
        writes_.pop_front();
    return done;
}

void AudioOutput::RenderAhead(
    const std::function<std::unique_ptr<sound::ChipIndexer>(sound::ChipStates&)>& render) {
    auto indexer = render(ahead_);
    std::lock_guard lock(chipMutex_);
    indexer_ = std::move(indexer);
}

void AudioOutput::AheadHoldsUntil(pc::Nanos t) {
    std::lock_guard lock(chipMutex_);
    aheadHoldsUntil_ = std::min(aheadHoldsUntil_, t);
}

void AudioOutput::Skip(pc::Nanos to) {
    std::lock_guard lock(chipMutex_);
    CatchUp();
    if (position_ < pc::CountAt(to, sound::kOplNativeRate)) renderer_->SkipUntil(to);
    position_ = renderer_->pairsRendered();
    holdPair_ = position_;
}

void AudioOutput::Play() {
    std::int64_t pairs = 0;
    {
        std::lock_guard lock(chipMutex_);
        held_ = false;
        pairs = position_;
    }
    std::lock_guard lock(clockMutex_);
    pairsHanded_ = pairs;
    handedAt_ = SDL_GetPerformanceCounter();
    lastNow_ = 0;  // a seek may go back
}

void AudioOutput::Fill(std::int16_t* out, int pairs) {
    const std::size_t wanted = static_cast<std::size_t>(pairs) * sound::kSamplesPerPair;
    bool held = false;
    {
        std::lock_guard lock(chipMutex_);
        held = held_;
        std::int64_t render = pairs;
        // Held, only the fade out of what the machine has reached is rendered.
        if (held_)
            render = std::clamp<std::int64_t>(
                std::min<std::int64_t>(holdPair_ - position_, gainPairs_), 0, pairs);
        const std::size_t taken =
            static_cast<std::size_t>(Produce(render, out)) * sound::kSamplesPerPair;
        std::fill(out + taken, out + wanted, std::int16_t{0});
        // The fade: down while held, up after, by one step a pair.
        for (std::size_t pair = 0; pair * sound::kSamplesPerPair < taken; ++pair) {
            gainPairs_ = std::clamp(gainPairs_ + (held_ ? -1 : 1), 0, kRampPairs);
            for (int c = 0; c < sound::kSamplesPerPair; ++c) {
                std::int16_t& sample = out[pair * sound::kSamplesPerPair + c];
                sample = static_cast<std::int16_t>(sample * gainPairs_ / kRampPairs);
            }
        }
        if (held_) gainPairs_ = 0;  // whatever was left of the fade is cut here
    }
    if (held) {
        faded_.notify_all();
        return;  // the stream stands still while machine time does
    }
    std::lock_guard lock(clockMutex_);
    pairsHanded_ += pairs;
    handedAt_ = SDL_GetPerformanceCounter();
}

}  // namespace hosts
