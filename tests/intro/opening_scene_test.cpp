// The opening scene, checked on the frames the machine showed.
#include <gtest/gtest.h>

#include "gfx/screen.h"
#include "intro/scenes.h"
#include "scene_fixture.h"

namespace tovel {
namespace {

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
    test::ShowFramesAfter(sm.machine());

    // Every pixel of every frame is colour 0, the title's or the birthday picture's; the
    // title's pixels are gone before the first of the birthday picture's shows.
    int wipeFrames = 0, wipedFrames = 0, revealFrames = 0;
    bool birthdaySeen = false;
    for (const auto& [number, frame] : keeper.frames) {
        int title = 0, birthday = 0, zero = 0;
        for (int i = 0; i < 64000; ++i) {
            const std::uint8_t p = frame.pixels[i];
            if (p == 0) {
                ++zero;
            } else if (p == test::PicturePixel(5, i % 320, i / 320)) {
                ++title;
            } else {
                ASSERT_EQ(p, test::PicturePixel(4, i % 320, i / 320)) << "frame " << number;
                ++birthday;
            }
        }
        ASSERT_FALSE(title > 0 && birthday > 0) << "frame " << number << " mixes the pictures";
        ASSERT_FALSE(birthdaySeen && title > 0) << "frame " << number;
        birthdaySeen |= birthday > 0;
        wipeFrames += title > 0 && zero > 0;
        wipedFrames += zero == 64000 && std::any_of(frame.dac.begin(), frame.dac.end(),
                                                    [](std::uint8_t v) { return v != 0; });
        revealFrames += birthday > 0 && zero > 0;
    }
    EXPECT_GT(wipeFrames, 20) << "the wipe shows block by block";
    EXPECT_GT(revealFrames, 40) << "the reveal shows line by line";
    // The birthday picture's file is read while the wiped screen shows: 28 ms to open and
    // 16.8 ms for the fixture's 16,769 bytes after the header span three retraces.
    EXPECT_EQ(wipedFrames, 3) << "the wipe's last step, all colour 0, shows while the disk reads";
    EXPECT_TRUE(ShowsPicture(keeper.frames.rbegin()->second.pixels, 4));
    // Title fade-in 62 frames, wipe 32 retraces, reveal 68 and fade-out 62.
    EXPECT_EQ(sm.machine().retraceWaits(), 62 + 32 + 68 + 62);
    const auto& last = keeper.frames.rbegin()->second;
    EXPECT_TRUE(
        std::all_of(last.dac.begin(), last.dac.end(), [](std::uint8_t v) { return v == 0; }));
    EXPECT_EQ(sm.machine().heap().TakenBlocks(), 0u) << "both blocks given back";
}

TEST(OpeningScene, MissingPicturesEndTheRunAtTheirTurn) {
    struct Case {
        const char* fault;
        int leaveOut;
        bool titleShown;
    };
    for (const Case& c :
         {Case{"the title's file is not the first read, before anything shows", 5, false},
          Case{"the birthday picture is read before the title has shown", 4, true}}) {
        test::SceneMachine sm(c.leaveOut);
        SetGraphicsMode();
        test::FrameKeeper keeper;
        sm.machine().AddObserver(&keeper);
        const pc::ProgramEnd end = test::RunProgram([] { OpeningScene(); });
        EXPECT_EQ(end.code, 2) << c.fault;
        EXPECT_NE(end.message.find("kzo-mupt.00" + std::to_string(c.leaveOut)), std::string::npos)
            << end.message;
        bool titleShown = false;
        for (const auto& [number, frame] : keeper.frames)
            titleShown |= ShowsPicture(frame.pixels, 5);
        EXPECT_EQ(titleShown, c.titleShown) << c.fault;
        const auto screen = pc::Screen();
        const bool wiped = std::all_of(screen.begin(), screen.end(), [](auto p) { return p == 0; });
        if (c.titleShown) {
            EXPECT_TRUE(wiped) << "the fourth is read only after the wipe";
        }
    }
}

}  // namespace
}  // namespace tovel
