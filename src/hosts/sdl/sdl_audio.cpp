// The audio device's callback renders the chip; its sample count is the window host's clock.
#include "hosts/sdl/sdl_audio.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace hosts {
namespace {

// 512 sample pairs at the chip's rate: 10.3 ms per callback, so the device holds about 20 ms.
constexpr Uint16 kCallbackPairs = 512;
// How far the machine runs ahead of the rendered sound: writes must be in before their
// samples are rendered, and the machine's thread wakes up to a millisecond late.
constexpr pc::Nanos kRenderLead = 3'000'000;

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
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioOutput::OnChipWrite(pc::Nanos time, std::uint8_t reg, std::uint8_t value) {
    std::lock_guard lock(chipMutex_);
    renderer_->OnChipWrite(time, reg, value);
}

void AudioOutput::Start() {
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

void AudioOutput::Fill(std::int16_t* out, int pairs) {
    const std::size_t wanted = static_cast<std::size_t>(pairs) * sound::kSamplesPerPair;
    {
        std::lock_guard lock(chipMutex_);
        samples_.clear();  // keeps its capacity: no allocation here after the first call
        renderer_->RenderUntil(PairStart(renderer_->pairsRendered() + pairs), samples_);
        const std::size_t taken = std::min(wanted, samples_.size());
        std::memcpy(out, samples_.data(), taken * sizeof(std::int16_t));
        std::fill(out + taken, out + wanted, std::int16_t{0});
    }
    std::lock_guard lock(clockMutex_);
    pairsHanded_ += pairs;
    handedAt_ = SDL_GetPerformanceCounter();
}

}  // namespace hosts
