// The .gif's picture of a frame image (display/frame_image.h): scaled sharply to whole
// blocks, then its rows repeated to 4:3 (a GIF has no pixel aspect that browsers honour),
// so that every colour stays exact. The recorder's and the page's clip's one way to it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "display/sharp_scale.h"
#include "recording/recording_format.h"

namespace recording {

class GifPicture {
  public:
    explicit GifPicture(const RecordingLayout& layout);

    // out: packed bgr0 at the layout's width x height.
    void Prepare(std::span<const std::uint8_t> given, std::vector<std::uint8_t>& out);

  private:
    display::PixelArea blocks_;  // width x scaledHeight
    int height_;
    std::vector<std::uint8_t> scaled_;
};

}  // namespace recording
