// Small HSC modules built in code, for the music tests, benchmarks and fuzz seeds.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "music/hsc_player.h"

namespace tovel::test {

class ModuleBuilder {
  public:
    using Record = std::array<std::uint8_t, HscPlayer::kInstrumentBytes>;

    // Zeroed instruments and patterns; the order list plays pattern 0 over and over.
    explicit ModuleBuilder(std::size_t patterns = 1)
        : bytes(HscPlayer::kPatternsOffset + patterns * HscPlayer::kPatternBytes, 0) {
        Orders({0x00});
    }

    ModuleBuilder& Instrument(std::size_t index, const Record& record) {
        for (std::size_t i = 0; i < record.size(); ++i)
            bytes[index * HscPlayer::kInstrumentBytes + i] = record[i];
        return *this;
    }

    // The order list from position 0; every later entry is FFh.
    ModuleBuilder& Orders(std::initializer_list<std::uint8_t> entries) {
        std::size_t position = 0;
        for (std::uint8_t entry : entries) Order(position++, entry);
        while (position < HscPlayer::kOrderEntries) Order(position++, 0xFF);
        return *this;
    }

    ModuleBuilder& Order(std::size_t position, std::uint8_t entry) {
        bytes[HscPlayer::kOrderListOffset + position] = entry;
        return *this;
    }

    ModuleBuilder& Cell(std::size_t pattern, std::size_t row, std::size_t channel,
                        std::uint8_t note, std::uint8_t effect) {
        const std::size_t at = HscPlayer::kPatternsOffset + pattern * HscPlayer::kPatternBytes +
                               row * HscPlayer::kRowBytes + channel * HscPlayer::kCellBytes;
        bytes[at] = note;
        bytes[at + 1] = effect;
        return *this;
    }

    std::vector<std::uint8_t> bytes;
};

// A busy module for benchmarks and fuzz seeds: four patterns with notes on every channel,
// slides, level effects and instrument changes, in order 0, 1, 2, 3 and back.
inline std::vector<std::uint8_t> BusyModule() {
    constexpr std::size_t kPatterns = 4;
    ModuleBuilder module(kPatterns);
    for (std::size_t i = 0; i < 16; ++i)
        module.Instrument(i, {0x21, 0x31, static_cast<std::uint8_t>(0x10 + i), 0x0A, 0xF2, 0xF3,
                              0x45, 0x56, static_cast<std::uint8_t>(i % 2 ? 0x01 : 0x0E), 0x00,
                              0x01, static_cast<std::uint8_t>((i % 4) << 4)});
    module.Orders({0, 1, 2, 3, 0xFF});
    for (std::size_t p = 0; p < kPatterns; ++p)
        for (std::size_t row = 0; row < HscPlayer::kRowsPerPattern; ++row)
            for (std::size_t ch = 0; ch < HscPlayer::kChannels; ++ch) {
                const std::size_t beat = (row + ch * 3 + p * 5) % 8;
                if (beat == 0)
                    module.Cell(p, row, ch, static_cast<std::uint8_t>(1 + (row * 7 + ch * 5) % 96),
                                0x00);
                else if (beat == 2)
                    module.Cell(p, row, ch, 0x00, static_cast<std::uint8_t>(0x10 + row % 4));
                else if (beat == 4)
                    module.Cell(p, row, ch, 0x00, static_cast<std::uint8_t>(0xC0 + row % 16));
                else if (beat == 6)
                    module.Cell(p, row, ch, 0x80, static_cast<std::uint8_t>((row + ch) % 16));
                else if (beat == 7)
                    module.Cell(p, row, ch, 0x7F, 0x00);
            }
    return module.bytes;
}

}  // namespace tovel::test
