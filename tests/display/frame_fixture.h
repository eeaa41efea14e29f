// Frames made in code for the stage's tests: a picture of chosen colour numbers and colour
// table, or a text screen, as the machine would show them.
#pragma once

#include <array>
#include <cstdint>

#include "machine/machine.h"
#include "machine/text_screen.h"

namespace display::test {

struct FrameFixture {
    std::array<std::uint8_t, pc::kScreenBytes> pixels{};
    pc::Dac::Table dac{};
    pc::TextScreen text;

    void SetColour(int number, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
        dac[number * 3] = red;
        dac[number * 3 + 1] = green;
        dac[number * 3 + 2] = blue;
    }
    void SetPixel(int x, int y, std::uint8_t number) { pixels[y * pc::kScreenWidth + x] = number; }
    // Every pixel its own mix of numbers and every entry its own colour.
    void FillPattern() {
        for (int i = 0; i < pc::kScreenBytes; ++i)
            pixels[i] = static_cast<std::uint8_t>(i * 7 + i / pc::kScreenWidth);
        for (int n = 0; n < pc::Dac::kEntries; ++n)
            SetColour(n, static_cast<std::uint8_t>(n % 64), static_cast<std::uint8_t>(n / 4),
                      static_cast<std::uint8_t>((n * 5) % 64));
    }
    pc::FrameView Picture(std::int64_t number = 0) const {
        return {number, 0, pc::kModeGraphics, pixels, &dac, &text};
    }
    pc::FrameView Text(std::int64_t number = 0) const {
        return {number, 0, pc::kModeText, pixels, &dac, &text};
    }
};

}  // namespace display::test
