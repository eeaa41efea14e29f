// Our HSC-Tracker module player: 128 instruments, a 51-entry order list and patterns of
// 64 rows x 9 cells, played one tick at a time into the nine melodic channels of an OPL2.
//
// The player reads only the module bytes it is given and stays inside them whatever they
// hold: a pattern the module does not hold plays empty rows, undefined note values and an
// order list that runs off its end are handled without reading elsewhere.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "music/opl_chip.h"

namespace tovel {

class HscPlayer {
  public:
    static constexpr std::size_t kInstruments = 128;
    static constexpr std::size_t kInstrumentBytes = 12;
    static constexpr std::size_t kOrderListOffset = kInstruments * kInstrumentBytes;  // 1,536
    static constexpr std::size_t kOrderEntries = 51;
    static constexpr std::size_t kPatternsOffset = kOrderListOffset + kOrderEntries;  // 1,587
    static constexpr std::size_t kChannels = 9;
    static constexpr std::size_t kCellBytes = 2;
    static constexpr std::size_t kRowBytes = kChannels * kCellBytes;  // 18
    static constexpr std::size_t kRowsPerPattern = 64;
    static constexpr std::size_t kPatternBytes = kRowsPerPattern * kRowBytes;  // 1,152
    // The codes a module writes: a note byte's key off and instrument change, an effect
    // byte's pattern break, an order entry's first jump (to position entry - 80h).
    static constexpr std::uint8_t kKeyOff = 0x7F;
    static constexpr std::uint8_t kInstrumentChange = 0x80;
    static constexpr std::uint8_t kPatternBreak = 0x01;
    static constexpr std::uint8_t kFirstJump = 0x80;
    // An effect byte's high nibble is its kind, the low one its value; a slide moves the
    // frequency number's low byte by the value + 1.
    static constexpr int kEffectKindShift = 4;
    static constexpr std::uint8_t kSlideUp = 0x1;
    static constexpr std::uint8_t kSlideDown = 0x2;
    static constexpr int kFadeSteps = 63;
    // The frequency numbers (A0h and B0h's low bits) of the twelve semitones of a block,
    // as the player strikes a note; the data generator keeps slides inside their low byte.
    static constexpr int kSemitones = 12;
    static constexpr std::array<std::uint16_t, kSemitones> kFrequencyNumbers = {
        363, 385, 408, 432, 458, 485, 514, 544, 577, 611, 647, 686};

    // A module needs at least its instrument table and order list.
    static bool Playable(std::size_t moduleBytes) { return moduleBytes >= kPatternsOffset; }

    // module must be Playable and outlive the player.
    HscPlayer(std::span<const std::uint8_t> module, OplChip& chip);

    // Resets the chip, loads instruments 0 to 8 into channels 0 to 8 and rewinds the song.
    void Start();
    // One timer tick: the countdown, perhaps a row, then the channels' register writes.
    void Tick();
    // From the next tick on, the levels fade out over 63 ticks.
    void FadeOut() { fadeRequested_ = true; }
    // Silences the chip; later ticks do nothing.
    void Stop();

    int fade() const { return fade_; }

  private:
    struct Channel {
        int instrument = -1;
        bool additive = false;
        std::uint8_t fineTune = 0;
        std::uint16_t frequency = 0;  // B0h byte << 8 | A0h byte
        std::uint8_t carrierLevel = 0;
        std::uint8_t modulatorLevel = 0;
        bool frequencyChanged = false;
        bool carrierChanged = false;
        bool modulatorChanged = false;
    };

    void ResetChip();
    void LoadInstrument(std::size_t channel, int instrument);
    void PlayRow();
    void PlayCell(std::size_t channel, std::uint8_t note, std::uint8_t effect);
    void PerformEffect(std::size_t channel, std::uint8_t effect);
    void ReleaseKey(std::size_t channel);
    void NextPosition();
    void WriteChannels();
    std::uint8_t FadedLevel(std::uint8_t level) const;
    std::uint8_t OrderEntry(std::size_t position) const;

    std::span<const std::uint8_t> module_;
    OplChip& chip_;
    std::array<Channel, kChannels> channels_{};
    std::size_t position_ = 0;
    std::size_t pattern_ = 0;
    std::size_t row_ = 0;
    int speed_ = 0;
    int countdown_ = 0;
    int fade_ = 0;
    bool fadeRequested_ = false;
    bool breakAfterRow_ = false;
    bool running_ = false;
};

}  // namespace tovel
