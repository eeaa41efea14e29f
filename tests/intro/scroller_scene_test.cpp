// The picture and scroller scenes, checked on the frames the machine showed and on the
// machine's clock and keyboard.
#include <gtest/gtest.h>

#include "gfx/screen.h"
#include "intro/scenes.h"
#include "machine/keyboard.h"
#include "scene_fixture.h"
#include "support/timing.h"

namespace tovel {
namespace {

constexpr int kLeft = 25, kRight = 282, kTop = 79, kBottom = 140;
constexpr int kClearTicks = 62, kSteps = 1222, kRestoreTicks = 62;

bool RowIsEmpty(const test::FrameKeeper::Frame& frame, int y) {
    for (int x = kLeft; x <= kRight; ++x)
        if (frame.pixels[y * 320 + x] != 0) return false;
    return true;
}

bool RowIsPicture(const test::FrameKeeper::Frame& frame, int y) {
    for (int x = kLeft; x <= kRight; ++x)
        if (frame.pixels[y * 320 + x] != test::PicturePixel(3, x, y)) return false;
    return true;
}

class ScrollerTest : public ::testing::Test {
  protected:
    // Starts the scroller on the picture, just after a tick, as the picture scene leaves it.
    void StartOnPicture() {
        SetGraphicsMode();
        PictureScene();
        WaitTick();
        start_ = sm_.machine().ticks();
        readsBefore_ = sm_.machine().keyboardPortReads();
    }
    std::int64_t FrameAfterTick(int k) const {
        return test::FirstFrameFrom(pc::TickTime(start_ + k));
    }

    test::SceneMachine sm_;
    std::int64_t start_ = 0;
    std::int64_t readsBefore_ = 0;
};

TEST_F(ScrollerTest, WithoutAKeyOneStepPerTick) {
    StartOnPicture();
    ScrollerScene();
    EXPECT_EQ(sm_.machine().keyboardPortReads() - readsBefore_, kSteps) << "one port read a step";
    EXPECT_EQ(sm_.machine().ticks() - start_, kClearTicks + kSteps + kRestoreTicks);
}

TEST_F(ScrollerTest, WindowOpensEmptiesAndIsRestoredFromTheBottomUp) {
    StartOnPicture();
    const int lastStep = kClearTicks + kSteps;
    const std::vector<std::int64_t> wanted = {
        FrameAfterTick(1), FrameAfterTick(kClearTicks), FrameAfterTick(lastStep),
        FrameAfterTick(lastStep + 10), FrameAfterTick(lastStep + kRestoreTicks)};
    test::FrameKeeper keeper(wanted);
    sm_.machine().AddObserver(&keeper);
    ScrollerScene();
    test::ShowFramesAfter(sm_.machine());

    const auto& firstClear = keeper.frames.at(wanted[0]);
    EXPECT_TRUE(RowIsEmpty(firstClear, kTop));
    EXPECT_TRUE(RowIsPicture(firstClear, kTop + 1)) << "clearing goes one row per tick";
    for (int y = kTop; y <= kBottom; ++y) {
        EXPECT_TRUE(RowIsEmpty(keeper.frames.at(wanted[1]), y)) << "cleared row " << y;
        EXPECT_TRUE(RowIsEmpty(keeper.frames.at(wanted[2]), y)) << "empty at the end, row " << y;
    }
    const auto& tenRestored = keeper.frames.at(wanted[3]);
    for (int y = kTop; y <= kBottom; ++y) {
        if (y > kBottom - 10) {
            EXPECT_TRUE(RowIsPicture(tenRestored, y)) << "restored row " << y;
        } else {
            EXPECT_TRUE(RowIsEmpty(tenRestored, y)) << "not yet restored row " << y;
        }
        EXPECT_TRUE(RowIsPicture(keeper.frames.at(wanted[4]), y)) << "closed window row " << y;
    }
    const auto& closed = keeper.frames.at(wanted[4]);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(closed.dac[(100 + i) * 3], 63 - 2 * i) << "ramp entry " << 100 + i;
        EXPECT_EQ(closed.dac[(100 + i) * 3 + 1], 0);
        EXPECT_EQ(closed.dac[(100 + i) * 3 + 2], 6 * i);
    }
}

TEST_F(ScrollerTest, TextRowsAppearAtTheBottomAndEmptyLinesStayBlank) {
    StartOnPicture();
    // Step s runs on tick kClearTicks + s. Line 4 draws its glyph row 8 at step 47; lines 5
    // and 6 are empty: steps 52 to 77 draw nothing.
    const std::vector<std::int64_t> wanted = {FrameAfterTick(kClearTicks + 47),
                                              FrameAfterTick(kClearTicks + 77)};
    test::FrameKeeper keeper(wanted);
    sm_.machine().AddObserver(&keeper);
    ScrollerScene();
    test::ShowFramesAfter(sm_.machine());
    EXPECT_FALSE(RowIsEmpty(keeper.frames.at(wanted[0]), kBottom)) << "a text row is drawn";
    for (int y = kBottom - 25; y <= kBottom; ++y)
        EXPECT_TRUE(RowIsEmpty(keeper.frames.at(wanted[1]), y)) << "two empty lines, row " << y;
    for (int x = kLeft; x <= kRight; ++x) {
        const std::uint8_t c = keeper.frames.at(wanted[0]).pixels[kBottom * 320 + x];
        EXPECT_TRUE(c == 0 || c == 108) << "glyph row 8 is drawn in colour 108";
    }
}

TEST_F(ScrollerTest, HeldKeySpeedsTheStepsAndThePaceReturnsAfterRelease) {
    StartOnPicture();
    const pc::Nanos t0 = sm_.machine().now();
    const pc::Nanos holdFrom = t0 + pc::FromSeconds(10);
    const pc::Nanos holdTo = holdFrom + pc::FromSeconds(1);
    hosts::ScheduleKeyHold(sm_.machine(), {holdFrom, holdTo});
    struct Snapshot {
        std::int64_t reads = 0, ticks = 0;
    };
    Snapshot atRelease, later;
    // The first step after the release returns at once from its tick wait: no tick was
    // waited for while the key was held. From the next one on, one step per tick.
    sm_.machine().Schedule(holdTo + pc::FromSeconds(0.2), [&](pc::Machine& m) {
        atRelease = {m.keyboardPortReads(), m.ticks()};
    });
    sm_.machine().Schedule(holdTo + pc::FromSeconds(5), [&](pc::Machine& m) {
        later = {m.keyboardPortReads(), m.ticks()};
    });
    ScrollerScene();

    const std::int64_t ticks = sm_.machine().ticks() - start_;
    EXPECT_EQ(sm_.machine().keyboardPortReads() - readsBefore_, kSteps);
    // About 8 steps a frame for a second: some 560 steps without waiting.
    EXPECT_LT(ticks, kClearTicks + kSteps + kRestoreTicks - 400);
    EXPECT_GT(ticks, kClearTicks + kSteps + kRestoreTicks - 700);
    EXPECT_EQ(later.reads - atRelease.reads, later.ticks - atRelease.ticks)
        << "after the release one step per tick";
    EXPECT_FALSE(sm_.machine().keyboard().KeyWaiting()) << "typed keys are consumed";
}

}  // namespace
}  // namespace tovel
