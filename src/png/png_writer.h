// A small PNG encoder for screenshots: 8-bit RGB, no filtering, zlib-compressed, with an
// aspect ratio and text notes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace png {

struct PngImage {
    int width = 0;
    int height = 0;
    std::span<const std::uint8_t> rgb;  // width * height * 3 bytes, rows top to bottom
    // Pixel proportions (pHYs): pixels per unit across and down; 0 leaves them out.
    std::uint32_t pixelsPerUnitX = 0;
    std::uint32_t pixelsPerUnitY = 0;
    std::vector<std::pair<std::string, std::string>> texts;  // tEXt keyword and text
};

// The whole file in memory.
std::vector<std::uint8_t> EncodePng(const PngImage& image);

}  // namespace png
