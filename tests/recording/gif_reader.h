// A GIF file's own blocks read back by a reader written here from the format alone: the
// logical screen, and each frame's graphic control (disposal, delay, transparency), its
// rectangle and its local colour table, so that the tests check the file's fields and not
// only what a decoder makes of them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tovel::test {

struct GifFrame {
    int disposal = 0;  // 1: drawn over by the next frame
    bool transparent = false;
    int delay = 0;  // hundredths
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<std::uint32_t> colours;  // the local table, 0xRRGGBB
};

struct GifFile {
    std::string error;  // empty when every block read
    int width = 0, height = 0;
    bool globalTable = false;
    bool loops = false;
    std::vector<GifFrame> frames;
};

inline GifFile ReadGif(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    GifFile gif;
    constexpr std::size_t kScreenDescriptorEnd = 13;
    if (bytes.size() < kScreenDescriptorEnd ||
        std::string(bytes.begin(), bytes.begin() + 6) != "GIF89a") {
        gif.error = "no GIF89a signature";
        return gif;
    }
    const auto u16 = [&](std::size_t at) { return bytes[at] | bytes[at + 1] << 8; };
    gif.width = u16(6);
    gif.height = u16(8);
    gif.globalTable = (bytes[10] & 0x80) != 0;
    std::size_t at = kScreenDescriptorEnd + (gif.globalTable ? 3u << ((bytes[10] & 7) + 1) : 0);
    GifFrame next;
    const auto skipSubBlocks = [&] {
        while (at < bytes.size() && bytes[at] != 0) at += bytes[at] + 1;
        ++at;
    };
    while (true) {
        if (at >= bytes.size()) {
            gif.error = "no trailer";
            break;
        }
        if (bytes[at] == 0x3B) break;
        if (bytes[at] == 0x21 && bytes[at + 1] == 0xF9) {
            next.disposal = (bytes[at + 3] >> 2) & 7;
            next.transparent = (bytes[at + 3] & 1) != 0;
            next.delay = u16(at + 4);
            at += 8;
        } else if (bytes[at] == 0x21) {
            gif.loops = gif.loops || std::string(bytes.begin() + at + 3, bytes.begin() + at + 14) ==
                                         "NETSCAPE2.0";
            at += 2;
            skipSubBlocks();
        } else if (bytes[at] == 0x2C) {
            next.left = u16(at + 1);
            next.top = u16(at + 3);
            next.width = u16(at + 5);
            next.height = u16(at + 7);
            const std::uint8_t flags = bytes[at + 9];
            at += 10;
            next.colours.clear();
            if (flags & 0x80)
                for (int i = 0; i < 2 << (flags & 7); ++i, at += 3)
                    next.colours.push_back(std::uint32_t{bytes[at]} << 16 | bytes[at + 1] << 8 |
                                           bytes[at + 2]);
            ++at;  // the LZW code size
            skipSubBlocks();
            gif.frames.push_back(next);
            next = {};
        } else {
            gif.error = "a block that is not a GIF block at " + std::to_string(at);
            break;
        }
    }
    return gif;
}

}  // namespace tovel::test
