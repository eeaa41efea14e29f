// The VGA's scanned image of a frame, as the monitor draws its 400 lines. Mode 13h shows
// each of its 320 x 200 pixels as a 2 x 2 block of dots through the colour table, 640 x 400
// on the 25.175 MHz dot clock; text mode runs the 28.322 MHz one and scans each of its
// 80 x 25 cells as 9 x 16 dots, 720 x 400: the 8 x 16 font and a ninth column, in the
// sixteen colours of the default text palette, with the cursor. The monitor stretches
// both to the same 4:3 picture, so a text dot is narrower than a picture's. The text
// screen's dots are scanned here, a row at a time, as numbers of those sixteen colours
// (frame_pixels.h turns them into pixels).
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "machine/machine.h"

namespace display {

// The 400 lines both modes scan.
inline constexpr int kDisplayHeight = 400;
// A picture scanned: each of its pixels 2 x 2 dots.
inline constexpr int kPictureScanWidth = 640;
inline constexpr int kGraphicsPixelDots = kPictureScanWidth / pc::kScreenWidth;
// A text screen scanned: 9 dots a cell across, the glyph's 8 and one more.
inline constexpr int kTextCellDots = 9;
inline constexpr int kTextScanWidth = 720;  // a number alone: the page's build reads it
static_assert(kTextScanWidth == pc::kTextColumns * kTextCellDots);
static_assert(kDisplayHeight == pc::kTextRows * pc::kTextGlyphHeight);
static_assert(kDisplayHeight == pc::kScreenHeight * kGraphicsPixelDots);
inline constexpr int kLargestScanWidth = kTextScanWidth;

inline constexpr int kDisplayDotBytes = 3;  // red, green, blue
// The most bytes a scanned image takes in red, green and blue: a text screen's.
inline constexpr int kLargestDisplayRgbBytes =
    kLargestScanWidth * kDisplayHeight * kDisplayDotBytes;

// The line-drawing characters, whose eighth column the VGA repeats into the ninth so that
// their lines join across cells; every other character's ninth column is its background.
inline constexpr std::uint8_t kFirstLineDrawing = 0xC0;
inline constexpr std::uint8_t kLastLineDrawing = 0xDF;

// The cursor of mode 03h: an underline on these lines of its 16-line cell, across all 9
// dots.
inline constexpr int kCursorFirstLine = 13;
inline constexpr int kCursorLastLine = 14;

// The text palette that a mode 03h set loads, as 6-bit red, green, blue per colour 0..15.
inline constexpr int kTextColours = 16;
extern const std::array<std::array<std::uint8_t, 3>, kTextColours> kTextPalette;

// Scan line y (0..399) of a text screen as shown in frame frameNumber (its cursor and
// blinking characters shown or not): a colour number 0..15 for each of its 720 dots.
void ScanTextRow(const pc::TextScreen& text, std::int64_t frameNumber, int y, std::uint8_t* dots);

// The frame as the monitor's scan, red, green, blue for each dot, rows packed: a picture's
// 640 x 400, a text screen's 720 x 400. rgb holds at least that; its width is returned.
int RenderDisplay(const pc::FrameView& frame, std::span<std::uint8_t> rgb);

}  // namespace display
