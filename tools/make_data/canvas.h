// The generator's picture: 320x200 colour indices with a 256-entry palette of 6-bit
// components, exactly what the intro's loader hands to a scene.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "machine/pc.h"

namespace tovel::art {

inline constexpr int kWidth = pc::kScreenWidth;
inline constexpr int kHeight = pc::kScreenHeight;
inline constexpr int kColors = pc::kDacEntries;
inline constexpr int kMaxComponent = pc::kDacMaxValue;

struct Rgb {
    int r = 0, g = 0, b = 0;  // 0..63 each
};

struct Picture {
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(kWidth * kHeight, 0);
    std::array<Rgb, kColors> palette{};

    std::uint8_t At(int x, int y) const { return pixels[y * kWidth + x]; }
    // Pixels off the picture are ignored, so shapes may run over its edges.
    void Set(int x, int y, std::uint8_t color) {
        if (x >= 0 && x < kWidth && y >= 0 && y < kHeight) pixels[y * kWidth + x] = color;
    }
    void Fill(std::uint8_t color) { pixels.assign(pixels.size(), color); }
};

// Entries first..first+count-1 run evenly through the colour stops (at least one).
void SetRamp(Picture& picture, int first, int count, const std::vector<Rgb>& stops);

}  // namespace tovel::art
