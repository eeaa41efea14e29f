// The static scene, checked on the screen and the colour table the machine showed.
#include <gtest/gtest.h>

#include "gfx/screen.h"
#include "intro/scenes.h"
#include "machine/random.h"
#include "scene_fixture.h"
#include "support/timing.h"

namespace tovel {
namespace {

// Predicts the static scene's random draws and compares the frames shown with them. SetUp replays
// the draws on a generator of its own and has a keeper record the first frame from each of the
// scene's 128 ticks on. Each test then runs the scene, lets its last frames show and looks frames
// up by tick: 1 to 64 raise the limit of the greys over bare noise, 65 to 128 flicker with a
// picture in the window.
constexpr int kLeft = 60, kTop = 40, kWidth = 201, kHeight = 111;

bool InWindow(int x, int y) {
    return x >= kLeft && x < kLeft + kWidth && y >= kTop && y < kTop + kHeight;
}

// What a masked picture pixel becomes, given the noise beneath it.
std::uint8_t Masked(std::uint8_t pixel, std::uint8_t noise) {
    // The order matters: a 0 takes the noise first, and noise starts at 21, so the next step
    // blackens only picture pixels of value 1. Over noise 30, pixels 0, 1 and 2 become 30, 0 and
    // 2.
    if (pixel == 0) pixel = noise;
    return pixel == 1 ? 0 : pixel;
}

class StaticSceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetGraphicsMode();
        // The same draws the scene makes: the noise first, then 21 per ramp tick.
        pc::RandomGenerator replay;
        // The replay holds only while both generators start alike and draw in the same order; one
        // draw more or fewer shifts the values after it.
        noise_.resize(pc::kScreenBytes);
        for (auto& v : noise_) v = static_cast<std::uint8_t>(21 + replay.Next(20));
        for (int limit = 0; limit < 64; ++limit) {
            std::array<std::uint8_t, 21> greys{};
            for (auto& g : greys) g = static_cast<std::uint8_t>(replay.Next(limit));
            ramp_.push_back(greys);
        }
        for (int tick = 0; tick < 64; ++tick) {
            std::array<std::uint8_t, 21> greys{};
            for (auto& g : greys) g = static_cast<std::uint8_t>(replay.Next(63));
            flicker_.push_back(greys);
            choices_.push_back(1 + replay.Next(2));
        }
        // Starts just after a tick, so that tick start_ + k is the scene's tick k.
        WaitTick();
        start_ = sm_.machine().ticks();
        for (int k = 1; k <= 128; ++k)
            wanted_.push_back(test::FirstFrameFrom(pc::TickTime(start_ + k)));
        keeper_ = std::make_unique<test::FrameKeeper>(wanted_);
        sm_.machine().AddObserver(keeper_.get());
    }

    const test::FrameKeeper::Frame& FrameAfterTick(int k) {
        // A frame that was not kept makes at() throw, so ShowFramesAfter must run before the frame
        // of tick 128 is asked for.
        return keeper_->frames.at(wanted_[k - 1]);
    }

    // Reads that cost no time, so that the scene's ticks are the ticks after its start.
    test::SceneMachine sm_{0, pc::DiskTiming{}};
    std::unique_ptr<test::FrameKeeper> keeper_;
    std::vector<std::uint8_t> noise_;
    std::vector<std::array<std::uint8_t, 21>> ramp_, flicker_;
    std::vector<int> choices_;
    std::vector<std::int64_t> wanted_;
    std::int64_t start_ = 0;
};

TEST_F(StaticSceneTest, GreysFollowTheDrawsAndStayBelowTheLimit) {
    StaticScene();
    // Read before ShowFramesAfter, which moves the clock on by 0.1 seconds and so adds ticks.
    EXPECT_EQ(sm_.machine().ticks() - start_, 128) << "64 ramp ticks and 64 flicker ticks";
    test::ShowFramesAfter(sm_.machine());
    for (int k = 1; k <= 128; ++k) {
        const auto& frame = FrameAfterTick(k);
        const auto& greys = k <= 64 ? ramp_[k - 1] : flicker_[k - 65];
        for (int c = 21; c <= 41; ++c) {
            const std::uint8_t g = greys[c - 21];
            ASSERT_EQ(frame.dac[c * 3], g) << "tick " << k << " entry " << c;
            ASSERT_EQ(frame.dac[c * 3 + 1], g);
            ASSERT_EQ(frame.dac[c * 3 + 2], g);
            // Ramp tick k draws with limit k - 1, so tick 10 stays below 9. At tick 1 the limit is
            // 0 and max makes the bound 1, which leaves only grey 0.
            ASSERT_LT(g, k <= 64 ? std::max(k - 1, 1) : 63);
        }
        if (k == 1) {
            EXPECT_TRUE(std::all_of(greys.begin(), greys.end(), [](auto g) { return g == 0; }))
                << "limit 0 blackens every flicker entry";
        }
        EXPECT_EQ(frame.dac[2 * 3], 63);
        EXPECT_EQ(frame.dac[2 * 3 + 1], 60);
        EXPECT_EQ(frame.dac[2 * 3 + 2], 0);
        EXPECT_EQ(frame.dac[1 * 3], 0) << "colour 1 is black";
        EXPECT_EQ(frame.dac[99 * 3], 0) << "other colours are black";
    }
}

TEST_F(StaticSceneTest, WindowShowsTheMaskedPictureOverUnchangedNoise) {
    StaticScene();
    test::ShowFramesAfter(sm_.machine());
    for (int k : {65, 90, 128}) {
        const auto& frame = FrameAfterTick(k);
        const int n = choices_[k - 65];
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 320; ++x) {
                const std::uint8_t noise = noise_[y * 320 + x];
                // Screen (72,41) is picture pixel (12,1); in picture 1 that is 1, so 0 is
                // expected.
                const std::uint8_t expected =
                    InWindow(x, y) ? Masked(test::PicturePixel(n, x - kLeft, y - kTop), noise)
                                   : noise;
                ASSERT_EQ(frame.pixels[y * 320 + x], expected)
                    << "tick " << k << " picture " << n << " at " << x << "," << y;
            }
        }
    }
    EXPECT_NE(std::count(choices_.begin(), choices_.end(), 1), 0);
    EXPECT_NE(std::count(choices_.begin(), choices_.end(), 2), 0);
}

TEST_F(StaticSceneTest, RampShowsOnlyNoiseWithNoPictureYet) {
    StaticScene();
    test::ShowFramesAfter(sm_.machine());
    // Tick 64 is the last of the ramp; the first picture comes with tick 65.
    const auto& frame = FrameAfterTick(64);
    EXPECT_TRUE(std::equal(noise_.begin(), noise_.end(), frame.pixels.begin()));
}

}  // namespace
}  // namespace tovel
