#include "data_files.h"

#include <fstream>
#include <stdexcept>
#include <string>

#include "dither.h"
#include "pcx_writer.h"
#include "pictures.h"
#include "preview.h"
#include "tune.h"

namespace tovel::art {
namespace {

void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

// What the static scene shows of 001 or 002: its top-left part in a window over static,
// with the scene's colour meanings in place of the picture's own palette.
Picture OverStatic(const Picture& picture) {
    constexpr int kWindowX = 60, kWindowY = 40, kNoiseColors = 20;
    Picture shown;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            shown.Set(
                x, y,
                static_cast<std::uint8_t>(kStaticFirstFlicker + Hash(x, y, 1) * kNoiseColors));
    for (int y = 0; y < kStaticAreaHeight; ++y)
        for (int x = 0; x < kStaticAreaWidth; ++x) {
            const std::uint8_t c = picture.At(x, y);
            if (c == kStaticClear) continue;
            const bool flickers = c >= kStaticFirstFlicker && c <= kStaticLastFlicker;
            shown.Set(x + kWindowX, y + kWindowY,
                      c == kStaticYellow || flickers ? c : kStaticBlack);
        }
    shown.palette[kStaticYellow] = {63, 60, 0};
    for (int c = kStaticFirstFlicker; c <= kStaticLastFlicker; ++c) {
        const int grey = static_cast<int>(Hash(c, 0, 3) * kMaxComponent);
        shown.palette[c] = {grey, grey, grey};
    }
    return shown;
}

}  // namespace

std::vector<std::uint8_t> DataFileBytes(std::string_view name) {
    if (name == kModuleFile) return CompileModule(Tune());
    for (const PictureFile& file : kPictureFiles)
        if (file.name == name) return EncodePcx(file.draw());
    throw std::runtime_error("no data file " + std::string(name));
}

void WriteDataFiles(const std::filesystem::path& directory) {
    std::filesystem::create_directories(directory);
    for (const PictureFile& file : kPictureFiles)
        WriteFile(directory / file.name, DataFileBytes(file.name));
    WriteFile(directory / kModuleFile, DataFileBytes(kModuleFile));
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
