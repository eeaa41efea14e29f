// Encodes a picture as PCX: the header, the runs and the palette.
#include "pcx_writer.h"

#include <stdexcept>

namespace tovel::art {
namespace {

void PutWord(std::vector<std::uint8_t>& out, std::size_t at, int value) {
    out[at] = static_cast<std::uint8_t>(value & 0xFF);
    out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

std::vector<std::uint8_t> Header() {
    std::vector<std::uint8_t> header(kPcxHeaderBytes, 0);
    header[0] = 10;  // ZSoft
    header[1] = 5;   // version 5: with a 256-colour palette
    header[2] = 1;   // run-length encoding
    header[3] = 8;   // bits per pixel and plane
    PutWord(header, 8, kWidth - 1);
    PutWord(header, 10, kHeight - 1);
    PutWord(header, 12, kWidth);  // resolution, as a screen grabber would write it
    PutWord(header, 14, kHeight);
    header[65] = 1;               // planes
    PutWord(header, 66, kWidth);  // bytes per line
    PutWord(header, 68, 1);       // colour palette
    PutWord(header, 70, kWidth);  // screen size
    PutWord(header, 72, kHeight);
    return header;
}

void EncodeRow(const Picture& picture, int y, std::vector<std::uint8_t>& out) {
    int x = 0;
    while (x < kWidth) {
        const std::uint8_t value = picture.At(x, y);
        int run = 1;
        while (x + run < kWidth && run < kPcxLongestRun && picture.At(x + run, y) == value) ++run;
        if (run == 1 && value < kPcxRunFlags) {
            out.push_back(value);
        } else {
            out.push_back(static_cast<std::uint8_t>(kPcxRunFlags | run));
            out.push_back(value);
        }
        x += run;
    }
}

}  // namespace

std::vector<std::uint8_t> EncodePcx(const Picture& picture) {
    std::vector<std::uint8_t> out = Header();
    for (int y = 0; y < kHeight; ++y) EncodeRow(picture, y, out);
    out.push_back(kPcxPaletteMarker);
    for (const Rgb& color : picture.palette)
        for (int component : {color.r, color.g, color.b})
            out.push_back(static_cast<std::uint8_t>(component << kPcxPaletteShift));
    if (out.size() > kPcxLargestFileBytes)
        throw std::runtime_error("picture too large for the loader: " + std::to_string(out.size()));
    return out;
}

}  // namespace tovel::art
