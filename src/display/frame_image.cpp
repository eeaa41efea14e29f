// Turns a frame into the recording's source picture: a picture through its colour table, a
// text screen through the display's renderer.
#include "outputs/frame_image.h"

#include <array>
#include <cstring>
#include <vector>

#include "machine/frames.h"

namespace outputs {
namespace {

void RenderPicture(const pc::FrameView& frame, std::span<std::uint8_t> out) {
    // One packed pixel per colour-table entry; a frame looks each pixel up once.
    std::array<std::array<std::uint8_t, kBytesPerPixel>, pc::Dac::kEntries> colours;
    const pc::RgbTable rgb = pc::ExpandDac(*frame.dac);
    for (int i = 0; i < pc::Dac::kEntries; ++i) colours[i] = {rgb[i][2], rgb[i][1], rgb[i][0], 0};
    std::uint8_t* pixel = out.data();
    for (const std::uint8_t index : frame.pixels) {
        std::memcpy(pixel, colours[index].data(), kBytesPerPixel);
        pixel += kBytesPerPixel;
    }
}

void RenderText(const pc::FrameView& frame, std::span<std::uint8_t> out) {
    std::vector<std::uint8_t> scanned(pc::kDisplayRgbBytes);
    pc::RenderDisplay(frame, scanned);
    std::uint8_t* pixel = out.data();
    for (std::size_t i = 0; i < scanned.size(); i += pc::kDisplayDotBytes) {
        pixel[0] = scanned[i + 2];
        pixel[1] = scanned[i + 1];
        pixel[2] = scanned[i];
        pixel[3] = 0;
        pixel += kBytesPerPixel;
    }
}

}  // namespace

PixelArea RenderFrameImage(const pc::FrameView& frame, std::span<std::uint8_t> out) {
    if (frame.textMode()) {
        RenderText(frame, out);
        return {pc::kDisplayWidth, pc::kDisplayHeight, kBytesPerPixel};
    }
    RenderPicture(frame, out);
    return {pc::kScreenWidth, pc::kScreenHeight, kBytesPerPixel};
}

PixelArea FrameImageArea(std::size_t bytes) {
    if (bytes == kLargestFrameImageBytes)
        return {pc::kDisplayWidth, pc::kDisplayHeight, kBytesPerPixel};
    return {pc::kScreenWidth, pc::kScreenHeight, kBytesPerPixel};
}

}  // namespace outputs
