// Clock-tick waits and delays counted in ticks of the DOS clock.
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "gfx/screen.h"
#include "harness/test_machine.h"
#include "support/timing.h"

namespace tovel {
namespace {

// Runs the waits on a simulated machine and measures them in its own ticks and frames, so results
// do not depend on real time. DelayMs, WaitTick and WaitRetrace move that machine's clock forward,
// and the tests read its ticks or frames before and after. A TestMachine has to exist before a
// wait is called, and each case makes a new one so that no earlier wait affects it. The last tests
// check the clock beneath: the time of day it tells and the exact moment a tick begins.
TEST(DelayMs, WaitsTheTickCountsOfTheTable) {
    struct Case {
        const char* fault;
        std::uint16_t ms;
        std::int64_t ticks;
    };
    // 27/28, 82/83 ... are the rounding edges.
    const std::vector<Case> cases = {
        {"no delay returns without waiting for the tick", 0, 1},
        {"the first edge rounds up too early", 27, 1},
        {"the first edge rounds up too late", 28, 2},
        {"the second edge rounds up too early", 82, 2},
        {"the second edge rounds up too late", 83, 3},
        {"the third edge rounds up too early", 137, 3},
        {"the third edge rounds up too late", 138, 4},
        {"the fourth edge rounds up too early", 192, 4},
        {"the fourth edge rounds up too late", 193, 5},
        {"a fifth of a second takes another count", 199, 5},
        {"half a second takes another count", 500, 10},
        {"two seconds take another count", 2000, 37},
        {"a half is not rounded up", 2500, 47},
        {"four seconds take another count", 4000, 74},
        {"the longest delay overflows", 65535, 1194},
    };
    for (const Case& c : cases) {
        test::TestMachine tm;
        // Starting between ticks makes the first counted tick a partial one, so a delay of 0 lasts
        // only until tick 4 begins.
        tm.machine.AdvanceTo(pc::TickTime(3) + 1000);  // somewhere inside a tick
        const std::int64_t before = tm.machine.ticks();
        DelayMs(c.ms);
        EXPECT_EQ(tm.machine.ticks() - before, c.ticks) << c.fault << " (" << c.ms << " ms)";
        // A tick count alone would also accept a return somewhere inside the last tick; this
        // requires the return at its very start.
        EXPECT_EQ(tm.machine.now(), pc::TickTime(tm.machine.ticks())) << "ends on a tick";
    }
}

// On a new machine the first wait runs on to tick 1. It is not a rule that a first call waits: the
// first case of the Waits test starts inside tick 3 and returns at once.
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
    // The first wait ends on tick 1. With no idle time the second goes on to tick 2; with three
    // ticks of idle time the machine is already at tick 4, and the second wait returns there.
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
        // Shows that the second wait itself crossed no tick, whatever tick the idle time led to.
        if (c.idle > 0) {
            EXPECT_EQ(tm.machine.ticks(), before) << c.fault;
        }
    }
}

// Where two waits meet, the first read of the second repeats the last answer of the first:
// it must be taken as a read, not as the repeat of a loop that jumps to the next change.
TEST(Waits, WhereTwoWaitsMeetTheSecondWaitsItsOwnTime) {
    enum Unit { kTicks, kFrames };
    struct Case {
        const char* fault;
        std::function<void()> previous;  // run first, from somewhere inside a tick
        std::function<void()> call;
        Unit unit;
        std::int64_t count;  // ticks or frames begun from the call to its return
    };
    const auto retraces = [](int n) {
        // n is copied into the inner lambda because that lambda is called after retraces has
        // returned.
        return [n] {
            for (int i = 0; i < n; ++i) WaitRetrace();
        };
    };
    // WaitTick returns at once if a tick has begun since the previous WaitTick, and a DelayMs in
    // between does not use that tick up; hence 0 after DelayMs(4000) but 1 after another WaitTick.
    // DelayMs counts from its own call, so its figures are those of the table above, such as 5
    // ticks for 199 ms whatever ran before.
    const std::vector<Case> cases = {
        {"the first wait of a run is no repeat", [] {}, [] { WaitTick(); }, kTicks, 0},
        {"a second wait without a tick between returns early", [] { WaitTick(); },
         [] { WaitTick(); }, kTicks, 1},
        {"picture hold, then the scroll window's first row: a tick late", [] { DelayMs(4000); },
         [] { WaitTick(); }, kTicks, 0},
        {"scroller's last step, then the pause after it: 38 ticks", [] { WaitTick(); },
         [] { DelayMs(2000); }, kTicks, 37},
        {"a delay straight after a delay: one tick too many", [] { DelayMs(100); },
         [] { DelayMs(0); }, kTicks, 1},
        {"a loading dot's pause after the one before",
         [] {
             DelayMs(150);
             pc::Write(".");
         },
         [] { DelayMs(199); }, kTicks, 5},
        {"a fade's last retrace, then the hold", retraces(1), [] { DelayMs(4000); }, kTicks, 74},
        {"a fade longer than a tick, then the static scene's first step",
         [] {
             WaitTick();
             // Seventy retraces last far longer than one tick, so the following WaitTick finds the
             // clock already moved on.
             for (int i = 0; i < 70; ++i) WaitRetrace();
         },
         [] { WaitTick(); }, kTicks, 0},
        {"the title's hold, then the wipe's first retrace", [] { DelayMs(4000); }, retraces(1),
         kFrames, 1},
        {"the wipe's second retrace of a step waits a whole frame", retraces(1), retraces(1),
         kFrames, 1},
        {"the pause after the scroller, then the fade to white", [] { DelayMs(2000); }, retraces(1),
         kFrames, 1},
        {"keyboard reads between two waits are no repeat of the clock",
         [] {
             WaitTick();
             for (int i = 0; i < 8; ++i) pc::PortIn(pc::kPortKeyboardData);
         },
         [] { WaitTick(); }, kTicks, 1},
    };
    for (const Case& c : cases) {
        test::TestMachine tm;
        pc::SetVideoMode(pc::kModeGraphics);
        tm.machine.AdvanceTo(pc::TickTime(3) + 1000);
        c.previous();
        // Both counts are taken after previous has run, so only the time spent in call is
        // measured.
        const std::int64_t ticks = tm.machine.ticks();
        const std::int64_t frames = pc::FramesStartedAt(tm.machine.now());
        c.call();
        const std::int64_t got = c.unit == kTicks ? tm.machine.ticks() - ticks
                                                  : pc::FramesStartedAt(tm.machine.now()) - frames;
        EXPECT_EQ(got, c.count) << c.fault;
        if (c.unit == kFrames) {
            // FramesStartedAt counts frames and VsyncEnd takes an index from 0, so the latest
            // frame is the count less one.
            EXPECT_EQ(tm.machine.now(), pc::VsyncEnd(pc::FramesStartedAt(tm.machine.now()) - 1))
                << c.fault << ": a retrace wait returns as a retrace ends";
        }
    }
}

TEST(Clock, HundredthsStepByFiveOrSixAtEveryTick) {
    test::TestMachine tm;
    int previous = pc::ReadClock().hundredths;
    for (int tick = 1; tick <= 400; ++tick) {
        tm.machine.AdvanceTo(pc::TickTime(tick));
        const int now = pc::ReadClock().hundredths;
        // Adding 100 before the remainder handles the wrap at a full second: from 98 to 3 it gives
        // (3 - 98 + 100) % 100 = 5. A tick lasts about 5.49 hundredths, so steps of 5 and 6 mix,
        // and a step of 0 would make two ticks look alike to a reader of the clock.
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
    // Two neighbouring ticks around the full hour: the reading goes from 98 hundredths to 3, a
    // step of 5, while seconds, minutes and hours all carry at once.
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
    // The tolerance is 10 nanoseconds after some 1000 seconds, so a tick length rounded to whole
    // nanoseconds and then multiplied would drift too far to pass.
    EXPECT_NEAR(pc::ToSeconds(pc::TickTime(18206)), 18206 * 65536.0 / 1193182.0, 1e-8);
    // A tick begins exactly at its TickTime: one nanosecond earlier still counts as tick 99.
    EXPECT_EQ(pc::TicksAt(pc::TickTime(100) - 1), 99);
    EXPECT_EQ(pc::TicksAt(pc::TickTime(100)), 100);
}

}  // namespace
}  // namespace tovel
