// Sharp scaling of a picture to any size: first up by the smallest whole multiple that
// reaches the target in each direction (every source pixel an exact block), then down to
// the target by area averaging. An edge between two source pixels is then blurred across
// one output pixel at most, and a target that is itself a whole multiple is an exact copy.
#pragma once

#include <cstdint>
#include <span>

namespace display {

struct PixelArea {
    int width = 0;
    int height = 0;
    int bytesPerPixel = 0;  // every byte of a pixel is scaled alike (RGB, BGR0 ...)
};

// source holds from.width x from.height pixels and out to.width x to.height, rows packed;
// both have from.bytesPerPixel bytes a pixel.
void SharpScale(std::span<const std::uint8_t> source, PixelArea from, std::span<std::uint8_t> out,
                PixelArea to);

}  // namespace display
