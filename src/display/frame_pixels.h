// The one stage from a displayed frame to pixels, for every host and recording. A frame is
// first colour numbers at its own size and the 8-bit colours they name (a Source): a
// picture's 320 x 200 numbers of its colour table, or a text screen's 720 x 400 dots,
// scanned from its cells, as numbers of the sixteen text colours. Every pixel format is
// those numbers through the colours: a 32-bit layout (pixel_layout.h) or RGB bytes, at the
// frame's size or the monitor's scan (a picture's 640 x 400). Any other size is the sharp scaler's
// (sharp_scale.h) for a recording and, in a window, the GPU's or the painter's, which
// take the monitor's image or a Source's rows converted here.
//
// Where a look goes (a CRT's scan lines and phosphors, say; none is built): here, as the
// stage's last step, on 32-bit rows at the size they are shown, after the colours and the
// scaling. SharpScale's output and the painter's scaled row would pass through it, and a
// window with a GPU would be handed the stage's image at the size shown.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "display/display_image.h"
#include "display/pixel_layout.h"
#include "machine/frames.h"
#include "machine/machine.h"

namespace display {

struct Extent {
    int width = 0;
    int height = 0;
};

enum class ImageSize {
    kFrame,    // a picture at its 320 x 200 pixels, a text screen as scanned, 720 x 400
    kMonitor,  // the 400 lines scanned: a picture's pixel a block of 2 x 2 dots, 640 x 400
};
Extent SizeOf(const pc::FrameView& frame, ImageSize size);

// The width to the height of one pixel of the frame at its own size, shown at 4:3 (both
// the picture's 2 x 2 blocks and its own pixels have the same).
struct PixelAspect {
    int width = 0;
    int height = 0;
};
PixelAspect AspectOf(const pc::FrameView& frame);

using Palette32 = std::array<std::uint32_t, pc::Dac::kEntries>;

// A frame as colour numbers at its own size and the colours they name.
class Source {
  public:
    explicit Source(const pc::FrameView& frame);
    // Numbers at hand, rows packed: a picture of any size.
    Source(std::span<const std::uint8_t> numbers, int width, int height,
           const pc::RgbTable& colours);

    int width() const { return width_; }
    int height() const { return height_; }
    const pc::RgbTable& colours() const { return colours_; }
    // Row y's numbers: a picture's own, or a text screen's scanned into row (width() bytes).
    const std::uint8_t* Numbers(int y, std::uint8_t* row) const {
        if (!text_) return numbers_ + static_cast<std::ptrdiff_t>(y) * width_;
        ScanTextRow(*text_, frameNumber_, y, row);
        return row;
    }

  private:
    const pc::TextScreen* text_ = nullptr;  // a text screen's cells, or null for a picture
    std::int64_t frameNumber_ = 0;          // which tells the cursor and blinking shown
    const std::uint8_t* numbers_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    pc::RgbTable colours_{};
};

// Each colour in a 32-bit layout.
Palette32 PackColours(const pc::RgbTable& colours, const PixelLayout& layout);

// Columns [first, end) of a row of numbers through palette, into out's same columns.
inline void ConvertRow(const std::uint8_t* numbers, const Palette32& palette, int first, int end,
                       std::uint32_t* out) {
    for (int x = first; x < end; ++x) out[x] = palette[numbers[x]];
}

// The frame in a 32-bit layout, rows pitch bytes apart (0: packed); the size drawn.
Extent Render(const pc::FrameView& frame, ImageSize size, const PixelLayout& layout,
              std::span<std::uint8_t> out, std::size_t pitch = 0);
// The frame as red, green, blue bytes, rows packed; the size drawn.
Extent RenderRgb(const pc::FrameView& frame, ImageSize size, std::span<std::uint8_t> rgb);

}  // namespace display
