// An HSC-Tracker module from readable source: OPL2 instruments with named parameters and
// patterns written per channel in a compact tracker notation.
//
// Notation, one token per row, separated by blanks ("|" may mark bars and is skipped):
//   .        nothing            C-4, C#4  strike a note (name, octave = the chip's block 0..7)
//   ^        key off            @name     change to instrument "name" (takes the whole cell)
// Any token but an instrument change may carry an effect as ":XY" (two hex digits), for
// example "A-4:C4" or ".:01". A channel's track has at most 64 tokens; it is padded with
// empty rows to the pattern's length.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tovel::art {

inline constexpr int kChannels = 9;
inline constexpr int kInstrumentSlots = 128;
inline constexpr int kInstrumentBytes = 12;
inline constexpr int kOrderEntries = 51;
inline constexpr int kPatternRows = 64;
inline constexpr int kPatternBytes = kPatternRows * kChannels * 2;
inline constexpr std::size_t kOrderOffset = kInstrumentSlots * kInstrumentBytes;
inline constexpr std::size_t kFirstPatternOffset = kOrderOffset + kOrderEntries;
inline constexpr std::size_t kLargestModule = 65'535;  // the wrapper's 16-bit length

inline constexpr std::uint8_t kNoteKeyOff = 0x7F;
inline constexpr std::uint8_t kNoteInstrument = 0x80;
inline constexpr std::uint8_t kOrderJump = 0x80;  // + position
inline constexpr std::uint8_t kOrderRestart = 0xFF;
inline constexpr std::uint8_t kEffectBreak = 0x01;

struct Operator {
    bool tremolo = false;
    bool vibrato = false;
    bool sustained = true;  // holds at the sustain level until the key is released
    bool keyScaleRate = false;
    int multiplier = 1;     // 0..15
    int keyScaleLevel = 0;  // 0..3
    int level = 0;          // attenuation, 0 loudest .. 63 silent
    int attack = 15, decay = 0, sustainLevel = 0, release = 0;  // 0..15 each
    int waveform = 0;                                           // 0..3
};

struct Instrument {
    std::string_view name;
    Operator modulator{};
    Operator carrier{};
    int feedback = 0;       // 0..7
    bool additive = false;  // both operators heard, instead of frequency modulation
    int fineTune = 0;       // 0..15, added to the frequency number's low byte
};

struct PatternSource {
    std::string_view name;
    std::array<std::string, kChannels> tracks;
};

struct SongSource {
    // The first nine play on channels 0 to 8 from the start; the rest are for "@name".
    std::vector<Instrument> instruments;
    std::vector<PatternSource> patterns;
    std::vector<std::string_view> order;  // pattern names
    int loopPosition = 0;                 // where the song continues after the last one
};

std::array<std::uint8_t, kInstrumentBytes> EncodeInstrument(const Instrument& instrument);

// Throws std::runtime_error naming the pattern and channel of a fault in the source.
std::vector<std::uint8_t> CompileModule(const SongSource& song);

}  // namespace tovel::art
