// The .gif's picture: the sharp scale to whole blocks, then whole rows repeated.
#include "recording/gif_picture.h"

#include <algorithm>

#include "display/frame_image.h"

namespace recording {
namespace {

// Repeats the rows of a picture of width x from rows to `to` rows, each output row the
// source row it falls in, so that every colour stays exact.
void RepeatRows(std::span<const std::uint8_t> source, int width, int from,
                std::span<std::uint8_t> out, int to) {
    const std::size_t rowBytes = static_cast<std::size_t>(width) * display::kBytesPerPixel;
    for (int y = 0; y < to; ++y) {
        const auto row = static_cast<std::size_t>(static_cast<std::int64_t>(y) * from / to);
        std::copy_n(source.begin() + static_cast<std::ptrdiff_t>(row * rowBytes), rowBytes,
                    out.begin() + static_cast<std::ptrdiff_t>(y * rowBytes));
    }
}

}  // namespace

GifPicture::GifPicture(const RecordingLayout& layout)
    : blocks_{layout.width, layout.scaledHeight, display::kBytesPerPixel}, height_(layout.height) {}

void GifPicture::Prepare(std::span<const std::uint8_t> given, std::vector<std::uint8_t>& out) {
    scaled_.resize(static_cast<std::size_t>(blocks_.width) * blocks_.height *
                   display::kBytesPerPixel);
    display::SharpScale(given, display::FrameImageArea(given.size()), scaled_, blocks_);
    out.resize(static_cast<std::size_t>(blocks_.width) * height_ * display::kBytesPerPixel);
    RepeatRows(scaled_, blocks_.width, blocks_.height, out, height_);
}

}  // namespace recording
