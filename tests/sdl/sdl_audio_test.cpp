// The window's sound: what the device's callback is handed while the sound is held.
#include "hosts/sdl/sdl_audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sound/opl_emulator.h"

namespace hosts {
namespace {

constexpr int kCallbackPairs = 512;
constexpr std::int16_t kUnwritten = 0x5A5A;

// A run that starts at a moment holds its sound from the start: the device's first
// callbacks, before the run gets there, come with nothing rendered at all.
TEST(SdlAudio, HeldBeforeAnythingIsRenderedTheDeviceGetsSilence) {
    ASSERT_EQ(SDL_setenv("SDL_AUDIODRIVER", "dummy", 1), 0);
    std::string error;
    std::unique_ptr<AudioOutput> audio;
    try {
        audio = AudioOutput::Open(error);
    } catch (const sound::ChipUnavailable& missing) {
        GTEST_SKIP() << missing.what();
    }
    ASSERT_TRUE(audio) << error;
    const pc::Nanos moment = pc::FromSeconds(30.0);
    audio->Hold(moment);
    audio->Seek(moment);
    std::vector<std::int16_t> out(kCallbackPairs * sound::kSamplesPerPair, kUnwritten);
    audio->Fill(out.data(), kCallbackPairs);
    EXPECT_TRUE(std::ranges::all_of(out, [](std::int16_t sample) { return sample == 0; }))
        << "the device plays what its buffer held";
}

}  // namespace
}  // namespace hosts
