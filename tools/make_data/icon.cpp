// Draws the icon at each size and writes it as a PNG and as the window's raw pixels.
#include "icon.h"

#include <algorithm>
#include <string>

#include "data_files.h"
#include "pictures.h"
#include "png/png_writer.h"

namespace tovel::art {
namespace {

constexpr int kChannels = 3;

// How much of source pixel s (of n) lies under destination pixel d (of m), in units of
// 1/(n*m) of the whole width.
int Overlap(int s, int n, int d, int m) {
    const int from = std::max(s * m, d * n), to = std::min((s + 1) * m, (d + 1) * n);
    return std::max(0, to - from);
}

}  // namespace

std::vector<std::uint8_t> IconRgb(int size) {
    constexpr int n = kIconArtSize;
    const Picture art = DrawTitleIcon();
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(size) * size * kChannels);
    const int whole = n * n;  // the weights of one destination pixel add up to this
    for (int dy = 0; dy < size; ++dy)
        for (int dx = 0; dx < size; ++dx) {
            int sum[kChannels] = {};
            for (int sy = dy * n / size; sy < n && sy * size < (dy + 1) * n; ++sy)
                for (int sx = dx * n / size; sx < n && sx * size < (dx + 1) * n; ++sx) {
                    const int weight = Overlap(sx, n, dx, size) * Overlap(sy, n, dy, size);
                    const Rgb& c = art.palette[art.At(sx, sy)];
                    const int channels[kChannels] = {c.r, c.g, c.b};
                    for (int k = 0; k < kChannels; ++k)
                        sum[k] += weight * pc::Expand6To8(static_cast<std::uint8_t>(channels[k]));
                }
            std::uint8_t* out = &rgb[(static_cast<std::size_t>(dy) * size + dx) * kChannels];
            for (int k = 0; k < kChannels; ++k)
                out[k] = static_cast<std::uint8_t>((sum[k] + whole / 2) / whole);
        }
    return rgb;
}

void WriteIcons(const std::filesystem::path& directory) {
    std::filesystem::create_directories(directory);
    for (int size : kIconSizes) {
        const std::vector<std::uint8_t> rgb = IconRgb(size);
        WriteFile(directory / ("tovel-" + std::to_string(size) + ".png"),
                  png::EncodePng({.width = size, .height = size, .rgb = rgb, .texts = {}}));
    }
    WriteFile(directory / "tovel-window.rgb", IconRgb(kWindowIconSize));
}

}  // namespace tovel::art
