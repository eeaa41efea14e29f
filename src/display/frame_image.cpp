// The recording's source picture: the frame at its own size in bgr0, from the stage.
#include "display/frame_image.h"

#include "display/frame_pixels.h"

namespace display {

PixelArea RenderFrameImage(const pc::FrameView& frame, std::span<std::uint8_t> out) {
    const Extent size = Render(frame, ImageSize::kFrame, kBgr0Layout, out);
    return {size.width, size.height, kBytesPerPixel};
}

PixelArea FrameImageArea(std::size_t bytes) {
    if (bytes == kLargestFrameImageBytes) return {kTextScanWidth, kDisplayHeight, kBytesPerPixel};
    return {pc::kScreenWidth, pc::kScreenHeight, kBytesPerPixel};
}

}  // namespace display
