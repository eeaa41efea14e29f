// The VGA's scanned image of a frame, as the monitor draws its 400 lines: 640 x 400 in both
// modes. Mode 13h shows each of its 320 x 200 pixels as a 2 x 2 block through the colour
// table; text mode shows 80 x 25 cells of the 8 x 16 font in the sixteen colours of the
// default text palette, with the cursor. The text screen's dots are scanned here, a row at
// a time, as numbers of those sixteen colours (frame_pixels.h turns them into pixels).
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "machine/machine.h"

namespace display {

inline constexpr int kDisplayWidth = 640;
inline constexpr int kDisplayHeight = 400;
inline constexpr int kDisplayDotBytes = 3;  // red, green, blue
inline constexpr int kDisplayRgbBytes = kDisplayWidth * kDisplayHeight * kDisplayDotBytes;
// Both modes fill the 640 x 400 image exactly: mode 13h's pixel is 2 x 2 scanned dots.
inline constexpr int kGraphicsPixelDots = kDisplayWidth / pc::kScreenWidth;

// The cursor of mode 03h: an underline on these lines of its 16-line cell.
inline constexpr int kCursorFirstLine = 13;
inline constexpr int kCursorLastLine = 14;

// The text palette that a mode 03h set loads, as 6-bit red, green, blue per colour 0..15.
inline constexpr int kTextColours = 16;
extern const std::array<std::array<std::uint8_t, 3>, kTextColours> kTextPalette;

// Scan line y (0..399) of a text screen as shown in frame frameNumber (its cursor and
// blinking characters shown or not): a colour number 0..15 for each of its 640 dots.
void ScanTextRow(const pc::TextScreen& text, std::int64_t frameNumber, int y, std::uint8_t* dots);

// rgb holds kDisplayRgbBytes: red, green, blue for each of 640 x 400 dots, rows packed.
void RenderDisplay(const pc::FrameView& frame, std::span<std::uint8_t> rgb);

}  // namespace display
