// A VGM file read back by a reader written here from the format alone, for the tests of
// --record-opl.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace tovel::test {

// Decodes a VGM file into a Vgm: the header fields first, then the command stream byte by byte,
// with each chip write stamped with the samples waited before it. What goes wrong is told in the
// error field and ends the walk; the fields read up to then stay filled.
struct VgmWrite {
    std::int64_t sample;
    std::uint8_t reg;
    std::uint8_t value;
    bool operator==(const VgmWrite&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const VgmWrite& w) {
    return os << "{" << w.sample << ", " << int(w.reg) << ", " << int(w.value) << "}";
}

struct Vgm {
    std::string error;  // empty when the file reads as a VGM file
    std::uint32_t version = 0;
    std::uint32_t ym3812Clock = 0;
    std::uint32_t totalSamples = 0;
    std::int64_t waited = 0;  // the sum of every wait
    std::vector<VgmWrite> writes;
    // The GD3 tag's version and its strings in the format's order, each UTF-16LE unit
    // below 256 as a character; empty without a tag.
    std::uint32_t gd3Version = 0;
    std::vector<std::string> gd3;
};

// The number of strings a GD3 tag holds: track, game, system and author, each in English
// and Japanese, then the date, who made the file and notes.
inline constexpr std::size_t kGd3Strings = 11;

// Lowest byte first. The top byte is made unsigned before its shift, as 0x80 or more moved up 24
// bits does not fit an int. The caller keeps at + 3 inside b.
inline std::uint32_t Get32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}

// The tag that the header's relative offset at 0x14 points to, if any.
inline void ReadGd3(const std::vector<std::uint8_t>& b, Vgm& vgm) {
    if (Get32(b, 0x14) == 0) return;
    const std::size_t start = 0x14 + Get32(b, 0x14);
    constexpr std::size_t kGd3HeaderBytes = 12;
    if (start + kGd3HeaderBytes > b.size() ||
        std::string(b.begin() + start, b.begin() + start + 4) != "Gd3 ") {
        vgm.error = "no GD3 signature where its offset points";
        return;
    }
    vgm.gd3Version = Get32(b, start + 4);
    const std::size_t end = start + kGd3HeaderBytes + Get32(b, start + 8);
    if (end != b.size()) {
        vgm.error = "the GD3 tag's length does not reach the file's end";
        return;
    }
    std::string text;
    for (std::size_t at = start + kGd3HeaderBytes; at + 1 < end; at += 2) {
        const int unit = b[at] | b[at + 1] << 8;
        if (unit == 0) {
            vgm.gd3.push_back(text);
            text.clear();
        } else {
            text += unit < 256 ? static_cast<char>(unit) : '?';
        }
    }
    if (vgm.gd3.size() != kGd3Strings) vgm.error = "the GD3 tag does not hold eleven strings";
}

inline Vgm ReadVgm(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<std::uint8_t> b{std::istreambuf_iterator<char>(file), {}};
    Vgm vgm;
    if (b.size() < 0x40 || std::string(b.begin(), b.begin() + 4) != "Vgm ") {
        vgm.error = "no VGM signature";
        return vgm;
    }
    if (Get32(b, 0x04) + 4 != b.size()) vgm.error = "end-of-file offset is not the file's end";
    vgm.version = Get32(b, 0x08);
    vgm.totalSamples = Get32(b, 0x18);
    vgm.ym3812Clock = b.size() >= 0x54 ? Get32(b, 0x50) : 0;
    std::size_t at = 0x34 + Get32(b, 0x34);
    while (vgm.error.empty()) {
        if (at >= b.size()) {
            vgm.error = "no end-of-data command";
            break;
        }
        const std::uint8_t command = b[at];
        if (command == 0x66) break;
        if (command == 0x5A && at + 2 < b.size()) {
            vgm.writes.push_back({vgm.waited, b[at + 1], b[at + 2]});
            at += 3;
        } else if (command == 0x61 && at + 2 < b.size()) {
            vgm.waited += b[at + 1] | b[at + 2] << 8;
            at += 3;
        } else if (command == 0x62 || command == 0x63) {
            vgm.waited += command == 0x62 ? 735 : 882;
            at += 1;
        } else if (command >= 0x70 && command <= 0x7F) {
            vgm.waited += command - 0x6F;
            at += 1;
        } else {
            vgm.error = "unexpected command " + std::to_string(command);
        }
    }
    // The tag, if any, comes right after the end-of-data command; else the file ends there.
    const std::size_t tagStart = Get32(b, 0x14) ? 0x14 + Get32(b, 0x14) : b.size();
    if (vgm.error.empty() && at + 1 != tagStart)
        vgm.error = "the commands do not end where the tag or the file starts";
    if (vgm.error.empty()) ReadGd3(b, vgm);
    return vgm;
}

}  // namespace tovel::test
