// The screen and colour-table primitives on a headless machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "gfx/screen.h"
#include "harness/test_machine.h"

namespace tovel {
namespace {

// Tests drawing, the colour table and the retrace wait against a simulated machine. Each test
// builds its own TestMachine, which the free functions under test then act on, so no pixels,
// colours or clock carry over between tests. Results are read back through the primitives
// themselves, through the raw screen bytes or from the machine's clock. CountColor scans the whole
// screen, so a stray pixel anywhere changes its count.
int CountColor(std::uint8_t color) {
    const auto screen = pc::Screen();
    return static_cast<int>(std::count(screen.begin(), screen.end(), color));
}

TEST(FillBox, FillsExactlyTheBoxBetweenItsCorners) {
    struct Case {
        const char* fault;
        std::uint16_t x1, y1, x2, y2;
        int pixels;
        std::uint16_t insideX, insideY;
        std::uint16_t outsideX, outsideY;
    };
    // Both corners belong to the box: 5 to 10 by 15 to 20 is 6 * 6 = 36 pixels. In the last case
    // 20 columns by 3 rows give 60, and the outside pixel (0, 13) is the byte right after (319,
    // 12), where a row one pixel too long would spill.
    const std::vector<Case> cases = {
        {"corners given the wrong way round are not exchanged", 10, 20, 5, 15, 36, 5, 15, 11, 20},
        {"a one-pixel box is empty or too large", 7, 9, 7, 9, 1, 7, 9, 8, 9},
        {"an odd width loses or adds its last pixel", 0, 0, 2, 0, 3, 2, 0, 3, 0},
        {"the whole screen is not reached", 0, 0, 319, 199, 64000, 319, 199, 0, 0},
        {"rows do not advance by exactly 320", 300, 10, 319, 12, 60, 300, 12, 0, 13},
    };
    for (const Case& c : cases) {
        // A new machine for each case keeps the pixels of the previous box out of the count.
        test::TestMachine tm;
        SetGraphicsMode();
        FillBox(c.x1, c.y1, c.x2, c.y2, 7);
        EXPECT_EQ(CountColor(7), c.pixels) << c.fault;
        EXPECT_EQ(GetPixel(c.insideX, c.insideY), 7) << c.fault;
        // A box that covers the screen has no outside pixel, so the outside coordinates of that
        // case are not used.
        if (c.pixels < pc::kScreenBytes) {
            EXPECT_EQ(GetPixel(c.outsideX, c.outsideY), 0) << c.fault;
        }
    }
}

TEST(Pixels, CornersMapToTheFirstAndLastBytesOfScreen) {
    test::TestMachine tm;
    SetGraphicsMode();
    const std::vector<std::array<std::uint16_t, 3>> corners = {
        {0, 0, 0}, {319, 0, 319}, {0, 199, 63680}, {319, 199, 63999}};
    std::uint8_t color = 1;
    for (const auto& [x, y, offset] : corners) {
        PutPixel(x, y, color);
        // The byte is checked directly at y * 320 + x, for example 199 * 320 + 319 = 63999.
        // GetPixel alone would not show an offset error that it shared with PutPixel.
        EXPECT_EQ(pc::Screen()[offset], color) << x << "," << y;
        EXPECT_EQ(GetPixel(x, y), color) << x << "," << y;
        ++color;
    }
}

TEST(Palette, WriteThenReadGivesTheSameTable) {
    test::TestMachine tm;
    SetGraphicsMode();
    std::array<std::uint8_t, pc::kDacBytes> written{};
    // Values stay below 64, so the six-bit limit leaves them unchanged. Steps of 7 make
    // neighbouring bytes differ, which exposes swapped or shifted components.
    for (int i = 0; i < pc::kDacBytes; ++i) written[i] = static_cast<std::uint8_t>((i * 7) % 64);
    WritePalette(written);
    std::array<std::uint8_t, pc::kDacBytes> read{};
    ReadPalette(read);
    EXPECT_EQ(read, written);
}

TEST(Palette, ValuesKeepOnlySixBits) {
    test::TestMachine tm;
    // The upper bits are dropped, not clamped: 0xFF becomes 63, but 64 becomes 0. Colour 5
    // occupies bytes 15 to 17, three for each entry.
    SetColor(5, 0xFF, 64, 63);
    std::array<std::uint8_t, pc::kDacBytes> read{};
    ReadPalette(read);
    EXPECT_EQ(read[15], 63);
    EXPECT_EQ(read[16], 0);
    EXPECT_EQ(read[17], 63);
}

TEST(Palette, BlackPaletteBlackensEveryEntryAndLeavesScreenAlone) {
    test::TestMachine tm;
    SetGraphicsMode();
    std::array<std::uint8_t, pc::kDacBytes> bright{};
    bright.fill(40);
    WritePalette(bright);
    FillBox(0, 0, 319, 199, 9);
    BlackPalette();
    std::array<std::uint8_t, pc::kDacBytes> read{};
    ReadPalette(read);
    EXPECT_TRUE(std::all_of(read.begin(), read.end(), [](std::uint8_t v) { return v == 0; }));
    // The pixels must still hold index 9 although that colour now shows as black.
    EXPECT_EQ(CountColor(9), pc::kScreenBytes);
}

TEST(Palette, ShowPictureDoesNotTouchTheColourTable) {
    test::TestMachine tm;
    SetGraphicsMode();
    // With the table black beforehand, any colour that ShowPicture loaded would show up as a
    // nonzero byte.
    BlackPalette();
    std::vector<std::uint8_t> picture(pc::kScreenBytes, 3);
    ShowPicture(std::span<const std::uint8_t, pc::kScreenBytes>(picture.data(), pc::kScreenBytes));
    std::array<std::uint8_t, pc::kDacBytes> read{};
    ReadPalette(read);
    EXPECT_TRUE(std::all_of(read.begin(), read.end(), [](std::uint8_t v) { return v == 0; }));
    EXPECT_EQ(CountColor(3), pc::kScreenBytes);
}

TEST(WaitRetrace, ReturnsAtTheEndOfEachVerticalSyncOncePerFrame) {
    test::TestMachine tm;
    SetGraphicsMode();
    std::vector<pc::Nanos> returns;
    // 71 waits enclose 70 full frame periods, the span measured below.
    for (int i = 0; i < 71; ++i) {
        WaitRetrace();
        returns.push_back(tm.machine.now());
    }
    for (std::size_t i = 0; i < returns.size(); ++i)
        EXPECT_EQ(returns[i], pc::VsyncEnd(static_cast<std::int64_t>(i))) << "wait " << i;
    // 70 frame periods at 70.086 Hz.
    EXPECT_NEAR(pc::ToSeconds(returns[70] - returns[0]), 70 / pc::kFrameRateHz, 1e-6);
    EXPECT_EQ(tm.machine.retraceWaits(), 71);
}

TEST(WaitRetrace, CalledDuringARetraceReturnsWhenThatRetraceEnds) {
    test::TestMachine tm;
    SetGraphicsMode();
    // The middle of sync 3 is a moment when the retrace is already under way; the wait must end
    // with this sync and not run on to sync 4.
    const pc::Nanos during = (pc::VsyncStart(3) + pc::VsyncEnd(3)) / 2;
    tm.machine.AdvanceTo(during);
    WaitRetrace();
    EXPECT_EQ(tm.machine.now(), pc::VsyncEnd(3));
}

}  // namespace
}  // namespace tovel
