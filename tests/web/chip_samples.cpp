// The sound chip's output for a fixed register sequence, as one line per block of frames
// (count and FNV-1a hash of its samples). Built natively and with Emscripten: the page's
// chip must print exactly what the native one prints.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "sound/chip_renderer.h"

namespace {

struct TimedWrite {
    pc::Nanos time;
    std::uint8_t reg;
    std::uint8_t value;
};

constexpr pc::Nanos kMs = 1'000'000;

// Each group exercises a part of the chip that a wrong build would get wrong: waveform
// select, both connections with feedback, envelopes, vibrato and tremolo depth, a pitch
// change while a note sounds, rhythm mode, and writes between sample boundaries.
constexpr TimedWrite kSequence[] = {
    {0, 0x01, 0x20},  // waveform select enabled
    // Channel 0: FM with feedback, sine carrier, half-sine modulator, tremolo and vibrato.
    {0, 0x20, 0xE1},
    {0, 0x23, 0x21},
    {0, 0x40, 0x1F},
    {0, 0x43, 0x00},
    {0, 0x60, 0xF2},
    {0, 0x63, 0xF4},
    {0, 0x80, 0x35},
    {0, 0x83, 0x46},
    {0, 0xE0, 0x01},
    {0, 0xE3, 0x00},
    {0, 0xC0, 0x0E},
    {0, 0xA0, 0x98},
    {0, 0xB0, 0x31},  // key on, block 4
    // Channel 1: additive, square-ish waveforms, slow attack.
    {3 * kMs + 123, 0x21, 0x02},
    {3 * kMs + 123, 0x24, 0x01},
    {3 * kMs + 123, 0x41, 0x10},
    {3 * kMs + 123, 0x44, 0x08},
    {3 * kMs + 123, 0x61, 0x53},
    {3 * kMs + 123, 0x64, 0x62},
    {3 * kMs + 123, 0x81, 0x24},
    {3 * kMs + 123, 0x84, 0x13},
    {3 * kMs + 123, 0xE1, 0x03},
    {3 * kMs + 123, 0xE4, 0x02},
    {3 * kMs + 123, 0xC1, 0x05},
    {3 * kMs + 123, 0xA1, 0x41},
    {3 * kMs + 123, 0xB1, 0x2E},
    {150 * kMs + 7, 0xBD, 0xC0},  // deep tremolo and vibrato
    {300 * kMs + 20'111, 0xA0, 0x6B},
    {300 * kMs + 20'111, 0xB0, 0x35},  // pitch change
    {500 * kMs, 0xB0, 0x15},           // key off: release
    {700 * kMs + 3, 0xB1, 0x0E},
    // Rhythm mode: bass drum, snare and hi-hat on channels 6 to 8.
    {800 * kMs, 0x30, 0x01},
    {800 * kMs, 0x33, 0x01},
    {800 * kMs, 0x50, 0x00},
    {800 * kMs, 0x53, 0x00},
    {800 * kMs, 0x70, 0xF8},
    {800 * kMs, 0x73, 0xF6},
    {800 * kMs, 0x90, 0x77},
    {800 * kMs, 0x93, 0x77},
    {800 * kMs, 0x31, 0x01},
    {800 * kMs, 0x34, 0x01},
    {800 * kMs, 0x51, 0x00},
    {800 * kMs, 0x54, 0x00},
    {800 * kMs, 0x71, 0xF8},
    {800 * kMs, 0x74, 0xF8},
    {800 * kMs, 0x91, 0x77},
    {800 * kMs, 0x94, 0x77},
    {800 * kMs, 0xA6, 0x57},
    {800 * kMs, 0xB6, 0x09},
    {800 * kMs, 0xA7, 0x03},
    {800 * kMs, 0xB7, 0x0A},
    {800 * kMs, 0xA8, 0x57},
    {800 * kMs, 0xB8, 0x09},
    {800 * kMs, 0xBD, 0x3F},
    {1000 * kMs, 0xBD, 0x20},
    {1100 * kMs, 0xBD, 0x31},
    {1300 * kMs, 0xBD, 0x00},
};

constexpr pc::Nanos kLength = 1600 * kMs;
constexpr std::size_t kFramesPerLine = 4096;
constexpr int kChannels = 2;

std::uint64_t Fnv1a(const std::int16_t* samples, std::size_t count) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (std::size_t i = 0; i < count; ++i) {
        const auto value = static_cast<std::uint16_t>(samples[i]);
        for (const int byte : {value & 0xFF, value >> 8})
            hash = (hash ^ static_cast<std::uint64_t>(byte)) * 0x100000001b3ULL;
    }
    return hash;
}

}  // namespace

int main() {
    sound::ChipRenderer chip;
    for (const TimedWrite& write : kSequence) chip.OnChipWrite(write.time, write.reg, write.value);
    std::vector<std::int16_t> samples;
    chip.RenderUntil(kLength, samples);
    const std::size_t perLine = kFramesPerLine * kChannels;
    int peak = 0;
    for (const std::int16_t s : samples) peak = std::max(peak, s < 0 ? -s : int{s});
    std::printf("frames %zu peak %d\n", samples.size() / kChannels, peak);
    for (std::size_t at = 0; at < samples.size(); at += perLine) {
        const std::size_t count = std::min(perLine, samples.size() - at);
        std::printf("%zu %zu %016llx\n", at / kChannels, count / kChannels,
                    static_cast<unsigned long long>(Fnv1a(samples.data() + at, count)));
    }
    return 0;
}
