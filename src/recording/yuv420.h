// A recording's packed bgr0 picture as the H.264 stream's planes: BT.709 in limited range
// (luma 16-235, chroma 16-240), chroma at half the size each way, each chroma sample the
// average of its 2 x 2 block (sited at the block's centre), so that a scaled-up pixel keeps
// its own colour. Each value is the exact one rounded to nearest (halves up), computed in
// integers: the same bytes on every processor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace recording {

struct Yuv420Planes {
    std::uint8_t* luma;            // width x height
    std::uint8_t* blueDifference;  // (width + 1) / 2 x (height + 1) / 2, Cb
    std::uint8_t* redDifference;   // the same, Cr
    int lumaStride;                // bytes from one row to the next
    int chromaStride;
};

// The three planes packed one after the other without padding, as a recording hands them
// to the .mp4's writer: their size, and where each is in bytes of that size.
constexpr int ChromaSize(int lumaSize) {
    return (lumaSize + 1) / 2;
}

constexpr std::size_t PackedYuv420Bytes(int width, int height) {
    return static_cast<std::size_t>(width) * height +
           2 * static_cast<std::size_t>(ChromaSize(width)) * ChromaSize(height);
}

inline Yuv420Planes PackedYuv420(std::span<std::uint8_t> bytes, int width, int height) {
    std::uint8_t* luma = bytes.data();
    std::uint8_t* blue = luma + static_cast<std::size_t>(width) * height;
    std::uint8_t* red = blue + static_cast<std::size_t>(ChromaSize(width)) * ChromaSize(height);
    return {luma, blue, red, width, ChromaSize(width)};
}

// picture holds width x height pixels of kBytesPerPixel, rows packed. A row that repeats
// the one above is converted once: a sharply scaled picture costs about as much as the
// frame it was scaled from. An odd last column or row averages the pixels it has.
void ConvertToYuv420(std::span<const std::uint8_t> picture, int width, int height,
                     const Yuv420Planes& out);

// The same planes as ConvertToYuv420 of the source scaled up to width x height, whole
// multiples of its size each way (each source pixel a block), without making that picture.
void ScaleUpToYuv420(std::span<const std::uint8_t> source, int sourceWidth, int sourceHeight,
                     int width, int height, const Yuv420Planes& out);

}  // namespace recording
