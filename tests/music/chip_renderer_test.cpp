// The chip renderer applies every queued write at the sample its machine time falls on,
// however the rendering is cut into pieces.
#include "sound/chip_renderer.h"

#include <adplug/nemuopl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "harness/test_machine.h"
#include "intro/intro.h"

namespace sound {
namespace {

struct TimedWrite {
    pc::Nanos time;
    std::uint8_t reg;
    std::uint8_t value;
};

// A loud sine on channel 0: set up at setupAt, keyed on at keyOnAt, keyed off at keyOffAt.
std::vector<TimedWrite> Tone(pc::Nanos setupAt, pc::Nanos keyOnAt, pc::Nanos keyOffAt) {
    std::vector<TimedWrite> writes;
    for (auto [reg, value] : std::vector<std::pair<int, int>>{{0x20, 0x01},
                                                              {0x23, 0x01},
                                                              {0x40, 0x3F},
                                                              {0x43, 0x00},
                                                              {0x60, 0xF0},
                                                              {0x63, 0xF0},
                                                              {0x80, 0x00},
                                                              {0x83, 0x00},
                                                              {0xC0, 0x01},
                                                              {0xA0, 0x6B}})
        writes.push_back({setupAt, std::uint8_t(reg), std::uint8_t(value)});
    writes.push_back({keyOnAt, 0xB0, 0x31});
    writes.push_back({keyOffAt, 0xB0, 0x11});
    return writes;
}

// The emulator driven by hand: each write after exactly the frames before its own, the
// whole through the output stage in one piece.
std::vector<std::int16_t> Reference(int rate, const std::vector<TimedWrite>& writes,
                                    std::int64_t frames) {
    CNemuopl chip(rate);
    chip.init();
    std::vector<std::int16_t> out(static_cast<std::size_t>(frames) * 2);
    std::int64_t done = 0;
    for (const TimedWrite& w : writes) {
        const auto at =
            static_cast<std::int64_t>(static_cast<__int128>(w.time) * rate / pc::kNanosPerSecond);
        if (at > done) chip.update(out.data() + done * 2, static_cast<int>(at - done));
        done = std::max(done, at);
        chip.write(w.reg, w.value);
    }
    if (frames > done) chip.update(out.data() + done * 2, static_cast<int>(frames - done));
    AcCoupling(rate).Apply(out.data(), static_cast<int>(frames));  // the card's output stage
    return out;
}

bool Silent(const std::vector<std::int16_t>& samples) {
    for (std::int16_t s : samples)
        if (s != 0) return false;
    return true;
}

TEST(ChipRenderer, WritesLandOnTheSampleTheirTimeFallsOnHoweverTheRenderIsCut) {
    const pc::Nanos frame = pc::kNanosPerSecond / kOplNativeRate;  // 20,114 ns, rounded down
    struct Case {
        const char* fault;
        int rate;
        pc::Nanos keyOnAt;
        std::vector<pc::Nanos> renderTo;  // successive RenderUntil calls
    };
    const pc::Nanos end = 200'000'000;
    std::vector<pc::Nanos> everyMillisecond;
    for (pc::Nanos t = 1'000'000; t <= end; t += 1'000'000) everyMillisecond.push_back(t);
    const std::vector<Case> cases = {
        {"one render of the whole stretch", kOplNativeRate, 50'000'000, {end}},
        {"a render per millisecond", kOplNativeRate, 50'000'000, everyMillisecond},
        {"renders ending right at the write and just before it",
         kOplNativeRate,
         50'000'000,
         {50'000'000 - 1, 50'000'000, end}},
        {"a write just before a frame boundary stays in the frame before",
         kOplNativeRate,
         1000 * frame + frame - 1,
         {end}},
        {"a write at time 0", kOplNativeRate, 0, {end}},
        {"a render that ends before the queued write leaves it queued",
         kOplNativeRate,
         150'000'000,
         {100'000'000, end}},
        {"the device's rate", 44'100, 50'000'000, everyMillisecond},
    };
    for (const Case& c : cases) {
        const std::vector<TimedWrite> writes = Tone(0, c.keyOnAt, 180'000'000);
        ChipRenderer renderer(c.rate);
        for (const TimedWrite& w : writes) renderer.OnChipWrite(w.time, w.reg, w.value);
        std::vector<std::int16_t> out;
        for (pc::Nanos t : c.renderTo) renderer.RenderUntil(t, out);
        const std::int64_t frames = static_cast<std::int64_t>(end) * c.rate / pc::kNanosPerSecond;
        EXPECT_EQ(renderer.pairsRendered(), frames) << c.fault;
        ASSERT_EQ(out.size(), static_cast<std::size_t>(frames) * 2) << c.fault << ": stereo frames";
        EXPECT_FALSE(Silent(out)) << c.fault;
        EXPECT_EQ(out, Reference(c.rate, writes, frames)) << c.fault;
    }
}

// A seek puts a kept state back and takes the run's writes again from power-on: the sound
// from the state's pair on must be the renderer's that kept it, sample for sample.
TEST(ChipRenderer, AStatePutBackSoundsAsTheRendererThatKeptIt) {
    constexpr std::int64_t kSpacing = 1000;
    const pc::Nanos end = 200'000'000;
    const std::vector<TimedWrite> writes = Tone(10'000'000, 50'000'000, 120'000'000);
    ChipStates states(kSpacing);
    ChipRenderer kept;
    kept.KeepStates(&states);
    for (const TimedWrite& w : writes) kept.OnChipWrite(w.time, w.reg, w.value);
    std::vector<std::int16_t> whole;
    for (pc::Nanos t = 1'000'000; t <= end; t += 1'000'000) kept.RenderUntil(t, whole);
    ASSERT_EQ(whole, Reference(kOplNativeRate, writes, kept.pairsRendered()));
    ASSERT_GT(states.size(), 9u) << "a state at the first pair and at every spacing";

    struct Case {
        const char* fault;
        pc::Nanos moment;
        bool intoTheSameRenderer;     // else into a renderer of its own, whose chip lies elsewhere
        bool carriedAsBytes = false;  // as the page hands states from one worker to another
    };
    const std::vector<Case> cases = {
        {"a state before the tone's set-up", 5'000'000, false},
        {"a state between the set-up and the key-on", 30'000'000, false},
        {"a state while the tone sounds, its phase and envelope under way", 80'000'000, false},
        {"a state after the key-off, the release under way", 125'000'000, false},
        {"a state put back into the renderer that rendered on past it", 80'000'000, true},
        {"the first pair's state", 0, false},
        {"a state carried as bytes loses its emulator's or output stage's state", 80'000'000, false,
         true},
        {"a state carried as bytes after the key-off", 125'000'000, false, true},
    };
    std::vector<std::uint8_t> bytes;
    states.AppendBytes(0, bytes);
    ChipStates carried(kSpacing);
    ASSERT_TRUE(carried.KeepBytes(bytes));
    ASSERT_EQ(carried.Pairs(), states.Pairs()) << "states carried as bytes lost or gained";
    for (const Case& c : cases) {
        ChipRenderer own;
        ChipRenderer& renderer = c.intoTheSameRenderer ? kept : own;
        ASSERT_TRUE(renderer.SeekTo(c.moment, c.carriedAsBytes ? carried : states)) << c.fault;
        const std::int64_t from = renderer.pairsRendered();
        EXPECT_LE(pc::CountAt(c.moment, kOplNativeRate) - from, kSpacing) << c.fault;
        // The run again from power-on: the writes the state holds come again too.
        for (const TimedWrite& w : writes) renderer.OnChipWrite(w.time, w.reg, w.value);
        std::vector<std::int16_t> after;
        renderer.SkipUntil(c.moment);
        renderer.RenderUntil(end, after);
        const std::size_t at = static_cast<std::size_t>(pc::CountAt(c.moment, kOplNativeRate)) * 2;
        ASSERT_EQ(after.size(), whole.size() - at) << c.fault;
        EXPECT_TRUE(std::equal(after.begin(), after.end(), whole.begin() + at)) << c.fault;
    }
    ChipRenderer renderer;
    EXPECT_FALSE(renderer.Restore(ChipState{})) << "a state of no emulator taken for one";
    EXPECT_FALSE(renderer.SeekTo(0, ChipStates(kSpacing))) << "a seek with no state kept";
    bytes.pop_back();
    EXPECT_FALSE(ChipStates(kSpacing).KeepBytes(bytes)) << "a state cut short taken whole";
}

TEST(ChipRenderer, RendersTheRatesFramesPerSecondAndNothingTwice) {
    for (int rate : {kOplNativeRate, 44'100, 48'000}) {
        ChipRenderer renderer(rate);
        EXPECT_EQ(renderer.sampleRate(), rate);
        std::vector<std::int16_t> out;
        renderer.RenderUntil(pc::kNanosPerSecond, out);
        renderer.RenderUntil(pc::kNanosPerSecond, out);
        renderer.RenderUntil(pc::kNanosPerSecond / 2, out);
        EXPECT_EQ(renderer.pairsRendered(), rate);
        EXPECT_EQ(out.size(), static_cast<std::size_t>(rate) * 2);
        EXPECT_TRUE(Silent(out)) << "no write, no sound";
    }
}

// The whole intro's sound as the window's audio callback takes it (pieces of 1,024 frames)
// and as the recordings hold it, from power-on to half a second after the program's end.
// The music stop must not sound (it played 6 ms of the song at full level, peaks of 21,000,
// then left a constant 3,700), and the card's output stage must take the chip's DC offset
// away (one-second means of up to 1,080, 3 % of full scale). Today: peaks of 68 after the
// fade, means within 43.
TEST(ChipRenderer, TheIntrosSoundEndsQuietAfterTheFadeAndCarriesNoDc) {
    struct Writes : pc::MachineObserver {
        void OnChipWrite(pc::Nanos time, std::uint8_t reg, std::uint8_t value) override {
            all.push_back({time, reg, value});
        }
        std::vector<TimedWrite> all;
    };
    tovel::test::TestMachine tm(pc::MachineConfig{.dataDirectory = tovel::test::DataDirectory()});
    Writes writes;
    ChipRenderer renderer;
    tm.machine.AddObserver(&writes);
    tm.machine.AddObserver(&renderer);
    ASSERT_EQ(tovel::test::RunProgram(tovel::RunIntro).code, 0);
    const pc::Nanos end = tm.machine.now() + pc::kNanosPerSecond / 2;
    pc::Nanos stopAt = -1, fadeEnd = -1;
    for (const TimedWrite& w : writes.all)
        if (w.reg == 0x01 && w.value == 0x40) stopAt = w.time;  // the last reset is the stop
    const auto carrier = [](int reg) {
        const int slot = reg - 0x40;
        return slot >= 0 && slot < 0x16 && slot % 8 >= 3 && slot % 8 <= 5;
    };
    for (const TimedWrite& w : writes.all)
        if (w.time < stopAt && carrier(w.reg) && (w.value & 0x3F) != 0x3F)
            fadeEnd = w.time;  // the last carrier level still heard
    ASSERT_GT(fadeEnd, 0);
    ASSERT_GT(stopAt, fadeEnd + pc::FromSeconds(0.5)) << "the song plays on inaudibly to the stop";

    std::vector<std::int16_t> out;
    while (renderer.pairsRendered() * pc::kNanosPerSecond / kOplNativeRate < end)
        renderer.RenderUntil(
            (renderer.pairsRendered() + 1024) * pc::kNanosPerSecond / kOplNativeRate, out);
    const std::size_t frames = out.size() / 2;
    const auto frameAt = [](pc::Nanos t) {
        return static_cast<std::size_t>(t / 1000 * kOplNativeRate / 1'000'000);
    };
    constexpr double kFullScale = 32768;
    int loudestAfterFade = 0;
    for (std::size_t i = frameAt(fadeEnd) + kOplNativeRate / 10; i < frames; ++i)
        for (int c = 0; c < 2; ++c)
            loudestAfterFade = std::max(loudestAfterFade, std::abs(int{out[2 * i + c]}));
    EXPECT_LE(loudestAfterFade, 0.01 * kFullScale)
        << "a sample after the fade's end, stop and end included, above 1 % of full scale";

    std::vector<double> sum(frames + 1, 0.0);
    for (std::size_t i = 0; i < frames; ++i) sum[i + 1] = sum[i] + out[2 * i];
    double worstMean = 0;
    for (std::size_t i = 0; i + kOplNativeRate <= frames; ++i)
        worstMean =
            std::max(worstMean, std::abs(sum[i + kOplNativeRate] - sum[i]) / kOplNativeRate);
    EXPECT_LE(worstMean, 0.005 * kFullScale) << "a second whose mean is off 0 by 0.5 % or more";
}

}  // namespace
}  // namespace sound
