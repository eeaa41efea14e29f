// The PNG's chunks, with zlib for the image data and the CRCs.
#include "png/png_writer.h"

#include <zlib.h>

namespace png {
namespace {

constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint8_t kBitDepth = 8;
constexpr std::uint8_t kColourTypeRgb = 2;
constexpr std::uint8_t kFilterNone = 0;
constexpr std::uint8_t kUnitUnknown = 0;  // pHYs gives the aspect ratio only

// Most significant byte first, whatever the host's order: 320 becomes 00 00 01 40.
void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// The array of 5 admits only a four-letter type with its terminator, which is not written.
void PutChunk(std::vector<std::uint8_t>& out, const char (&type)[5],
              std::span<const std::uint8_t> data) {
    PutBigEndian(out, static_cast<std::uint32_t>(data.size()));
    // An offset rather than a pointer, since the inserts can move the buffer. The CRC starts here:
    // it covers type and data but not the length.
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0, out.data() + typeAt, static_cast<uInt>(4 + data.size()));
    PutBigEndian(out, static_cast<std::uint32_t>(crc));
}

std::vector<std::uint8_t> Header(const PngImage& image) {
    std::vector<std::uint8_t> ihdr;
    PutBigEndian(ihdr, static_cast<std::uint32_t>(image.width));
    PutBigEndian(ihdr, static_cast<std::uint32_t>(image.height));
    ihdr.insert(ihdr.end(),
                {kBitDepth, kColourTypeRgb, 0, 0, 0});  // deflate, adaptive, no interlace
    return ihdr;
}

std::vector<std::uint8_t> CompressedRows(const PngImage& image) {
    const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 3;
    std::vector<std::uint8_t> raw;
    // A filter byte leads each row: 320 x 200 makes (960 + 1) * 200 = 192,200 bytes.
    raw.reserve((rowBytes + 1) * image.height);
    for (int y = 0; y < image.height; ++y) {
        raw.push_back(kFilterNone);
        const auto row = image.rgb.subspan(y * rowBytes, rowBytes);
        raw.insert(raw.end(), row.begin(), row.end());
    }
    // The worst-case size goes in; compress2 puts the actual length back into size, to which the
    // buffer is then cut.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(size);
    compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_SPEED);
    packed.resize(size);
    return packed;
}

}  // namespace

// The order of chunks matters: PNG wants IHDR first, pHYs before the image data and IEND last.
std::vector<std::uint8_t> EncodePng(const PngImage& image) {
    std::vector<std::uint8_t> out(std::begin(kSignature), std::end(kSignature));
    PutChunk(out, "IHDR", Header(image));
    if (image.pixelsPerUnitX && image.pixelsPerUnitY) {
        std::vector<std::uint8_t> phys;
        PutBigEndian(phys, image.pixelsPerUnitX);
        PutBigEndian(phys, image.pixelsPerUnitY);
        phys.push_back(kUnitUnknown);
        PutChunk(out, "pHYs", phys);
    }
    for (const auto& [keyword, text] : image.texts) {
        std::vector<std::uint8_t> chunk(keyword.begin(), keyword.end());
        // The zero byte ends the keyword, so a keyword must not contain one; the text runs to the
        // chunk's end.
        chunk.push_back(0);
        chunk.insert(chunk.end(), text.begin(), text.end());
        PutChunk(out, "tEXt", chunk);
    }
    PutChunk(out, "IDAT", CompressedRows(image));
    PutChunk(out, "IEND", {});
    return out;
}

}  // namespace png
