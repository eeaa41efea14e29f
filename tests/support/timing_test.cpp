// Clock-tick waits and delays counted in ticks of the DOS clock.
#include <gtest/gtest.h>

#include <array>

#include "harness/test_machine.h"
#include "support/timing.h"

namespace tovel {
namespace {

TEST(DelayMs, WaitsTheTickCountsOfTheTable) {
    struct Case {
        std::uint16_t ms;
        std::int64_t ticks;
    };
    // 27/28, 82/83 ... are the rounding edges; 2500 rounds a half up; 65535 must not overflow.
    const std::vector<Case> cases = {{0, 1},    {27, 1},    {28, 2},    {82, 2},    {83, 3},
                                     {137, 3},  {138, 4},   {192, 4},   {193, 5},   {199, 5},
                                     {500, 10}, {2000, 37}, {2500, 47}, {4000, 74}, {65535, 1194}};
    for (const Case& c : cases) {
        test::TestMachine tm;
        tm.machine.AdvanceTo(pc::TickTime(3) + 1000);  // somewhere inside a tick
        const std::int64_t before = tm.machine.ticks();
        DelayMs(c.ms);
        EXPECT_EQ(tm.machine.ticks() - before, c.ticks) << c.ms << " ms";
        EXPECT_EQ(tm.machine.now(), pc::TickTime(tm.machine.ticks())) << "ends on a tick";
    }
}

TEST(WaitTick, FirstCallWaitsBecauseTheClockStartsAtZeroHundredths) {
    test::TestMachine tm;
    WaitTick();
    EXPECT_EQ(tm.machine.ticks(), 1);
}

TEST(WaitTick, ReturnsAtOnceWhenATickHasPassedAndWaitsOtherwise) {
    struct Case {
        const char* fault;
        pc::Nanos idle;           // machine time spent between two waits
        std::int64_t ticksAfter;  // ticks when the second wait returns
    };
    const std::vector<Case> cases = {
        {"a second wait without a tick between returns early", 0, 2},
        {"a passed tick is waited for again", pc::TickTime(1) * 3, 4},
    };
    for (const Case& c : cases) {
        test::TestMachine tm;
        WaitTick();
        tm.machine.AdvanceTo(tm.machine.now() + c.idle);
        const std::int64_t before = tm.machine.ticks();
        WaitTick();
        EXPECT_EQ(tm.machine.ticks(), c.ticksAfter) << c.fault;
        if (c.idle > 0) {
            EXPECT_EQ(tm.machine.ticks(), before) << c.fault;
        }
    }
}

TEST(Clock, HundredthsStepByFiveOrSixAtEveryTick) {
    test::TestMachine tm;
    int previous = pc::ReadClock().hundredths;
    for (int tick = 1; tick <= 400; ++tick) {
        tm.machine.AdvanceTo(pc::TickTime(tick));
        const int now = pc::ReadClock().hundredths;
        const int step = (now - previous + 100) % 100;
        EXPECT_TRUE(step == 5 || step == 6) << "tick " << tick << " stepped " << step;
        previous = now;
    }
}

TEST(Clock, TellsTheTimeOfDayDosComputesFromTheTicks) {
    struct Case {
        const char* fault;
        std::int64_t ticks;
        pc::TimeOfDay time;
    };
    const std::vector<Case> cases = {
        {"the hundredths drift from the tick count: the last tick of the first hour",
         65'543,
         {0, 59, 59, 98}},
        {"the seconds and minutes do not carry into the hour", 65'544, {1, 0, 0, 3}},
    };
    for (const Case& c : cases) {
        test::TestMachine tm;
        tm.machine.AdvanceTo(pc::TickTime(c.ticks));
        const pc::TimeOfDay time = pc::ReadClock();
        EXPECT_EQ((std::array{time.hours, time.minutes, time.seconds, time.hundredths}),
                  (std::array{c.time.hours, c.time.minutes, c.time.seconds, c.time.hundredths}))
            << c.fault;
    }
}

TEST(Clock, TicksComeEvery65536TimerClocks) {
    EXPECT_NEAR(pc::ToSeconds(pc::TickTime(18206)), 18206 * 65536.0 / 1193182.0, 1e-8);
    EXPECT_EQ(pc::TicksAt(pc::TickTime(100) - 1), 99);
    EXPECT_EQ(pc::TicksAt(pc::TickTime(100)), 100);
}

}  // namespace
}  // namespace tovel
