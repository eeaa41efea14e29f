// Turns a frame into the recording's picture: a picture's pixels as N x N blocks, a text screen as
// scanned and scaled sharply.
#include "outputs/frame_image.h"

#include <array>
#include <cstring>

#include "machine/display_image.h"
#include "machine/frames.h"
#include "outputs/sharp_scale.h"

namespace outputs {

FrameImage::FrameImage(int scale)
    : scale_(scale),
      scanned_(pc::kDisplayRgbBytes),
      scaled_(static_cast<std::size_t>(pc::kScreenBytes) * scale * scale * pc::kDisplayDotBytes) {}

void FrameImage::Render(const pc::FrameView& frame, std::span<std::uint8_t> out) {
    if (!frame.textMode()) {
        RenderPicture(frame, out);
        return;
    }
    pc::RenderDisplay(frame, scanned_);
    const PixelArea size{pc::kScreenWidth * scale_, pc::kScreenHeight * scale_,
                         pc::kDisplayDotBytes};
    SharpScale(scanned_, {pc::kDisplayWidth, pc::kDisplayHeight, pc::kDisplayDotBytes}, scaled_,
               size);
    const std::uint8_t* rgb = scaled_.data();
    std::uint8_t* pixel = out.data();
    for (int i = 0; i < size.width * size.height;
         ++i, rgb += pc::kDisplayDotBytes, pixel += kBytesPerPixel) {
        pixel[0] = rgb[2];
        pixel[1] = rgb[1];
        pixel[2] = rgb[0];
        pixel[3] = 0;
    }
}

void FrameImage::RenderPicture(const pc::FrameView& frame, std::span<std::uint8_t> out) const {
    const int scale = scale_;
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
