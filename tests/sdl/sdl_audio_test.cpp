// The window's sound: what the device's callback is handed while the sound is held, and
// while the sound rendered ahead plays.
#include "hosts/sdl/sdl_audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "sound/chip_indexer.h"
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

// A note keyed on, changed and keyed again along two seconds.
std::vector<sound::TimedChipWrite> Tune() {
    std::vector<sound::TimedChipWrite> writes = {{1'000'000, 0x20, 0x01},
                                                 {1'000'000, 0x40, 0x10},
                                                 {1'000'000, 0x60, 0xF0},
                                                 {1'000'000, 0x80, 0x77},
                                                 {1'000'000, 0xA0, 0x98}};
    for (int step = 0; step < 20; ++step) {
        const pc::Nanos at = 2'000'000 + step * 100'000'000;
        writes.push_back({at, 0xA0, static_cast<std::uint8_t>(0x40 + step * 7)});
        writes.push_back(
            {at + 30'000'000, 0xB0, static_cast<std::uint8_t>(0x31 - (step % 2) * 0x20)});
    }
    return writes;
}

// The stream takes the sound rendered ahead where that holds, and its own renderer
// elsewhere: what is heard must be the run's sound either way, pair for pair.
TEST(SdlAudio, TheSoundRenderedAheadPlaysAsTheRunsOwn) {
    struct Case {
        const char* fault;
        std::optional<pc::Nanos> entered;  // input the run ahead did not have, from then on
    };
    const Case cases[] = {
        {"the sound rendered ahead, or the stream past its end, is not the run's", std::nullopt},
        {"the renderer takes the stream over without the writes since it stopped",
         pc::FromSeconds(1.3)},
    };
    ASSERT_EQ(SDL_setenv("SDL_AUDIODRIVER", "dummy", 1), 0);
    const std::vector<sound::TimedChipWrite> tune = Tune();
    // Past the last write and the sound rendered ahead after it.
    const std::int64_t totalPairs = pc::CountAt(pc::FromSeconds(2.6), sound::kOplNativeRate);
    for (const Case& c : cases) {
        std::string error;
        std::unique_ptr<AudioOutput> audio;
        sound::ChipRenderer alone;
        try {
            audio = AudioOutput::Open(error);
        } catch (const sound::ChipUnavailable& missing) {
            GTEST_SKIP() << missing.what();
        }
        ASSERT_TRUE(audio) << error;
        sound::ChipIndexer* ahead = nullptr;
        audio->RenderAhead([&](sound::ChipStates& states) {
            auto indexer = std::make_unique<sound::ChipIndexer>(tune, states);
            ahead = indexer.get();
            return indexer;
        });
        ahead->Finish();
        for (const sound::TimedChipWrite& w : tune) {
            audio->OnChipWrite(w.time, w.reg, w.value);
            alone.OnChipWrite(w.time, w.reg, w.value);
        }
        if (c.entered) audio->AheadHoldsUntil(*c.entered);
        std::vector<std::int16_t> heard;
        std::vector<std::int16_t> out(kCallbackPairs * sound::kSamplesPerPair);
        for (std::int64_t pairs = 0; pairs < totalPairs; pairs += kCallbackPairs) {
            audio->Fill(out.data(), kCallbackPairs);
            heard.insert(heard.end(), out.begin(), out.end());
        }
        std::vector<std::int16_t> expected;
        alone.RenderUntil(
            pc::CountStart(static_cast<std::int64_t>(heard.size()) / sound::kSamplesPerPair,
                           sound::kOplNativeRate),
            expected);
        EXPECT_EQ(heard, expected) << c.fault;
    }
}

}  // namespace
}  // namespace hosts
