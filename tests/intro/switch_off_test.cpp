// The switch-off finale, checked on the frames the machine showed.
#include <gtest/gtest.h>

#include "gfx/screen.h"
#include "intro/scenes.h"
#include "scene_fixture.h"
#include "support/timing.h"

namespace tovel {
namespace {

// Runs SwitchOff over an all-white palette and checks the frames displayed after its steps: a band
// closing to one row, the row shrinking to a dot, and the dot darkening. WhitePixels reduces a
// frame to the number of pixels at 63, 63, 63 and the box around them, which serves both the
// closing steps and the fade. The wanted frame numbers are worked out and the observer added
// before SwitchOff runs, and ShowFramesAfter comes before the first lookup.
int WhitePixels(const test::FrameKeeper::Frame& frame, int& minX, int& maxX, int& minY, int& maxY) {
    int count = 0;
    // With no white pixel the bounds stay inverted at 1000 and -1.
    minX = minY = 1000;
    maxX = maxY = -1;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            if (frame.Rgb(x, y) == std::array<std::uint8_t, 3>{63, 63, 63}) {
                ++count;
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    return count;
}

TEST(SwitchOff, ClosesToALineThenADotThatFadesOnSevenTicks) {
    test::TestMachine tm;
    SetGraphicsMode();
    std::array<std::uint8_t, pc::kDacBytes> white;
    // With every DAC byte at 63 the screen is white whatever colour numbers video memory holds.
    white.fill(63);
    WritePalette(white);
    WaitTick();
    const std::int64_t start = tm.machine.ticks();
    std::vector<std::int64_t> wanted;
    for (int k = 1; k <= 37; ++k) wanted.push_back(test::FirstFrameFrom(pc::TickTime(start + k)));
    test::FrameKeeper keeper(wanted);
    tm.machine.AddObserver(&keeper);
    const std::int64_t retraces = tm.machine.retraceWaits();

    SwitchOff();
    EXPECT_EQ(tm.machine.ticks() - start, 37) << "one tick per step";
    test::ShowFramesAfter(tm.machine);
    EXPECT_EQ(tm.machine.retraceWaits(), retraces) << "no retrace waits";
    // Steps count from 1 and wanted from 0, hence the k - 1.
    auto frameAfterStep = [&](int k) -> const test::FrameKeeper::Frame& {
        return keeper.frames.at(wanted[k - 1]);
    };
    struct Case {
        const char* fault;
        int step;
        int count, minX, maxX, minY, maxY;
    };
    // Step k up to 10 leaves rows 10k to 200 - 10k, so step 1 has 181 rows. From then on each end
    // moves in 8 pixels: step 30 gives 20 * 8 = 160 and 320 - 160 = 160.
    const std::vector<Case> cases = {
        {"the first step does not leave rows 10..190", 1, 320 * 181, 0, 319, 10, 190},
        {"the band does not close by ten rows a step", 2, 320 * 161, 0, 319, 20, 180},
        {"the band does not close to a single row", 10, 320, 0, 319, 100, 100},
        {"the row does not start to shrink from both ends", 11, 305, 8, 312, 100, 100},
        {"the row does not end as a single dot in the middle", 30, 1, 160, 160, 100, 100},
    };
    for (const Case& c : cases) {
        int minX, maxX, minY, maxY;
        const int count = WhitePixels(frameAfterStep(c.step), minX, maxX, minY, maxY);
        EXPECT_EQ(count, c.count) << c.fault;
        EXPECT_EQ(minX, c.minX) << c.fault;
        EXPECT_EQ(maxX, c.maxX) << c.fault;
        EXPECT_EQ(minY, c.minY) << c.fault;
        EXPECT_EQ(maxY, c.maxY) << c.fault;
    }
    for (int n = 0; n < 7; ++n) {
        const auto& frame = frameAfterStep(31 + n);
        // Steps 31 to 37 give 60, 50 and so on down to 0.
        const std::uint8_t grey = static_cast<std::uint8_t>(60 - 10 * n);
        EXPECT_EQ(frame.Rgb(160, 100), (std::array<std::uint8_t, 3>{grey, grey, grey}))
            << "dot fade step " << n;
        int minX, maxX, minY, maxY;
        EXPECT_EQ(WhitePixels(frame, minX, maxX, minY, maxY), 0) << "dot fade step " << n;
    }
}

}  // namespace
}  // namespace tovel
