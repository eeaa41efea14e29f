// The progress bar and the summary line of a headless recording.
#include "recording/progress.h"

#include <gtest/gtest.h>

namespace recording {
namespace {

constexpr pc::Nanos kIntroRunTime = 105 * pc::kNanosPerSecond;

TEST(RecordingProgress, LinesTellHowFarTheRunIsAndHowFast) {
    struct Case {
        const char* fault;
        ProgressState state;
        std::string says;
    };
    const std::vector<Case> cases = {
        {"no speed divides by a zero wall time",
         {0, 0, 0},
         "[..............................]   0%  0 frames  0.0x"},
        {"half the expected run shows half a bar",
         {kIntroRunTime / 2, 3500, 2.5},
         "[###############...............]  50%  3500 frames  21.0x"},
        {"a run longer than expected draws a bar past its end or 100% too early",
         {2 * kIntroRunTime, 14000, 10},
         "[#############################.]  99%  14000 frames"},
    };
    for (const Case& c : cases)
        EXPECT_NE(ProgressLine(c.state, kIntroRunTime).find(c.says), std::string::npos)
            << c.fault << ": " << ProgressLine(c.state, kIntroRunTime);
    EXPECT_EQ(SummaryLine({pc::FromSeconds(105), 7087, 5}, pc::FromSeconds(101.12), "intro.mkv"),
              "tovel: recorded 7087 frames (101.12 s) in 5.0 s, 21.0x real time: intro.mkv");
    EXPECT_EQ(SummaryLine({pc::FromSeconds(1), 1, 0.5}, pc::FromSeconds(0.01), "still.gif"),
              "tovel: recorded 1 frame (0.01 s) in 0.5 s, 2.0x real time: still.gif")
        << "a clip of one frame speaks of frames";
}

}  // namespace
}  // namespace recording
