// The VGA's scan of a text screen: each cell's glyph line leftmost dot first, in its
// colours, the blink bit and the cursor as the VGA shows them; and the scanned image.
#include "display/display_image.h"

#include <gtest/gtest.h>

#include <vector>

#include "display/frame_fixture.h"
#include "machine/frames.h"
#include "machine/text_font.h"

namespace display {
namespace {

constexpr std::uint8_t kWhiteOnBlue = 0x1F;
constexpr std::uint8_t kBlinkingYellowOnCyan = 0xBE;  // the blink bit over background 3

std::vector<std::uint8_t> Line(std::uint8_t foreground, std::uint8_t background,
                               std::uint8_t bits) {
    std::vector<std::uint8_t> dots;
    for (int x = 0; x < pc::kTextGlyphWidth; ++x)
        dots.push_back((bits & (0x80 >> x)) ? foreground : background);
    return dots;
}

TEST(DisplayImage, TextCellsScanAsTheVgaShowsThem) {
    // 'L' has its two leftmost dots set on line 2, which tells the bits' order.
    const std::uint8_t lBits = pc::kTextFont['L' * pc::kTextGlyphHeight + 2];
    ASSERT_NE(lBits, 0) << "the font's L";
    // Cell 0 holds the character; the cursor is in cell 1, blank in light grey on black.
    constexpr int kCharacterCell = 0;
    constexpr int kCursorCell = 1;
    struct Case {
        const char* fault;
        char character;
        std::uint8_t attribute;
        std::int64_t frameNumber;
        int cell;
        int line;
        std::vector<std::uint8_t> dots;
    };
    const std::vector<Case> cases = {
        {"a glyph's dots are not its font bits leftmost first", 'L', kWhiteOnBlue, 0,
         kCharacterCell, 2, Line(15, 1, lBits)},
        {"a blank is not its background", ' ', kWhiteOnBlue, 0, kCharacterCell, 2, Line(15, 1, 0)},
        {"the blink bit is taken as a bright background", 'L', kBlinkingYellowOnCyan, 0,
         kCharacterCell, 2, Line(14, 3, lBits)},
        {"a blinking character shows in its hidden frames", 'L', kBlinkingYellowOnCyan,
         pc::kCharacterBlinkFrames, kCharacterCell, 2, Line(14, 3, 0)},
        {"the cursor does not underline its cell", 'L', kWhiteOnBlue, 0, kCursorCell,
         kCursorFirstLine, Line(7, 0, 0xFF)},
        {"the cursor's underline is thinner than two lines", 'L', kWhiteOnBlue, 0, kCursorCell,
         kCursorLastLine, Line(7, 0, 0xFF)},
        {"the cursor covers a line above its underline", 'L', kWhiteOnBlue, 0, kCursorCell,
         kCursorFirstLine - 1, Line(7, 0, 0)},
        {"the cursor shows in its hidden frames", 'L', kWhiteOnBlue, pc::kCursorBlinkFrames,
         kCursorCell, kCursorFirstLine, Line(7, 0, 0)},
        {"the cursor shows in another cell", ' ', kWhiteOnBlue, 0, kCharacterCell, kCursorFirstLine,
         Line(15, 1, 0)},
    };
    for (const Case& c : cases) {
        pc::TextScreen text;
        text.Write(std::string(1, c.character), c.attribute);
        ASSERT_EQ(text.cursorColumn(), kCursorCell);
        std::vector<std::uint8_t> row(kDisplayWidth);
        ScanTextRow(text, c.frameNumber, c.line, row.data());
        const auto cell = row.begin() + c.cell * pc::kTextGlyphWidth;
        EXPECT_EQ(std::vector<std::uint8_t>(cell, cell + pc::kTextGlyphWidth), c.dots) << c.fault;
    }
}

TEST(DisplayImage, TheScannedTextIsItsNumbersInTheTextPalette) {
    test::FrameFixture fixture;
    fixture.text.Write("Tovel", kWhiteOnBlue);
    std::vector<std::uint8_t> rgb(kDisplayRgbBytes);
    RenderDisplay(fixture.Text(), rgb);
    std::vector<std::uint8_t> row(kDisplayWidth);
    for (int y = 0; y < kDisplayHeight; ++y) {
        ScanTextRow(fixture.text, 0, y, row.data());
        for (int x = 0; x < kDisplayWidth; ++x)
            for (int c = 0; c < kDisplayDotBytes; ++c)
                ASSERT_EQ(rgb[(y * kDisplayWidth + x) * kDisplayDotBytes + c],
                          pc::Expand6To8(kTextPalette[row[x]][c]))
                    << "at " << x << ", " << y;
    }
    EXPECT_THROW(RenderDisplay(fixture.Text(), std::span(rgb).first(kDisplayRgbBytes - 1)),
                 std::invalid_argument)
        << "an image too small for the scan is written past its end";
}

}  // namespace
}  // namespace display
