// The fades as the machine saw them: every value is read from what the colour table
// received after each retrace, and checked against the frames it displayed.
#include "gfx/fade.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

#include "gfx/screen.h"
#include "harness/test_machine.h"

namespace tovel {
namespace {

using Table = pc::Dac::Table;

// Keeps every table the fade loaded (each load is 768 data writes) with the retrace waits
// before it, and every table a frame displayed.
struct DacRecorder : pc::MachineObserver {
    explicit DacRecorder(const pc::Machine& machine) : machine(machine) {}
    void OnDacWrite(pc::Nanos, const Table& table) override {
        if (++writes % pc::kDacBytes == 0) loads.push_back({table, machine.retraceWaits()});
    }
    void OnFrame(const pc::FrameView& frame) override { shown.push_back(*frame.dac); }

    struct Load {
        Table table;
        std::int64_t waitsBefore;
    };
    const pc::Machine& machine;
    int writes = 0;
    std::vector<Load> loads;
    std::vector<Table> shown;
};

struct ObservedFade {
    std::vector<Table> frames;  // computed frames 1 .. steps - 1, as the colour table got them
    Table end{};                // loaded last
    std::int64_t retraceWaits = 0;
};

// Loads tableBefore into the colour table and runs fade, keeping what the colour table
// received and what the frames displayed up to the first frame after the fade returned.
ObservedFade Observe(const Table& tableBefore, int steps, const std::function<void()>& fade) {
    test::TestMachine tm;
    SetGraphicsMode();
    WritePalette(tableBefore);
    DacRecorder recorder(tm.machine);
    tm.machine.AddObserver(&recorder);
    fade();
    ObservedFade result;
    result.retraceWaits = tm.machine.retraceWaits();
    tm.machine.AdvanceTo(pc::VsyncStart(pc::FramesStartedAt(tm.machine.now())));
    tm.machine.RemoveObserver(&recorder);

    // Frame j is loaded right after the j-th retrace, the end values at once after frame
    // steps - 1.
    const auto& loads = recorder.loads;
    EXPECT_EQ(loads.size(), static_cast<std::size_t>(steps)) << "one load per step";
    if (loads.size() != static_cast<std::size_t>(steps)) return result;
    for (int j = 1; j <= steps; ++j) {
        EXPECT_EQ(loads[j - 1].waitsBefore, std::min(j, steps - 1)) << "load " << j;
    }
    // Every frame but the last computed one is displayed for one refresh; the last one is
    // replaced by the end values before the beam comes round.
    std::vector<Table> expectedShown;
    if (steps > 1) expectedShown.push_back(tableBefore);
    for (int j = 1; j <= steps - 2; ++j) expectedShown.push_back(loads[j - 1].table);
    expectedShown.push_back(loads.back().table);
    EXPECT_TRUE(recorder.shown == expectedShown) << "displayed frames differ from the loads";

    for (int j = 1; j < steps; ++j) result.frames.push_back(loads[j - 1].table);
    result.end = loads.back().table;
    return result;
}

Table Flat(std::uint8_t value) {
    Table table;
    table.fill(value);
    return table;
}

// Component k holds k mod 64, so components 0..63 take every value once.
Table EveryValue() {
    Table table;
    for (std::size_t k = 0; k < table.size(); ++k) table[k] = k % 64;
    return table;
}

enum class Direction { FromColor, ToColor };

struct FadeCall {
    Direction direction;
    std::uint8_t flat;
    std::uint8_t steps;
};

// Fades every component value 0..63 against the flat colour.
ObservedFade RunOverEveryValue(const FadeCall& call) {
    const Table values = EveryValue();
    if (call.direction == Direction::FromColor)
        return Observe(Flat(0), call.steps,
                       [&] { FadeFromColor(call.flat, call.flat, call.flat, call.steps, values); });
    return Observe(values, call.steps,
                   [&] { FadeToColor(call.flat, call.flat, call.flat, call.steps); });
}

TEST(FadeTest, IntroCallsShowTheFrameTable) {
    struct Case {
        const char* fault;
        FadeCall call;
        int wholeFrames;
        int wholeFramesShowingOneLess;
    };
    // Other counts mean another precision or rounding rule (IEEE double gives 25, 91, 90
    // and 9 frames that differ), or multiplying the increment instead of adding it.
    const std::vector<Case> cases = {
        {"white flash FadeFromColor(63,63,63,20)", {Direction::FromColor, 63, 20}, 176, 24},
        {"fade-in FadeFromColor(0,0,0,63)", {Direction::FromColor, 0, 63}, 272, 77},
        {"fade-out FadeToColor(0,0,0,63)", {Direction::ToColor, 0, 63}, 272, 68},
        {"fade to white FadeToColor(63,63,63,10)", {Direction::ToColor, 63, 10}, 112, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        const ObservedFade fade = RunOverEveryValue(c.call);
        ASSERT_EQ(fade.frames.size(), c.call.steps - 1u);
        const Table values = EveryValue();
        int whole = 0;
        int oneLess = 0;
        for (int v = 0; v < 64; ++v) {
            const bool from = c.call.direction == Direction::FromColor;
            const int start = from ? c.call.flat : v;
            const int end = from ? v : c.call.flat;
            for (int j = 1; j < c.call.steps; ++j) {
                // The exact value is numerator / steps.
                const int numerator = start * c.call.steps + j * (end - start);
                const int shown = fade.frames[j - 1][v];
                if (numerator % c.call.steps == 0) {
                    const int k = numerator / c.call.steps;
                    ++whole;
                    oneLess += shown == k - 1;
                    EXPECT_TRUE(shown == k || shown == k - 1) << "value " << v << " frame " << j;
                } else {
                    EXPECT_EQ(shown, numerator / c.call.steps) << "value " << v << " frame " << j;
                }
            }
        }
        EXPECT_EQ(whole, c.wholeFrames);
        EXPECT_EQ(oneLess, c.wholeFramesShowingOneLess);
        EXPECT_EQ(fade.end, c.call.direction == Direction::FromColor ? values : Flat(c.call.flat));
    }
}

TEST(FadeTest, FramesOfSingleComponents) {
    struct Case {
        const char* fault;
        FadeCall call;
        std::uint8_t value;  // the varying end: target palette value or starting table value
        std::vector<int> frames;
    };
    const std::vector<Case> cases = {
        {"white flash to 0: a hair below 40, 18 and 3 would not show",
         {Direction::FromColor, 63, 20},
         0,
         {59, 56, 53, 50, 47, 44, 40, 37, 34, 31, 28, 25, 22, 18, 15, 12, 9, 6, 3}},
        {"white flash to 5: frame 10 shows 33 where the exact value is 34",
         {Direction::FromColor, 63, 20},
         5,
         {60, 57, 54, 51, 48, 45, 42, 39, 36, 33, 31, 28, 25, 22, 19, 16, 13, 10, 7}},
        {"fade-in to 63: frame j shows j",
         {Direction::FromColor, 0, 63},
         63,
         [] {
             std::vector<int> frames;
             for (int j = 1; j <= 62; ++j) frames.push_back(j);
             return frames;
         }()},
        {"fade-in to 1: 0 until the end values",
         {Direction::FromColor, 0, 63},
         1,
         std::vector<int>(62, 0)},
        {"fade-out from 21: every third frame lower, 0 from frame 60",
         {Direction::ToColor, 0, 63},
         21,
         [] {
             std::vector<int> frames;
             for (int j = 1; j <= 62; ++j) frames.push_back(20 - j / 3);
             return frames;
         }()},
        {"to white from 25: frame 5 shows 43 where the exact value is 44",
         {Direction::ToColor, 63, 10},
         25,
         {28, 32, 36, 40, 43, 47, 51, 55, 59}},
        {"to white from 0", {Direction::ToColor, 63, 10}, 0, {6, 12, 18, 25, 31, 37, 44, 50, 56}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        const Table values = Flat(c.value);
        const ObservedFade fade =
            c.call.direction == Direction::FromColor
                ? Observe(Flat(0), c.call.steps,
                          [&] {
                              FadeFromColor(c.call.flat, c.call.flat, c.call.flat, c.call.steps,
                                            values);
                          })
                : Observe(values, c.call.steps, [&] {
                      FadeToColor(c.call.flat, c.call.flat, c.call.flat, c.call.steps);
                  });
        std::vector<int> shown;
        for (const Table& frame : fade.frames) shown.push_back(frame[0]);
        EXPECT_EQ(shown, c.frames);
        EXPECT_EQ(fade.end, c.call.direction == Direction::FromColor ? values : Flat(c.call.flat));
        EXPECT_EQ(fade.retraceWaits, c.call.steps - 1);
    }
}

TEST(FadeTest, OneStepWritesTheEndValuesWithoutWaiting) {
    const Table target = EveryValue();
    const ObservedFade fade = Observe(Flat(7), 1, [&] { FadeFromColor(63, 0, 63, 1, target); });
    EXPECT_TRUE(fade.frames.empty());
    EXPECT_EQ(fade.retraceWaits, 0);
    EXPECT_EQ(fade.end, target);
}

TEST(FadeTest, TwoStepsShowOneHalfWayFrame) {
    const ObservedFade fade = Observe(Flat(0), 2, [] { FadeToColor(63, 10, 0, 2); });
    ASSERT_EQ(fade.frames.size(), 1u);
    EXPECT_EQ(fade.retraceWaits, 1);
    for (int i = 0; i < pc::kDacBytes; i += 3) {
        EXPECT_EQ(fade.frames[0][i], 31);  // 31.5 truncated
        EXPECT_EQ(fade.frames[0][i + 1], 5);
        EXPECT_EQ(fade.frames[0][i + 2], 0);
    }
    for (int i = 0; i < pc::kDacBytes; i += 3) {
        EXPECT_EQ(fade.end[i], 63);
        EXPECT_EQ(fade.end[i + 1], 10);
        EXPECT_EQ(fade.end[i + 2], 0);
    }
}

TEST(FadeTest, FadeToTheColourAlreadyShownStillTakesEveryFrame) {
    const ObservedFade fade = Observe(Flat(42), 63, [] { FadeToColor(42, 42, 42, 63); });
    EXPECT_EQ(fade.retraceWaits, 62);
    ASSERT_EQ(fade.frames.size(), 62u);
    for (const Table& frame : fade.frames) EXPECT_EQ(frame, Flat(42));
    EXPECT_EQ(fade.end, Flat(42));
}

TEST(FadeTest, ZeroStepsIsADivisionByZeroBeforeAnyFrame) {
    test::TestMachine tm;
    SetGraphicsMode();
    WritePalette(Flat(9));
    const Table target = EveryValue();
    const pc::ProgramEnd end = test::RunProgram([&] { FadeFromColor(0, 0, 0, 0, target); });
    EXPECT_EQ(end.code, pc::kRunErrorDivisionByZero);
    EXPECT_EQ(tm.machine.retraceWaits(), 0);
    EXPECT_EQ(tm.machine.dac().table(), Flat(9));
}

}  // namespace
}  // namespace tovel
