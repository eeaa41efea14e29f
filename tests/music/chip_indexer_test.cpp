// The states rendered ahead on a thread of their own are those a renderer keeps as the same
// writes play: a seek may take either.
#include "sound/chip_indexer.h"

#include <gtest/gtest.h>

#include <vector>

namespace sound {
namespace {

// A note keyed on and off again, its pitch changed: sound that changes along the way.
std::vector<TimedChipWrite> Writes() {
    return {{1'000'000, 0x20, 0x01},   {1'000'000, 0x40, 0x10},  {1'000'000, 0x60, 0xF0},
            {1'000'000, 0x80, 0x77},   {1'000'000, 0xA0, 0x98},  {2'000'000, 0xB0, 0x31},
            {150'000'000, 0xB0, 0x11}, {300'000'000, 0xA0, 0x50}};
}

TEST(ChipIndexer, KeepsTheStatesOfARendererPlayingTheSameWrites) {
    constexpr std::int64_t kSpacing = 2000;
    const std::vector<TimedChipWrite> writes = Writes();
    ChipStates played(kSpacing);
    ChipRenderer renderer;
    renderer.KeepStates(&played);
    for (const TimedChipWrite& w : writes) renderer.OnChipWrite(w.time, w.reg, w.value);
    std::vector<std::int16_t> heard;
    for (pc::Nanos t = 10'000'000; t <= 400'000'000; t += 10'000'000)
        renderer.RenderUntil(t, heard);

    ChipStates ahead(kSpacing);
    ChipIndexer indexer(writes, ahead);
    indexer.Finish();
    const std::vector<std::int64_t> pairs = ahead.Pairs();
    ASSERT_GE(pairs.size(), 1u + pc::CountAt(300'000'000, kOplNativeRate) / kSpacing)
        << "the states up to the last write are not all kept";
    for (const std::int64_t pair : pairs) {
        const std::optional<ChipState> own = played.AtOrBefore(pair);
        if (!own || own->pairs != pair) continue;  // rendered ahead of what played
        const std::optional<ChipState> rendered = ahead.AtOrBefore(pair);
        ASSERT_TRUE(rendered);
        EXPECT_EQ(rendered->chip, own->chip) << "the chip's state at pair " << pair;
        // The output stage's too: put back, both sound alike.
        std::vector<std::int16_t> fromAhead, fromPlayed;
        for (const auto& [state, out] : {std::pair{&*rendered, &fromAhead}, {&*own, &fromPlayed}}) {
            ChipRenderer again;
            ASSERT_TRUE(again.Restore(*state));
            again.RenderUntil(pc::CountStart(pair + kSpacing, kOplNativeRate), *out);
        }
        EXPECT_EQ(fromAhead, fromPlayed) << "the sound from pair " << pair;
    }
}

// The player plays the sound kept rather than rendering it again: it must be the sound.
TEST(ChipIndexer, KeepsTheSoundOfARendererPlayingTheSameWrites) {
    const std::vector<TimedChipWrite> writes = Writes();
    ChipRenderer renderer;
    for (const TimedChipWrite& w : writes) renderer.OnChipWrite(w.time, w.reg, w.value);
    std::vector<std::int16_t> heard;
    for (pc::Nanos t = 10'000'000; t <= 500'000'000; t += 10'000'000)
        renderer.RenderUntil(t, heard);

    ChipStates ahead;
    ChipIndexer indexer(writes, ahead);
    indexer.Finish();
    const std::int64_t kept = indexer.pairsKept();
    ASSERT_GE(kept, pc::CountAt(writes.back().time, kOplNativeRate))
        << "the sound up to the last write is not all kept";
    ASSERT_LE(kept * kSamplesPerPair, static_cast<std::int64_t>(heard.size()));
    // From a pair along the way too, as the player takes it a callback at a time.
    for (const std::int64_t first : {std::int64_t{0}, kept / 3}) {
        std::vector<std::int16_t> copied(
            static_cast<std::size_t>((kept - first) * kSamplesPerPair));
        indexer.CopyPairs(first, kept - first, copied.data());
        const std::vector<std::int16_t> expected(heard.begin() + first * kSamplesPerPair,
                                                 heard.begin() + kept * kSamplesPerPair);
        EXPECT_EQ(copied, expected) << "the sound kept from pair " << first;
    }
}

}  // namespace
}  // namespace sound
