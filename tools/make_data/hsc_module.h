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

#include "music/hsc_player.h"
#include "music/music.h"

namespace tovel::art {

// The module layout and codes as our player reads them (music/hsc_player.h).
inline constexpr int kChannels = static_cast<int>(HscPlayer::kChannels);
inline constexpr int kInstrumentSlots = static_cast<int>(HscPlayer::kInstruments);
inline constexpr int kInstrumentBytes = static_cast<int>(HscPlayer::kInstrumentBytes);
inline constexpr int kOrderEntries = static_cast<int>(HscPlayer::kOrderEntries);
inline constexpr int kPatternRows = static_cast<int>(HscPlayer::kRowsPerPattern);
inline constexpr int kPatternBytes = static_cast<int>(HscPlayer::kPatternBytes);
inline constexpr std::size_t kOrderOffset = HscPlayer::kOrderListOffset;
inline constexpr std::size_t kFirstPatternOffset = HscPlayer::kPatternsOffset;

inline constexpr std::uint8_t kNoteKeyOff = HscPlayer::kKeyOff;
inline constexpr std::uint8_t kNoteInstrument = HscPlayer::kInstrumentChange;
inline constexpr std::uint8_t kOrderJump = HscPlayer::kFirstJump;  // + position
inline constexpr std::uint8_t kOrderRestart = 0xFF;
inline constexpr std::uint8_t kEffectBreak = HscPlayer::kPatternBreak;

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

// The notation's names of the twelve semitones: a note is its name and block, "C#4".
inline constexpr std::array<std::string_view, HscPlayer::kSemitones> kNoteNames = {
    "C-", "C#", "D-", "D#", "E-", "F-", "F#", "G-", "G#", "A-", "A#", "B-"};
// A track's tokens, the words between blanks; a bar mark "|" is a token too.
std::vector<std::string_view> Tokens(std::string_view track);

std::array<std::uint8_t, kInstrumentBytes> EncodeInstrument(const Instrument& instrument);

// Throws std::runtime_error naming the pattern and channel of a fault in the source.
std::vector<std::uint8_t> CompileModule(const SongSource& song);

}  // namespace tovel::art
