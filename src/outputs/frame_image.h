// A displayed VGA frame as the 8-bit colour picture a recording stores: every pixel through
// the colour table, drawn as an N x N block for an upscaled recording.
#pragma once

#include <cstdint>
#include <span>

#include "machine/machine.h"

namespace outputs {

inline constexpr int kBytesPerPixel = 4;  // blue, green, red, unused (FFmpeg's bgr0)

// out holds (320 * scale) x (200 * scale) pixels, rows without padding.
void RenderFrame(const pc::FrameView& frame, int scale, std::span<std::uint8_t> out);

}  // namespace outputs
