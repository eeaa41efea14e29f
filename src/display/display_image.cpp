// The VGA's scan of a text screen: each cell's glyph line in its foreground and background,
// and the ninth dot after it.
#include "display/display_image.h"

#include <cstring>

#include "display/frame_pixels.h"
#include "machine/frames.h"
#include "machine/text_font.h"

namespace display {
namespace {

constexpr std::uint8_t kDark = 0x2A;    // two thirds of 63
constexpr std::uint8_t kBright = 0x3F;  // full
constexpr std::uint8_t kLift = 0x15;    // the third that brightens the dark colours
constexpr std::uint8_t kForegroundMask = 0x0F;
constexpr std::uint8_t kBackgroundMask = 0x07;
constexpr int kBackgroundShift = 4;
constexpr std::uint8_t kLeftmostDot = 0x80;  // a glyph row's bit 7

}  // namespace

// Black, blue, green, cyan, red, magenta, brown, light grey, then the same brightened.
const std::array<std::array<std::uint8_t, 3>, kTextColours> kTextPalette = {{
    {0, 0, 0},
    {0, 0, kDark},
    {0, kDark, 0},
    {0, kDark, kDark},
    {kDark, 0, 0},
    {kDark, 0, kDark},
    {kDark, kLift, 0},
    {kDark, kDark, kDark},
    {kLift, kLift, kLift},
    {kLift, kLift, kBright},
    {kLift, kBright, kLift},
    {kLift, kBright, kBright},
    {kBright, kLift, kLift},
    {kBright, kLift, kBright},
    {kBright, kBright, kLift},
    {kBright, kBright, kBright},
}};

void ScanTextRow(const pc::TextScreen& text, std::int64_t frameNumber, int y, std::uint8_t* dots) {
    const int row = y / pc::kTextGlyphHeight;
    const int line = y % pc::kTextGlyphHeight;
    const bool cursorLine = pc::CursorShown(frameNumber) && row == text.cursorRow() &&
                            line >= kCursorFirstLine && line <= kCursorLastLine;
    const bool blinking = pc::BlinkingShown(frameNumber);
    for (int column = 0; column < pc::kTextColumns; ++column, dots += kTextCellDots) {
        const pc::TextCell cell = text.At(row, column);
        const std::uint8_t foreground = cell.attribute & kForegroundMask;
        const std::uint8_t background = (cell.attribute >> kBackgroundShift) & kBackgroundMask;
        if (cursorLine && column == text.cursorColumn()) {
            std::memset(dots, foreground, kTextCellDots);
            continue;
        }
        const bool hidden = (cell.attribute & pc::kAttributeBlink) && !blinking;
        const std::uint8_t bits =
            hidden ? 0 : pc::kTextFont[cell.character * pc::kTextGlyphHeight + line];
        for (int x = 0; x < pc::kTextGlyphWidth; ++x)
            dots[x] = (bits & (kLeftmostDot >> x)) ? foreground : background;
        const bool lineDrawing =
            cell.character >= kFirstLineDrawing && cell.character <= kLastLineDrawing;
        dots[pc::kTextGlyphWidth] = lineDrawing ? dots[pc::kTextGlyphWidth - 1] : background;
    }
}

int RenderDisplay(const pc::FrameView& frame, std::span<std::uint8_t> rgb) {
    return RenderRgb(frame, ImageSize::kMonitor, rgb).width;
}

}  // namespace display
