// A displayed VGA frame as the 8-bit colour picture a recording starts from, at the frame's
// own size: a picture's 320 x 200 pixels through the colour table, a text screen as the VGA
// scans it, 720 x 400, in FFmpeg's bgr0. The recorder scales it sharply to the recording's
// size, one for both: every picture pixel an exact block there, the text screen scaled into
// the same frame.
#pragma once

#include <cstdint>
#include <span>

#include "display/display_image.h"
#include "display/pixel_layout.h"
#include "display/sharp_scale.h"
#include "machine/machine.h"

namespace display {

inline constexpr int kBytesPerPixel = kPixel32Bytes;  // blue, green, red, unused (bgr0)
inline constexpr std::size_t kLargestFrameImageBytes =
    static_cast<std::size_t>(kLargestScanWidth) * kDisplayHeight * kBytesPerPixel;

// out holds kLargestFrameImageBytes; the size drawn, rows without padding.
PixelArea RenderFrameImage(const pc::FrameView& frame, std::span<std::uint8_t> out);
// The size of an image drawn so, from its bytes.
PixelArea FrameImageArea(std::size_t bytes);

}  // namespace display
