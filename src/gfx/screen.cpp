// The screen calls as port writes and frame-buffer stores, the only way gfx reaches the VGA.
#include "gfx/screen.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace tovel {

// Palette calls stream colour components through the DAC's data port, while pixel calls store at y
// * width + x in the frame buffer. No state is kept here, so calls take effect in the order made.
// Drawing never waits for the retrace; callers pace themselves with WaitRetrace.
void SetGraphicsMode() {
    pc::SetVideoMode(pc::kModeGraphics);
}
void SetTextMode() {
    pc::SetVideoMode(pc::kModeText);
}

void ReadPalette(Palette palette) {
    // The index is set once: the DAC moves to the next entry after every third byte.
    pc::PortOut(pc::kPortDacReadIndex, 0);
    for (std::uint8_t& value : palette) value = pc::PortIn(pc::kPortDacData);
}

void WritePalette(ConstPalette palette) {
    pc::PortOut(pc::kPortDacWriteIndex, 0);
    for (std::uint8_t value : palette) pc::PortOut(pc::kPortDacData, value);
}

void SetColor(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    pc::PortOut(pc::kPortDacWriteIndex, index);
    pc::PortOut(pc::kPortDacData, red);
    pc::PortOut(pc::kPortDacData, green);
    pc::PortOut(pc::kPortDacData, blue);
}

void BlackPalette() {
    for (int i = 0; i < pc::kDacEntries; ++i) SetColor(static_cast<std::uint8_t>(i), 0, 0, 0);
}

void PutPixel(std::uint16_t x, std::uint16_t y, std::uint8_t color) {
    pc::Screen()[y * pc::kScreenWidth + x] = color;
}

std::uint8_t GetPixel(std::uint16_t x, std::uint16_t y) {
    return pc::Screen()[y * pc::kScreenWidth + x];
}

void FillBox(std::uint16_t x1, std::uint16_t y1, std::uint16_t x2, std::uint16_t y2,
             std::uint8_t color) {
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    // Both corners belong to the box, so x1 = x2 = 5 gives width 1.
    const int width = x2 - x1 + 1;
    const int height = y2 - y1 + 1;
    auto screen = pc::Screen();
    std::size_t row = static_cast<std::size_t>(y1) * pc::kScreenWidth + x1;
    for (int line = 0; line < height; ++line, row += pc::kScreenWidth)
        std::fill_n(screen.begin() + static_cast<std::ptrdiff_t>(row), width, color);
}

void ShowPicture(std::span<const std::uint8_t, pc::kScreenBytes> picture) {
    std::memcpy(pc::Screen().data(), picture.data(), pc::kScreenBytes);
}

void WaitRetrace() {
    // A call made during a retrace passes this loop at once and returns when that same retrace
    // ends.
    while (!(pc::PortIn(pc::kPortInputStatus1) & pc::kStatusVerticalRetrace)) {
    }
    while (pc::PortIn(pc::kPortInputStatus1) & pc::kStatusVerticalRetrace) {
    }
}

}  // namespace tovel
