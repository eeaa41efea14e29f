// The 32-bit pixel layouts the stage writes: where each 8-bit colour component sits in a
// pixel's value, and the bits every pixel has set (an opaque alpha). A layout named by the
// order of its bytes in memory is made for this machine's byte order, so that its bytes
// are the same on every machine.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

namespace display {

inline constexpr int kPixel32Bytes = 4;
inline constexpr int kRgbBytes = 3;  // red, green, blue
inline constexpr int kBitsPerByte = 8;

struct PixelLayout {
    int redShift = 0;
    int greenShift = 0;
    int blueShift = 0;
    std::uint32_t setBits = 0;
};

// The shift of the byte at this place in memory (0 first) in a pixel's value.
constexpr int MemoryByteShift(int place) {
    return kBitsPerByte *
           (std::endian::native == std::endian::little ? place : kPixel32Bytes - 1 - place);
}

inline constexpr std::uint32_t kOpaqueByte = 0xFF;
// FFmpeg's bgr0, the recordings' pictures: blue, green, red, unused in memory.
inline constexpr PixelLayout kBgr0Layout{MemoryByteShift(2), MemoryByteShift(1), MemoryByteShift(0),
                                         0};
// A canvas's image data, the page's frames: red, green, blue, opaque in memory.
inline constexpr PixelLayout kRgbaLayout{MemoryByteShift(0), MemoryByteShift(1), MemoryByteShift(2),
                                         kOpaqueByte << MemoryByteShift(3)};
// The value 0x00RRGGBB (SDL's RGB888 texture).
inline constexpr PixelLayout kXrgbLayout{2 * kBitsPerByte, kBitsPerByte, 0, 0};

constexpr std::uint32_t Pack(const PixelLayout& layout, const std::array<std::uint8_t, 3>& rgb) {
    return std::uint32_t{rgb[0]} << layout.redShift | std::uint32_t{rgb[1]} << layout.greenShift |
           std::uint32_t{rgb[2]} << layout.blueShift | layout.setBits;
}

}  // namespace display
