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
};

// Lowest byte first. The top byte is made unsigned before its shift, as 0x80 or more moved up 24
// bits does not fit an int. The caller keeps at + 3 inside b.
inline std::uint32_t Get32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}

inline Vgm ReadVgm(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<std::uint8_t> b{std::istreambuf_iterator<char>(file), {}};
    Vgm vgm;
    if (b.size() < 0x40 || std::string(b.begin(), b.begin() + 4) != "Vgm ") {
        vgm.error = "no VGM signature";
        return vgm;
    }
    // The stored offset counts from its own place at 0x04, hence the 4. An error here skips the
    // commands, while the header is still read.
    if (Get32(b, 0x04) + 4 != b.size()) vgm.error = "end-of-file offset is not the file's end";
    vgm.version = Get32(b, 0x08);
    vgm.totalSamples = Get32(b, 0x18);
    vgm.ym3812Clock = b.size() >= 0x54 ? Get32(b, 0x50) : 0;
    // Relative to its own place as well: a stored 0x0C gives 0x40.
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
            // One to sixteen samples: 0x70 waits 0x70 - 0x6F = 1.
            vgm.waited += command - 0x6F;
            at += 1;
        } else {
            vgm.error = "unexpected command " + std::to_string(command);
        }
    }
    return vgm;
}

}  // namespace tovel::test
