// Sharp scaling of a recorded picture to any size: each pixel is first repeated to the
// smallest whole multiple at or above the target size (each axis on its own), and that
// image is then area-averaged down to the target. A pixel edge is so blurred across one
// output pixel at most, and a size that is a whole multiple comes out exact.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace pc::record {

class SharpScaler {
  public:
    // Pictures of packed 4-byte pixels (as frame_image.h draws them), rows without padding.
    SharpScaler(int fromWidth, int fromHeight, int toWidth, int toHeight);

    void Scale(std::span<const std::uint8_t> from, std::span<std::uint8_t> to);

    int toWidth() const { return toWidth_; }
    int toHeight() const { return toHeight_; }

  private:
    // The source pixels one output pixel along an axis covers, with their shares.
    struct Tap {
        int source;
        std::uint32_t weight;
    };
    struct Axis {
        std::vector<std::vector<Tap>> taps;  // per output pixel
        std::uint32_t total = 0;             // the sum of each pixel's weights
    };
    static Axis MakeAxis(int from, int to);

    int fromWidth_, fromHeight_, toWidth_, toHeight_;
    Axis horizontal_, vertical_;
    std::vector<std::uint32_t> rows_;  // the source rows scaled across, not yet divided
};

}  // namespace pc::record
