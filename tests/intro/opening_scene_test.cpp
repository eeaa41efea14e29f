// The opening scene, checked on the frames the machine showed.
#include <gtest/gtest.h>

#include "gfx/screen.h"
#include "intro/scenes.h"
#include "scene_fixture.h"

namespace tovel {
namespace {

bool AllZero(const std::vector<std::uint8_t>& pixels) {
    return std::all_of(pixels.begin(), pixels.end(), [](std::uint8_t p) { return p == 0; });
}

bool ShowsPicture(const std::vector<std::uint8_t>& pixels, int n) {
    for (int i = 0; i < 64000; i += 97)
        if (pixels[i] != test::PicturePixel(n, i % 320, i / 320)) return false;
    return true;
}

TEST(OpeningScene, BetweenTheTwoPicturesOnlyColourZeroShows) {
    test::SceneMachine sm;
    SetGraphicsMode();
    test::FrameKeeper keeper;
    sm.machine().AddObserver(&keeper);
    OpeningScene();

    // The order of what the frames show: the title, an empty screen, then the reveal.
    std::int64_t lastTitle = -1, firstEmpty = -1, lastEmpty = -1, fullBirthday = -1;
    for (const auto& [number, frame] : keeper.frames) {
        if (ShowsPicture(frame.pixels, 5)) lastTitle = number;
        if (AllZero(frame.pixels) && lastTitle >= 0 && fullBirthday < 0) {
            if (firstEmpty < 0) firstEmpty = number;
            lastEmpty = number;
        }
        if (fullBirthday < 0 && ShowsPicture(frame.pixels, 4)) fullBirthday = number;
    }
    ASSERT_GE(lastTitle, 0) << "the title was shown";
    ASSERT_GT(firstEmpty, lastTitle);
    ASSERT_GT(fullBirthday, lastEmpty);
    for (std::int64_t n = lastTitle + 1; n < fullBirthday; ++n) {
        const auto& frame = keeper.frames.at(n);
        for (int i = 0; i < 64000; ++i) {
            const std::uint8_t p = frame.pixels[i];
            // Wiped pixels are 0; unwiped title or revealed birthday pixels may still show.
            if (p == 0) continue;
            const int shown = n > lastEmpty ? 4 : 5;
            ASSERT_EQ(p, test::PicturePixel(shown, i % 320, i / 320)) << "frame " << n;
        }
    }
    for (std::int64_t n = firstEmpty; n <= lastEmpty; ++n)
        ASSERT_TRUE(AllZero(keeper.frames.at(n).pixels)) << "frame " << n;
    // Title fade-in 62 frames, wipe 32 retraces, reveal 68 and fade-out 62.
    EXPECT_EQ(sm.machine().retraceWaits(), 62 + 32 + 68 + 62);
    const auto& last = keeper.frames.rbegin()->second;
    EXPECT_TRUE(
        std::all_of(last.dac.begin(), last.dac.end(), [](std::uint8_t v) { return v == 0; }));
    EXPECT_EQ(sm.machine().heap().TakenBlocks(), 0u) << "both blocks given back";
}

TEST(OpeningScene, MissingPicturesEndTheRunAtTheirTurn) {
    struct Case {
        int leaveOut;
        bool titleShown;
    };
    for (const Case& c : {Case{5, false}, Case{4, true}}) {
        test::SceneMachine sm(c.leaveOut);
        SetGraphicsMode();
        test::FrameKeeper keeper;
        sm.machine().AddObserver(&keeper);
        const pc::ProgramEnd end = test::RunProgram([] { OpeningScene(); });
        EXPECT_EQ(end.code, 2) << "picture " << c.leaveOut;
        EXPECT_NE(end.message.find("kzo-mupt.00" + std::to_string(c.leaveOut)), std::string::npos)
            << end.message;
        bool titleShown = false;
        for (const auto& [number, frame] : keeper.frames) titleShown |= ShowsPicture(frame.pixels, 5);
        EXPECT_EQ(titleShown, c.titleShown) << "picture " << c.leaveOut;
        const auto screen = pc::Screen();
        const bool wiped = std::all_of(screen.begin(), screen.end(), [](auto p) { return p == 0; });
        EXPECT_EQ(wiped, c.titleShown) << "the fourth is read only after the wipe";
    }
}

}  // namespace
}  // namespace tovel
