// Turns a frame and its colour table into RGB, each pixel an N x N block.
#include "outputs/frame_image.h"

#include <array>
#include <cstring>

#include "machine/frames.h"

namespace outputs {

void RenderFrame(const pc::FrameView& frame, int scale, std::span<std::uint8_t> out) {
    // One packed pixel per colour-table entry; a frame looks each pixel up once.
    std::array<std::array<std::uint8_t, kBytesPerPixel>, pc::Dac::kEntries> colours;
    const pc::RgbTable rgb = pc::ExpandDac(*frame.dac);
    for (int i = 0; i < pc::Dac::kEntries; ++i) colours[i] = {rgb[i][2], rgb[i][1], rgb[i][0], 0};
    const std::size_t rowBytes =
        static_cast<std::size_t>(pc::kScreenWidth) * scale * kBytesPerPixel;
    std::uint8_t* row = out.data();
    for (int y = 0; y < pc::kScreenHeight; ++y) {
        const std::uint8_t* source = frame.pixels.data() + y * pc::kScreenWidth;
        std::uint8_t* pixel = row;
        for (int x = 0; x < pc::kScreenWidth; ++x) {
            const auto& colour = colours[source[x]];
            for (int i = 0; i < scale; ++i, pixel += kBytesPerPixel)
                std::memcpy(pixel, colour.data(), kBytesPerPixel);
        }
        for (int copy = 1; copy < scale; ++copy) std::memcpy(row + copy * rowBytes, row, rowBytes);
        row += rowBytes * scale;
    }
}

}  // namespace outputs
