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

// The cursor shows for 16 frames and hides for 16, as the VGA blinks it; a character
// whose attribute has the blink bit shows for 32 frames and hides for 32.
inline constexpr std::int64_t kCursorBlinkFrames = 16;
inline constexpr std::int64_t kCharacterBlinkFrames = 32;
constexpr bool CursorShown(std::int64_t frame) {
    return frame / kCursorBlinkFrames % 2 == 0;
}
constexpr bool BlinkingShown(std::int64_t frame) {
    return frame / kCharacterBlinkFrames % 2 == 0;
}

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
