// A displayed VGA frame as the 8-bit colour picture a recording stores, (320 x 200) times
// N: in mode 13h every pixel through the colour table as an N x N block; a text screen
// as the VGA scans it (640 x 400), scaled sharply to that size.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "machine/machine.h"

namespace outputs {

inline constexpr int kBytesPerPixel = 4;  // blue, green, red, unused (FFmpeg's bgr0)

class FrameImage {
  public:
    explicit FrameImage(int scale);
    // out holds (320 * scale) x (200 * scale) pixels, rows without padding.
    void Render(const pc::FrameView& frame, std::span<std::uint8_t> out);

  private:
    void RenderPicture(const pc::FrameView& frame, std::span<std::uint8_t> out) const;
    int scale_;
    std::vector<std::uint8_t> scanned_;  // a text screen at 640 x 400, RGB
    std::vector<std::uint8_t> scaled_;   // and at the recording's size
};

}  // namespace outputs
