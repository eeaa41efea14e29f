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

// A cell's 9 dots: the glyph's 8 bits leftmost first, then the ninth dot.
std::vector<std::uint8_t> Line(std::uint8_t foreground, std::uint8_t background, std::uint8_t bits,
                               bool ninthLit = false) {
    std::vector<std::uint8_t> dots;
    for (int x = 0; x < pc::kTextGlyphWidth; ++x)
        dots.push_back((bits & (0x80 >> x)) ? foreground : background);
    dots.push_back(ninthLit ? foreground : background);
    return dots;
}

std::vector<std::uint8_t> CellDots(const pc::TextScreen& text, std::int64_t frameNumber, int line,
                                   int column) {
    std::vector<std::uint8_t> row(kTextScanWidth);
    ScanTextRow(text, frameNumber, line, row.data());
    const auto cell = row.begin() + column * kTextCellDots;
    return {cell, cell + kTextCellDots};
}

TEST(DisplayImage, TextCellsScanAsTheVgaShowsThem) {
    // 'L' has its two leftmost dots set on line 2, which tells the bits' order.
    const std::uint8_t lBits = pc::kTextFont['L' * pc::kTextGlyphHeight + 2];
    ASSERT_NE(lBits, 0) << "the font's L";
    // Cell 0 holds the character; the cursor is in cell 1, blank in light grey on black.
    constexpr int kCharacterCell = 0;
    constexpr int kCursorCell = 1;
    constexpr std::int64_t kFirstBlinkHidden = pc::kCharacterBlinkPeriodFrames / 2;
    constexpr std::int64_t kFirstCursorHidden = pc::kCursorBlinkPeriodFrames / 2;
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
         kFirstBlinkHidden, kCharacterCell, 2, Line(14, 3, 0)},
        {"the cursor does not underline its whole cell", 'L', kWhiteOnBlue, 0, kCursorCell,
         kCursorFirstLine, Line(7, 0, 0xFF, true)},
        {"the cursor's underline is thinner than two lines", 'L', kWhiteOnBlue, 0, kCursorCell,
         kCursorLastLine, Line(7, 0, 0xFF, true)},
        {"the cursor covers a line above its underline", 'L', kWhiteOnBlue, 0, kCursorCell,
         kCursorFirstLine - 1, Line(7, 0, 0)},
        {"the cursor shows in its hidden frames", 'L', kWhiteOnBlue, kFirstCursorHidden,
         kCursorCell, kCursorFirstLine, Line(7, 0, 0)},
        {"the cursor shows in another cell", ' ', kWhiteOnBlue, 0, kCharacterCell, kCursorFirstLine,
         Line(15, 1, 0)},
    };
    for (const Case& c : cases) {
        pc::TextScreen text;
        text.Write(std::string(1, c.character), c.attribute);
        ASSERT_EQ(text.cursorColumn(), kCursorCell);
        EXPECT_EQ(CellDots(text, c.frameNumber, c.line, c.cell), c.dots) << c.fault;
    }
}

// The ninth dot of a cell: the eighth repeated for the line-drawing characters C0h to DFh
// alone, else the background; at the screen's first and last column alike.
TEST(DisplayImage, TheNinthColumnRepeatsOnlyTheLineDrawingCharacters) {
    constexpr int kLastColumn = pc::kTextColumns - 1;
    constexpr std::uint8_t kEighthDot = 0x01;
    struct Case {
        const char* fault;
        std::uint8_t character;
        int column;
        bool ninthRepeats;
    };
    const std::vector<Case> cases = {
        {"a line-drawing character's lines break between cells", 0xC4, 0, true},
        {"the last column's line drawing is cut short", 0xC4, kLastColumn, true},
        {"the line drawing's first character is not repeated", 0xC0, 0, true},
        {"the line drawing's last character is not repeated", 0xDF, kLastColumn, true},
        {"the full block leaves a gap between cells", 0xDB, kLastColumn, true},
        {"a shade before the line drawing is repeated", 0xB1, 0, false},
        {"a symbol past the line drawing is repeated", 0xF4, kLastColumn, false},
        {"a shade at the last column is repeated", 0xB2, kLastColumn, false},
        {"a letter at the first column is not its background", 'M', 0, false},
        {"a letter at the last column is not its background", 'M', kLastColumn, false},
    };
    for (const Case& c : cases) {
        pc::TextScreen text;
        text.Write(std::string(c.column, ' '), kWhiteOnBlue);
        text.Write(std::string(1, static_cast<char>(c.character)), kWhiteOnBlue);
        ASSERT_NE(text.cursorColumn(), c.column) << "the cursor is elsewhere";
        bool eighthSet = false;
        for (int line = 0; line < pc::kTextGlyphHeight; ++line) {
            const std::uint8_t bits = pc::kTextFont[c.character * pc::kTextGlyphHeight + line];
            eighthSet = eighthSet || (bits & kEighthDot);
            EXPECT_EQ(CellDots(text, 0, line, c.column),
                      Line(15, 1, bits, c.ninthRepeats && (bits & kEighthDot)))
                << c.fault << " (line " << line << ")";
        }
        if (c.character != 'M') {
            EXPECT_TRUE(eighthSet) << c.fault << ": no eighth dot to repeat";
        }
    }
}

// Over 64 frames the cursor shows 8 and hides 8 in turn, a blinking character 16 and 16,
// both shown in frame 0.
TEST(DisplayImage, TheCursorBlinksEvery16FramesAndCharactersEvery32) {
    constexpr int kFrames = 64;
    pc::TextScreen text;
    text.Write("L", kBlinkingYellowOnCyan);
    const std::uint8_t lBits = pc::kTextFont['L' * pc::kTextGlyphHeight + 2];
    std::string cursor;
    std::string blinking;
    for (int frame = 0; frame < kFrames; ++frame) {
        cursor += CellDots(text, frame, kCursorFirstLine, 1) == Line(7, 0, 0xFF, true) ? '#' : '.';
        blinking += CellDots(text, frame, 2, 0) == Line(14, 3, lBits) ? '#' : '.';
    }
    const std::string eight = std::string(8, '#') + std::string(8, '.');
    const std::string sixteen = std::string(16, '#') + std::string(16, '.');
    EXPECT_EQ(cursor, eight + eight + eight + eight) << "the cursor's blink";
    EXPECT_EQ(blinking, sixteen + sixteen) << "the blinking characters'";
}

TEST(DisplayImage, TheScannedTextIsItsNumbersInTheTextPalette) {
    test::FrameFixture fixture;
    fixture.text.Write("Tovel", kWhiteOnBlue);
    std::vector<std::uint8_t> rgb(kLargestDisplayRgbBytes);
    EXPECT_EQ(RenderDisplay(fixture.Text(), rgb), kTextScanWidth) << "9 dots a cell";
    std::vector<std::uint8_t> row(kTextScanWidth);
    for (int y = 0; y < kDisplayHeight; ++y) {
        ScanTextRow(fixture.text, 0, y, row.data());
        for (int x = 0; x < kTextScanWidth; ++x)
            for (int c = 0; c < kDisplayDotBytes; ++c)
                ASSERT_EQ(rgb[(y * kTextScanWidth + x) * kDisplayDotBytes + c],
                          pc::Expand6To8(kTextPalette[row[x]][c]))
                    << "at " << x << ", " << y;
    }
    EXPECT_THROW(RenderDisplay(fixture.Text(), std::span(rgb).first(kLargestDisplayRgbBytes - 1)),
                 std::invalid_argument)
        << "an image too small for the scan is written past its end";
}

}  // namespace
}  // namespace display
