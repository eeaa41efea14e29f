// A frame's colour numbers through its colours, a row at a time, each row once: a
// picture's row drawn twice across and copied down for the monitor's image.
#include "display/frame_pixels.h"

#include <cstring>
#include <stdexcept>

namespace display {
namespace {

bool IsText(const pc::FrameView& frame) {
    return frame.textMode() && frame.text;
}

// Every row of source through palette, each number kRepeat pixels across and its row kRepeat
// lines down, rows pitch bytes apart.
template <int kRepeat, typename Pixel>
void Draw(const Source& source, const std::array<Pixel, pc::Dac::kEntries>& palette,
          std::uint8_t* out, std::size_t pitch) {
    constexpr std::size_t kBytes = sizeof(Pixel);
    const std::size_t rowBytes = static_cast<std::size_t>(source.width()) * kRepeat * kBytes;
    std::array<std::uint8_t, kLargestScanWidth> scanned;
    for (int y = 0; y < source.height(); ++y) {
        const std::uint8_t* numbers = source.Numbers(y, scanned.data());
        std::uint8_t* row = out + static_cast<std::size_t>(y) * kRepeat * pitch;
        std::uint8_t* pixel = row;
        for (int x = 0; x < source.width(); ++x)
            for (int i = 0; i < kRepeat; ++i, pixel += kBytes)
                std::memcpy(pixel, &palette[numbers[x]], kBytes);
        for (int copy = 1; copy < kRepeat; ++copy) std::memcpy(row + copy * pitch, row, rowBytes);
    }
}

// The frame at size through palette: the monitor's image of a picture is its pixels doubled.
template <typename Pixel>
Extent DrawAt(const Source& source, Extent extent,
              const std::array<Pixel, pc::Dac::kEntries>& palette, std::span<std::uint8_t> out,
              std::size_t pitch) {
    const std::size_t rowBytes = static_cast<std::size_t>(extent.width) * sizeof(Pixel);
    if (pitch == 0) pitch = rowBytes;
    if (pitch < rowBytes || out.size() < (extent.height - 1) * pitch + rowBytes)
        throw std::invalid_argument("display: the image is smaller than the frame drawn");
    if (extent.width == source.width())
        Draw<1>(source, palette, out.data(), pitch);
    else
        Draw<kGraphicsPixelDots>(source, palette, out.data(), pitch);
    return extent;
}

}  // namespace

Extent SizeOf(const pc::FrameView& frame, ImageSize size) {
    if (IsText(frame)) return {kTextScanWidth, kDisplayHeight};
    if (size == ImageSize::kMonitor) return {kPictureScanWidth, kDisplayHeight};
    return {pc::kScreenWidth, pc::kScreenHeight};
}

PixelAspect AspectOf(const pc::FrameView& frame) {
    if (IsText(frame)) return {pc::kTextPixelAspectWidth, pc::kTextPixelAspectHeight};
    return {pc::kPixelAspectWidth, pc::kPixelAspectHeight};
}

Source::Source(const pc::FrameView& frame) : frameNumber_(frame.number) {
    if (IsText(frame)) {
        text_ = frame.text;
        width_ = kTextScanWidth;
        height_ = kDisplayHeight;
        for (int i = 0; i < kTextColours; ++i)
            for (int c = 0; c < kRgbBytes; ++c) colours_[i][c] = pc::Expand6To8(kTextPalette[i][c]);
        return;
    }
    numbers_ = frame.pixels.data();
    width_ = pc::kScreenWidth;
    height_ = pc::kScreenHeight;
    colours_ = pc::ExpandDac(*frame.dac);
}

Source::Source(std::span<const std::uint8_t> numbers, int width, int height,
               const pc::RgbTable& colours)
    : numbers_(numbers.data()), width_(width), height_(height), colours_(colours) {
    if (width < 0 || height < 0 ||
        numbers.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        throw std::invalid_argument("display::Source: fewer numbers than the picture's size");
}

Palette32 PackColours(const pc::RgbTable& colours, const PixelLayout& layout) {
    Palette32 palette;
    for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = Pack(layout, colours[i]);
    return palette;
}

Extent Render(const pc::FrameView& frame, ImageSize size, const PixelLayout& layout,
              std::span<std::uint8_t> out, std::size_t pitch) {
    const Source source(frame);
    return DrawAt(source, SizeOf(frame, size), PackColours(source.colours(), layout), out, pitch);
}

Extent RenderRgb(const pc::FrameView& frame, ImageSize size, std::span<std::uint8_t> rgb) {
    const Source source(frame);
    return DrawAt(source, SizeOf(frame, size), source.colours(), rgb, 0);
}

}  // namespace display
