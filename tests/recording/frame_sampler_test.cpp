// The camera's moments: each output frame falls within the VGA frame it shows, at every
// rate, and the VGA's own rate gives one output frame per VGA frame.
#include "recording/frame_sampler.h"

#include <gtest/gtest.h>

namespace recording {
namespace {

TEST(FrameSampler, EachOutputFrameShowsTheVgaFrameOnShowAtItsMoment) {
    struct Case {
        const char* fault;
        FrameRate rate;
        pc::Nanos start;
        std::int64_t expectedInOneSecond;  // output frames over the next 70 VGA frames
    };
    const pc::Nanos atFrame = pc::VsyncStart(100);
    const pc::Nanos midFrame = atFrame + 5'000'000;
    const std::vector<Case> cases = {
        {"the VGA's own rate drops or doubles frames", kVgaFrameRate, atFrame, 70},
        {"the VGA's own rate starts before its clip", kVgaFrameRate, midFrame, 70},
        {"60 frames per second drift from their moments", {60, 1}, atFrame, 60},
        {"50 frames per second from a moment within a frame", {50, 1}, midFrame, 50},
        {"30 frames per second drift from their moments", {30, 1}, atFrame, 30},
    };
    for (const Case& c : cases) {
        FrameSampler sampler(c.rate, c.start);
        EXPECT_GE(sampler.TimeOf(0), c.start) << c.fault;
        // A VGA frame n shows from its own start until the next one's: the output frames
        // taken when n + 1 comes are those within n.
        const std::int64_t first = pc::FramesStartedAt(c.start) - 1;  // on show at the start
        std::int64_t total = 0;
        for (std::int64_t n = first; n < first + 70; ++n) {
            const std::int64_t before = sampler.taken();
            total += sampler.TakeBefore(pc::VsyncStart(n + 1));
            for (std::int64_t k = before; k < sampler.taken(); ++k) {
                const pc::Nanos moment = sampler.TimeOf(k);
                EXPECT_GE(moment, std::max(c.start, pc::VsyncStart(n)))
                    << c.fault << ": frame " << k;
                EXPECT_LT(moment, pc::VsyncStart(n + 1)) << c.fault << ": frame " << k;
            }
        }
        // Seventy VGA frames are a second less 2.3 ms: a rate's frames in them, give or take
        // the one at the edge.
        EXPECT_NEAR(total, c.expectedInOneSecond, 1) << c.fault;
        EXPECT_EQ(sampler.end(), sampler.TimeOf(total)) << c.fault;
    }
}

TEST(FrameSampler, FixedRatesKeepTheirMomentsToTheNanosecond) {
    const FrameSampler sampler({60, 1}, 0);
    EXPECT_EQ(sampler.TimeOf(1), 16'666'667) << "a moment rounds up to the next nanosecond";
    EXPECT_EQ(sampler.TimeOf(60 * 3600), 3600 * pc::kNanosPerSecond) << "an hour does not drift";
}

}  // namespace
}  // namespace recording
