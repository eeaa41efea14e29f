// What the hosts and outputs do with displayed frames: tell a frame that looks like the
// one before, and turn the colour table into 8-bit colours.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "machine/machine.h"

namespace pc {

// On the PC's 4:3 monitor a mode 13h pixel is 1.2 times as tall as it is wide, its width to
// its height 5:6: the 320 x 200 frame shows as 320 x 240 square pixels would.
inline constexpr int kPixelAspectWidth = 5;
inline constexpr int kPixelAspectHeight = 6;
inline constexpr int kShownWidth = kScreenWidth;
inline constexpr int kShownHeight = kScreenHeight * kPixelAspectHeight / kPixelAspectWidth;
// Text mode scans 720 x 400 dots onto the same 4:3 picture: a dot's width to its height is
// (4 / 720) : (3 / 400), 20:27.
inline constexpr int kTextPixelAspectWidth = 20;
inline constexpr int kTextPixelAspectHeight = 27;

// The VGA blinks the cursor every 16 frames, 8 shown and 8 hidden, and a character whose
// attribute has the blink bit every 32, 16 shown and 16 hidden.
// Frame 0 starts a period shown.
inline constexpr std::int64_t kCursorBlinkPeriodFrames = 16;
inline constexpr std::int64_t kCharacterBlinkPeriodFrames = 32;
constexpr bool CursorShown(std::int64_t frame) {
    return frame % kCursorBlinkPeriodFrames < kCursorBlinkPeriodFrames / 2;
}
constexpr bool BlinkingShown(std::int64_t frame) {
    return frame % kCharacterBlinkPeriodFrames < kCharacterBlinkPeriodFrames / 2;
}
// The cursor's period divides the characters': a text screen looks the same again after
// this many frames (a number alone: the page's build reads it).
inline constexpr std::int64_t kTextBlinkCycleFrames = 32;
static_assert(kTextBlinkCycleFrames == kCharacterBlinkPeriodFrames &&
              kTextBlinkCycleFrames % kCursorBlinkPeriodFrames == 0);

// The last frame kept, to tell whether the next one looks the same, and to show it again.
class LastFrame {
  public:
    bool Same(const FrameView& frame) const;
    // Keeps the frame unless it looks exactly like the one kept; true when it was kept.
    bool Keep(const FrameView& frame);

    bool empty() const { return !kept_; }
    // The frame kept, pointing into this object.
    FrameView view() const;
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    const Dac::Table& dac() const { return dac_; }

  private:
    bool kept_ = false;
    std::int64_t number_ = 0;
    Nanos time_ = 0;
    std::uint8_t mode_ = kModeGraphics;
    std::vector<std::uint8_t> pixels_;
    Dac::Table dac_{};
    TextScreen text_;
};

// Each colour-table entry as 8-bit red, green and blue.
using RgbTable = std::array<std::array<std::uint8_t, 3>, Dac::kEntries>;
RgbTable ExpandDac(const Dac::Table& dac);

}  // namespace pc
