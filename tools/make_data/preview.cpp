#include "preview.h"

#include <fstream>

namespace tovel::art {

void WritePpm(const Picture& picture, const std::filesystem::path& path) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << kWidth << ' ' << kHeight << "\n255\n";
    for (std::uint8_t index : picture.pixels) {
        const Rgb& c = picture.palette[index];
        // The display's 6-bit to 8-bit conversion.
        for (int v : {c.r, c.g, c.b}) out.put(static_cast<char>((v << 2) | (v >> 4)));
    }
}

}  // namespace tovel::art
