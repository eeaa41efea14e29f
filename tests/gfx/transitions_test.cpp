// The reveal and the wipe, seen through the frames the machine displays. To see when each
// line or block is copied, the picture is repainted with a new generation number at every
// displayed frame (a frame is displayed while a retrace wait is under way): what ends up on
// the screen tells, pixel by pixel, how many retrace waits came before its last copy.
#include "gfx/transitions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "gfx/screen.h"
#include "harness/test_machine.h"

namespace tovel {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Transition = std::function<void(std::span<const std::uint8_t, pc::kScreenBytes>)>;

// Fills the picture with 1 + the number of frames displayed so far.
struct GenerationPainter : pc::MachineObserver {
    explicit GenerationPainter(Bytes& picture) : picture(picture) { Paint(); }
    void OnFrame(const pc::FrameView& frame) override {
        ++frames;
        Paint();
        shown.emplace_back(frame.pixels.begin(), frame.pixels.end());
    }
    void Paint() {
        std::fill(picture.begin(), picture.end(), static_cast<std::uint8_t>(frames + 1));
    }

    Bytes& picture;
    int frames = 0;
    std::vector<Bytes> shown;  // the screen as each frame displayed it
};

struct Painted {
    Bytes screen;
    std::vector<Bytes> shown;
    std::int64_t retraceWaits = 0;
};

Painted RunPainted(const Transition& transition) {
    test::TestMachine tm;
    SetGraphicsMode();
    Bytes picture(pc::kScreenBytes);
    GenerationPainter painter(picture);
    tm.machine.AddObserver(&painter);
    transition(std::span<const std::uint8_t, pc::kScreenBytes>(picture.data(), pc::kScreenBytes));
    tm.machine.RemoveObserver(&painter);
    return {Bytes(pc::Screen().begin(), pc::Screen().end()), painter.shown,
            tm.machine.retraceWaits()};
}

std::uint8_t At(const Bytes& screen, int x, int y) {
    return screen[y * pc::kScreenWidth + x];
}

TEST(Transitions, ScreenEqualsThePictureAfterwards) {
    struct Case {
        const char* fault;
        Transition transition;
    };
    const std::vector<Case> cases = {
        {"the reveal leaves a line of the picture uncopied or touches the colour table",
         InterlaceReveal},
        {"the wipe leaves a block of the picture uncopied or touches the colour table", BlockWipe}};
    for (const Case& c : cases) {
        test::TestMachine tm;
        SetGraphicsMode();
        Bytes picture(pc::kScreenBytes);
        for (int i = 0; i < pc::kScreenBytes; ++i)
            picture[i] = static_cast<std::uint8_t>((i % 251) + (i / 320));
        auto screen = pc::Screen();
        std::transform(picture.begin(), picture.end(), screen.begin(),
                       [](std::uint8_t v) { return static_cast<std::uint8_t>(v + 1); });
        c.transition(
            std::span<const std::uint8_t, pc::kScreenBytes>(picture.data(), pc::kScreenBytes));
        EXPECT_TRUE(std::equal(picture.begin(), picture.end(), screen.begin())) << c.fault;
        EXPECT_EQ(tm.machine.dac().table(), pc::Dac::Table{}) << c.fault;
    }
}

// The passes of the reveal in their order: rows or columns, and the offset of the first.
struct Pass {
    bool rows;
    int offset;
};
constexpr Pass kPasses[] = {{true, 0}, {false, 0}, {true, 2}, {false, 2},
                            {true, 1}, {false, 1}, {true, 3}, {false, 3}};

TEST(InterlaceReveal, WaitsAfterTheFirstAndEveryEighthLineOfEachPass) {
    const Painted run = RunPainted(InterlaceReveal);
    EXPECT_EQ(run.retraceWaits, 68);
    ASSERT_EQ(run.shown.size(), 68u);

    // Generation of each row and column copy: 1 + the waits before it. In a pass the
    // waits come after lines k = 0, 8, 16 ..., so line k has (k + 7) / 8 of the pass's own
    // before it.
    std::vector<int> rowGeneration(pc::kScreenHeight), columnGeneration(pc::kScreenWidth);
    int waitsBefore = 0;
    for (const Pass& pass : kPasses) {
        const int lines = (pass.rows ? pc::kScreenHeight : pc::kScreenWidth) / 4;
        for (int k = 0; k < lines; ++k)
            (pass.rows ? rowGeneration : columnGeneration)[4 * k + pass.offset] =
                1 + waitsBefore + (k + 7) / 8;
        waitsBefore += (lines + 7) / 8;
    }
    ASSERT_EQ(waitsBefore, 68);
    int wrong = 0;
    for (int y = 0; y < pc::kScreenHeight; ++y)
        for (int x = 0; x < pc::kScreenWidth; ++x)
            wrong += At(run.screen, x, y) != std::max(rowGeneration[y], columnGeneration[x]);
    EXPECT_EQ(wrong, 0) << "pixels whose last copy came after another number of waits";

    // The first wait follows row 0 alone; the last follows column 291, and columns 295 to
    // 319 run on without one.
    const Bytes& first = run.shown.front();
    EXPECT_EQ(std::count(first.begin(), first.end(), 1), pc::kScreenWidth);
    EXPECT_EQ(At(first, 319, 0), 1);
    EXPECT_EQ(At(run.screen, 291, 100), 68);
    EXPECT_EQ(At(run.screen, 295, 100), 69);
}

TEST(BlockWipe, CopiesTheBlocksInTheOrderOfItsTable) {
    const Painted run = RunPainted(BlockWipe);
    EXPECT_EQ(run.retraceWaits, 32) << "two waits before each step and none after the last";
    ASSERT_EQ(run.shown.size(), 32u);
    const Bytes& first = run.shown.front();
    EXPECT_TRUE(std::all_of(first.begin(), first.end(), [](std::uint8_t v) { return v == 0; }))
        << "a block copied before the first wait";

    // Step of block (X, Y), counted from 0; its blocks are copied after 2 * (step + 1) waits.
    const int table[4][4] = {{0, 4, 8, 12}, {13, 1, 5, 9}, {10, 14, 2, 6}, {7, 11, 15, 3}};
    int wrong = 0;
    for (int y = 0; y < pc::kScreenHeight; ++y)
        for (int x = 0; x < pc::kScreenWidth; ++x) {
            const int step = table[(y / 10) % 4][(x / 10) % 4];
            wrong += At(run.screen, x, y) != 1 + 2 * (step + 1);
        }
    EXPECT_EQ(wrong, 0) << "pixels copied in another step (or by a block past the screen edge)";
    // The wrap of X: in the last step block row 3 ends at X = 2.
    EXPECT_EQ(At(run.screen, 20, 30), 1 + 2 * 16);
    EXPECT_EQ(At(run.screen, 29, 39), 1 + 2 * 16);
}

}  // namespace
}  // namespace tovel
