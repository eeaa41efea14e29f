// The display renderer: colour-table pixels as 2 x 2 blocks, or text cells through the font.
#include "machine/display_image.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "machine/frames.h"
#include "machine/text_font.h"

namespace pc {
namespace {

constexpr std::size_t kDisplayRowBytes = kDisplayWidth * kDisplayDotBytes;
constexpr std::uint8_t kDark = 0x2A;    // two thirds of 63
constexpr std::uint8_t kBright = 0x3F;  // full
constexpr std::uint8_t kLift = 0x15;    // the third that brightens the dark colours
constexpr std::uint8_t kForegroundMask = 0x0F;
constexpr std::uint8_t kBackgroundMask = 0x07;
constexpr int kBackgroundShift = 4;
constexpr std::uint8_t kLeftmostDot = 0x80;  // a glyph row's bit 7
constexpr std::uint8_t kWholeRow = 0xFF;

void RenderGraphics(const FrameView& frame, std::span<std::uint8_t> rgb) {
    const RgbTable colours = ExpandDac(*frame.dac);
    for (int y = 0; y < kScreenHeight; ++y) {
        std::uint8_t* row = rgb.data() + y * kGraphicsPixelDots * kDisplayRowBytes;
        std::uint8_t* dot = row;
        for (int x = 0; x < kScreenWidth; ++x) {
            const auto& colour = colours[frame.pixels[y * kScreenWidth + x]];
            for (int i = 0; i < kGraphicsPixelDots; ++i, dot += kDisplayDotBytes)
                std::memcpy(dot, colour.data(), kDisplayDotBytes);
        }
        for (int copy = 1; copy < kGraphicsPixelDots; ++copy)
            std::memcpy(row + copy * kDisplayRowBytes, row, kDisplayRowBytes);
    }
}

void RenderText(const FrameView& frame, std::span<std::uint8_t> rgb) {
    std::array<std::array<std::uint8_t, kDisplayDotBytes>, kTextColours> colours;
    for (int i = 0; i < kTextColours; ++i)
        for (int c = 0; c < kDisplayDotBytes; ++c) colours[i][c] = Expand6To8(kTextPalette[i][c]);
    const TextScreen& text = *frame.text;
    const bool cursor = CursorShown(frame.number);
    const bool blinking = BlinkingShown(frame.number);
    for (int row = 0; row < kTextRows; ++row) {
        for (int column = 0; column < kTextColumns; ++column) {
            const TextCell cell = text.At(row, column);
            const auto& foreground = colours[cell.attribute & kForegroundMask];
            const auto& background =
                colours[(cell.attribute >> kBackgroundShift) & kBackgroundMask];
            const bool hidden = (cell.attribute & kAttributeBlink) && !blinking;
            const bool hasCursor =
                cursor && row == text.cursorRow() && column == text.cursorColumn();
            const std::uint8_t* glyph = kTextFont + cell.character * kGlyphHeight;
            for (int line = 0; line < kGlyphHeight; ++line) {
                std::uint8_t bits = hidden ? 0 : glyph[line];
                if (hasCursor && line >= kCursorFirstLine && line <= kCursorLastLine)
                    bits = kWholeRow;
                std::uint8_t* dot = rgb.data() + (row * kGlyphHeight + line) * kDisplayRowBytes +
                                    column * kGlyphWidth * kDisplayDotBytes;
                for (int x = 0; x < kGlyphWidth; ++x, dot += kDisplayDotBytes) {
                    const bool set = bits & (kLeftmostDot >> x);
                    std::memcpy(dot, (set ? foreground : background).data(), kDisplayDotBytes);
                }
            }
        }
    }
}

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

void RenderDisplay(const FrameView& frame, std::span<std::uint8_t> rgb) {
    if (rgb.size() < static_cast<std::size_t>(kDisplayRgbBytes))
        throw std::invalid_argument("RenderDisplay: the image is smaller than 640 x 400");
    if (frame.textMode() && frame.text)
        RenderText(frame, rgb);
    else
        RenderGraphics(frame, rgb);
}

}  // namespace pc
