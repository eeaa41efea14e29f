// Writes a picture as a binary PPM, as the screen would show it.
#include "preview.h"

#include <fstream>
#include <string>

#include "dither.h"
#include "pictures.h"

namespace tovel::art {
namespace {

// What the static scene shows of 001 or 002: its top-left part in a window over static,
// with the scene's colour meanings in place of the picture's own palette.
Picture OverStatic(const Picture& picture) {
    Picture shown;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            shown.Set(x, y,
                      static_cast<std::uint8_t>(kStaticFirstFlicker +
                                                Hash(x, y, 1) * kStaticNoiseColors));
    for (int y = 0; y < kStaticAreaHeight; ++y)
        for (int x = 0; x < kStaticAreaWidth; ++x) {
            const std::uint8_t c = picture.At(x, y);
            if (c == kStaticClear) continue;
            const bool flickers = c >= kStaticFirstFlicker && c <= kStaticLastFlicker;
            shown.Set(x + kStaticWindowLeft, y + kStaticWindowTop,
                      c == kStaticYellow || flickers ? c : kStaticBlack);
        }
    shown.palette[kStaticYellow] = {kStaticYellowRed, kStaticYellowGreen, kStaticYellowBlue};
    for (int c = kStaticFirstFlicker; c <= kStaticLastFlicker; ++c) {
        const int grey = static_cast<int>(Hash(c, 0, 3) * kMaxComponent);
        shown.palette[c] = {grey, grey, grey};
    }
    return shown;
}

}  // namespace

void WritePpm(const Picture& picture, const std::filesystem::path& path) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << kWidth << ' ' << kHeight << "\n255\n";
    for (std::uint8_t index : picture.pixels) {
        const Rgb& c = picture.palette[index];
        for (int v : {c.r, c.g, c.b})
            out.put(static_cast<char>(pc::Expand6To8(static_cast<std::uint8_t>(v))));
    }
}

void WritePreviews(const std::filesystem::path& directory) {
    std::filesystem::create_directories(directory);
    for (const PictureFile& file : kPictureFiles) {
        const Picture picture = file.draw();
        const bool overStatic = file.draw == DrawStaticLogo || file.draw == DrawStaticFace;
        WritePpm(overStatic ? OverStatic(picture) : picture,
                 directory / (std::string(file.name) + ".ppm"));
    }
}

}  // namespace tovel::art
