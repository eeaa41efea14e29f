// The chip renderer applies every queued write at the sample its machine time falls on,
// however the rendering is cut into pieces.
#include "platform/sound/chip_renderer.h"

#include <adplug/nemuopl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pc {
namespace {

struct TimedWrite {
    Nanos time;
    std::uint8_t reg;
    std::uint8_t value;
};

// A loud sine on channel 0: set up at setupAt, keyed on at keyOnAt, keyed off at keyOffAt.
std::vector<TimedWrite> Tone(Nanos setupAt, Nanos keyOnAt, Nanos keyOffAt) {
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

// The emulator driven by hand: each write after exactly the frames before its own.
std::vector<std::int16_t> Reference(int rate, const std::vector<TimedWrite>& writes,
                                    std::int64_t frames) {
    CNemuopl chip(rate);
    chip.init();
    std::vector<std::int16_t> out(static_cast<std::size_t>(frames) * 2);
    std::int64_t done = 0;
    for (const TimedWrite& w : writes) {
        const auto at =
            static_cast<std::int64_t>(static_cast<__int128>(w.time) * rate / kNanosPerSecond);
        if (at > done) chip.update(out.data() + done * 2, static_cast<int>(at - done));
        done = std::max(done, at);
        chip.write(w.reg, w.value);
    }
    if (frames > done) chip.update(out.data() + done * 2, static_cast<int>(frames - done));
    return out;
}

bool Silent(const std::vector<std::int16_t>& samples) {
    for (std::int16_t s : samples)
        if (s != 0) return false;
    return true;
}

TEST(ChipRenderer, WritesLandOnTheSampleTheirTimeFallsOnHoweverTheRenderIsCut) {
    const Nanos frame = kNanosPerSecond / kOplNativeRate;  // 20,114 ns, rounded down
    struct Case {
        std::string fault;
        int rate;
        Nanos keyOnAt;
        std::vector<Nanos> renderTo;  // successive RenderUntil calls
    };
    const Nanos end = 200'000'000;
    std::vector<Nanos> everyMillisecond;
    for (Nanos t = 1'000'000; t <= end; t += 1'000'000) everyMillisecond.push_back(t);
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
        for (Nanos t : c.renderTo) renderer.RenderUntil(t, out);
        const std::int64_t frames = static_cast<std::int64_t>(end) * c.rate / kNanosPerSecond;
        EXPECT_EQ(renderer.framesRendered(), frames) << c.fault;
        ASSERT_EQ(out.size(), static_cast<std::size_t>(frames) * 2) << c.fault << ": stereo frames";
        EXPECT_FALSE(Silent(out)) << c.fault;
        EXPECT_EQ(out, Reference(c.rate, writes, frames)) << c.fault;
    }
}

TEST(ChipRenderer, RendersTheRatesFramesPerSecondAndNothingTwice) {
    for (int rate : {kOplNativeRate, 44'100, 48'000}) {
        ChipRenderer renderer(rate);
        EXPECT_EQ(renderer.sampleRate(), rate);
        std::vector<std::int16_t> out;
        renderer.RenderUntil(kNanosPerSecond, out);
        renderer.RenderUntil(kNanosPerSecond, out);
        renderer.RenderUntil(kNanosPerSecond / 2, out);
        EXPECT_EQ(renderer.framesRendered(), rate);
        EXPECT_EQ(out.size(), static_cast<std::size_t>(rate) * 2);
        EXPECT_TRUE(Silent(out)) << "no write, no sound";
    }
}

}  // namespace
}  // namespace pc
