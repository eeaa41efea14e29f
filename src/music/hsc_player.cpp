// The HSC player's tick: rows, effects, fades and the chip writes they make.
#include "music/hsc_player.h"

#include <stdexcept>

namespace tovel {
namespace {

// OPL2 registers the player uses.
constexpr std::uint8_t kRegWaveformEnable = 0x01;
constexpr std::uint8_t kRegTimerControl = 0x04;
constexpr std::uint8_t kRegNoteSelect = 0x08;
constexpr std::uint8_t kRegRhythm = 0xBD;
constexpr std::uint8_t kRegCharacter = 0x20;
constexpr std::uint8_t kRegLevel = 0x40;
constexpr std::uint8_t kRegAttackDecay = 0x60;
constexpr std::uint8_t kRegSustainRelease = 0x80;
constexpr std::uint8_t kRegFrequencyLow = 0xA0;
constexpr std::uint8_t kRegFrequencyHigh = 0xB0;
constexpr std::uint8_t kRegConnection = 0xC0;
constexpr std::uint8_t kRegWaveform = 0xE0;
constexpr std::uint8_t kFirstClearedReg = 0x20;
// The range takes in the key bits at B0h and the rhythm register BDh, but stops short of the
// waveform registers at E0h.
constexpr std::uint8_t kLastClearedReg = 0xDF;

// Bit 5 of register 01h lets an OPL2 obey its waveform registers; without it every operator plays
// a plain sine.
constexpr std::uint8_t kWaveformEnableOn = 0x20;
constexpr std::uint8_t kWaveformEnableAtStop = 0x40;
constexpr std::uint8_t kNoteSelectAtStart = 0x40;
constexpr std::uint8_t kMelodicMode = 0x00;

// Operator registers come in three groups of six with gaps between them. Within a group the
// carrier lies 3 above its modulator, so channel 3 uses 08h and 0Bh.
constexpr std::array<std::uint8_t, HscPlayer::kChannels> kModulatorOffset = {
    0x00, 0x01, 0x02, 0x08, 0x09, 0x0A, 0x10, 0x11, 0x12};
constexpr std::array<std::uint8_t, HscPlayer::kChannels> kCarrierOffset = {
    0x03, 0x04, 0x05, 0x0B, 0x0C, 0x0D, 0x13, 0x14, 0x15};

// Instrument record: where each of bytes 0 to 10 goes.
struct InstrumentByte {
    std::uint8_t reg;
    enum Target { Carrier, Modulator, Channel } target;
};
// The position in this table is the byte's index in the record, so entries must not be reordered.
// The three byte constants below index the same record.
constexpr std::array<InstrumentByte, 11> kInstrumentLayout = {{
    {kRegCharacter, InstrumentByte::Carrier},
    {kRegCharacter, InstrumentByte::Modulator},
    {kRegLevel, InstrumentByte::Carrier},
    {kRegLevel, InstrumentByte::Modulator},
    {kRegAttackDecay, InstrumentByte::Carrier},
    {kRegAttackDecay, InstrumentByte::Modulator},
    {kRegSustainRelease, InstrumentByte::Carrier},
    {kRegSustainRelease, InstrumentByte::Modulator},
    {kRegConnection, InstrumentByte::Channel},
    {kRegWaveform, InstrumentByte::Carrier},
    {kRegWaveform, InstrumentByte::Modulator},
}};
constexpr std::size_t kCarrierLevelByte = 2;
constexpr std::size_t kModulatorLevelByte = 3;
constexpr std::size_t kConnectionByte = 8;
// Beyond the layout table, so this byte goes to no register; LoadInstrument takes its high nibble.
constexpr std::size_t kFineTuneByte = 11;
// With this bit set both operators are heard directly, so volume and fade must act on the
// modulator too.
constexpr std::uint8_t kAdditiveBit = 0x01;

// Note bytes.
constexpr std::uint8_t kNoNote = 0x00;
// 96 notes: 8 blocks of 12 semitones, numbered from 1 because 0 means no note.
constexpr std::uint8_t kHighestNote = 0x60;
constexpr std::uint8_t kInstrumentMask = 0x7F;
// The block lands in bits 2 to 4 of the B0h byte once the 16-bit frequency is split in two.
constexpr int kBlockShift = 10;
constexpr std::uint16_t kKeyOn = 0x2000;
constexpr std::uint16_t kLowByte = 0x00FF;

// Effect bytes.
constexpr std::uint8_t kSetCarrierLevel = 0xA;
constexpr std::uint8_t kSetModulatorLevel = 0xB;
constexpr std::uint8_t kSetVolume = 0xC;
constexpr std::uint8_t kSetSpeed = 0xF;
// Effect values 0 to 15 become levels 0 to 60. A level is an attenuation, so a higher value is
// quieter.
constexpr int kLevelPerStep = 4;

// Order list entries.
constexpr std::uint8_t kLastJump = 0xB0;

constexpr int kStartSpeed = 2;
constexpr std::uint8_t kLevelMask = 0x3F;
constexpr int kKeyScaleShift = 6;
constexpr int kKeyScaleValues = 4;
constexpr int kSilentLevel = 63;
constexpr int kOperatorSlots = 0x16;            // 40h-55h, 80h-95h: the 18 operators and gaps
constexpr std::uint8_t kFastestRelease = 0x0F;  // sustain level 0, release rate 15

}  // namespace

HscPlayer::HscPlayer(std::span<const std::uint8_t> module, OplChip& chip)
    : module_(module), chip_(chip) {
    // Instrument and order list reads make no bounds check of their own; they rely on this minimum
    // of 1,587 bytes.
    if (!Playable(module.size())) throw std::invalid_argument("module too short");
}

void HscPlayer::ResetChip() {
    chip_.Write(kRegWaveformEnable, kWaveformEnableAtStop);
    chip_.Write(kRegTimerControl, 0);
    chip_.Write(kRegNoteSelect, 0);
    for (int reg = kFirstClearedReg; reg <= kLastClearedReg; ++reg)
        chip_.Write(static_cast<std::uint8_t>(reg), 0);
}

// The channels are cleared before the instruments load, so the key-off in LoadInstrument writes no
// pitch left from an earlier run. The loaded levels are marked changed and reach the chip again,
// through FadedLevel, on the first tick.
void HscPlayer::Start() {
    ResetChip();
    chip_.Write(kRegWaveformEnable, kWaveformEnableOn);
    chip_.Write(kRegNoteSelect, kNoteSelectAtStart);
    chip_.Write(kRegRhythm, kMelodicMode);
    channels_ = {};
    for (std::size_t channel = 0; channel < kChannels; ++channel)
        LoadInstrument(channel, static_cast<int>(channel));
    position_ = 0;
    pattern_ = OrderEntry(0);
    row_ = 0;
    speed_ = kStartSpeed;
    // The first tick counts this down to 0 and so plays row 0 at once.
    countdown_ = 1;
    fade_ = 0;
    fadeRequested_ = false;
    breakAfterRow_ = false;
    running_ = true;
}

void HscPlayer::Stop() {
    // The clear alone would sound: a chip takes its writes one after the other, and the
    // clear sets every output level to 0 (loudest) while the notes still sound, and every
    // release rate to 0 (never ending) before it reaches the key bits, which leaves the
    // operators frozen at a constant output. So first every operator goes to full
    // attenuation with the fastest release and every note is keyed off at its pitch; the
    // releases are over before the clear reaches the release rates.
    for (int op = 0; op < kOperatorSlots; ++op)
        chip_.Write(static_cast<std::uint8_t>(kRegLevel + op), kSilentLevel);
    for (int op = 0; op < kOperatorSlots; ++op)
        chip_.Write(static_cast<std::uint8_t>(kRegSustainRelease + op), kFastestRelease);
    // Uses the stored frequency with its key bit masked out, so block and pitch stay as they were
    // while the release runs.
    for (std::size_t channel = 0; channel < kChannels; ++channel)
        chip_.Write(static_cast<std::uint8_t>(kRegFrequencyHigh + channel),
                    static_cast<std::uint8_t>((channels_[channel].frequency & ~kKeyOn) >> 8));
    ResetChip();
    running_ = false;
}

void HscPlayer::Tick() {
    if (!running_) return;
    if (--countdown_ == 0) {
        PlayRow();
        countdown_ = speed_;  // an Fx in this row already sets the gap after it
        // The increment stands first so that it happens on every row. A break on the last row of a
        // pattern still moves on by one position, not two.
        if (++row_ == kRowsPerPattern || breakAfterRow_) {
            row_ = 0;
            breakAfterRow_ = false;
            NextPosition();
        }
    }
    // The fade steps before this tick's level writes, so the first tick after the request
    // is already at f = 1 and the 63rd at full attenuation.
    if (fadeRequested_) {
        // Stops at 63, where FadedLevel gives full attenuation; going further would make its
        // remaining factor negative.
        if (fade_ < kFadeSteps) ++fade_;
        for (Channel& c : channels_) c.carrierChanged = c.modulatorChanged = true;
    }
    WriteChannels();
}

std::uint8_t HscPlayer::OrderEntry(std::size_t position) const {
    return module_[kOrderListOffset + position];
}

void HscPlayer::NextPosition() {
    // The order list should lead back by itself; one that runs off its end starts over.
    if (++position_ == kOrderEntries) position_ = 0;
    const std::uint8_t entry = OrderEntry(position_);
    // Entries 80h to B0h jump to positions 0 to 48, so 85h leads to 5; anything higher restarts
    // the list at 0. The target stays inside the 51 entries either way.
    if (entry >= kFirstJump) position_ = entry <= kLastJump ? entry - kFirstJump : 0;
    pattern_ = OrderEntry(position_);  // whatever the jump lands on counts as a pattern
}

void HscPlayer::PlayRow() {
    // Pattern 2, row 3 starts at 1,587 + 2 * 1,152 + 3 * 18 = 3,945. The test below covers the
    // whole row, so a row cut short by the end of the module is skipped entirely.
    const std::size_t offset = kPatternsOffset + pattern_ * kPatternBytes + row_ * kRowBytes;
    if (offset + kRowBytes > module_.size()) return;  // not in the module: an empty row
    for (std::size_t channel = 0; channel < kChannels; ++channel) {
        const std::size_t cell = offset + channel * kCellBytes;
        PlayCell(channel, module_[cell], module_[cell + 1]);
    }
}

void HscPlayer::PlayCell(std::size_t channel, std::uint8_t note, std::uint8_t effect) {
    Channel& c = channels_[channel];
    if (note == kInstrumentChange) {
        // In such a cell the second byte is the instrument number, so no effect is performed. The
        // mask keeps it within 0 to 127, inside the table.
        const int instrument = effect & kInstrumentMask;
        // Reloading the current instrument is skipped, so its note keeps sounding and levels set
        // by effects remain.
        if (instrument != c.instrument) LoadInstrument(channel, instrument);
        return;
    }
    if (note >= 1 && note <= kHighestNote) {
        // Key off goes to the chip at once, while the new pitch with key on waits for
        // WriteChannels later in this tick. Without the off write, a note following a sounding one
        // would not restart its envelopes.
        ReleaseKey(channel);
        // Note 1 gives block 0 and number 363, stored with key on as 216Bh; note 60h gives block 7
        // and 686, stored as 3EAEh.
        const int index = note - 1;
        const int block = index / kSemitones;
        c.frequency = static_cast<std::uint16_t>(kFrequencyNumbers[index % kSemitones] |
                                                 block << kBlockShift | kKeyOn);
        c.frequencyChanged = true;
    } else if (note == kKeyOff) {
        // Block and pitch bits stay, so the release is heard at the note's own pitch.
        c.frequency &= static_cast<std::uint16_t>(~kKeyOn);
        c.frequencyChanged = true;
    } else if (note != kNoNote) {
        return;  // no such note: the cell does nothing
    }
    PerformEffect(channel, effect);
}

void HscPlayer::PerformEffect(std::size_t channel, std::uint8_t effect) {
    Channel& c = channels_[channel];
    if (effect == kPatternBreak) {
        breakAfterRow_ = true;
        return;
    }
    const int x = effect & 0x0F;
    const auto level = static_cast<std::uint8_t>(kLevelPerStep * x);  // key-scale bits 0
    switch (effect >> kEffectKindShift) {
        case kSlideUp:
        case kSlideDown: {
            const int step = (effect >> kEffectKindShift) == kSlideUp ? x + 1 : -(x + 1);
            // The low byte wraps without carry or borrow, leaving block, key and the two high
            // pitch bits alone: 2202h slid down by 3 becomes 22FFh.
            const auto low = static_cast<std::uint8_t>((c.frequency & kLowByte) + step);
            c.frequency = static_cast<std::uint16_t>((c.frequency & ~kLowByte) | low);
            c.frequencyChanged = true;
            break;
        }
        case kSetCarrierLevel:
            c.carrierLevel = level;
            c.carrierChanged = true;
            break;
        case kSetModulatorLevel:
            c.modulatorLevel = level;
            c.modulatorChanged = true;
            break;
        case kSetVolume:
            c.carrierLevel = level;
            c.carrierChanged = true;
            // In the other connection the modulator shapes the timbre, so changing its level would
            // alter the sound and not the loudness.
            if (c.additive) {
                c.modulatorLevel = level;
                c.modulatorChanged = true;
            }
            break;
        case kSetSpeed:
            // The range is 1 to 16 ticks a row. Zero cannot occur, which matters because Tick
            // decrements the countdown before comparing it with 0.
            speed_ = x + 1;
            break;
        default:
            break;
    }
}

void HscPlayer::ReleaseKey(std::size_t channel) {
    Channel& c = channels_[channel];
    c.frequency &= static_cast<std::uint16_t>(~kKeyOn);
    chip_.Write(static_cast<std::uint8_t>(kRegFrequencyHigh + channel),
                static_cast<std::uint8_t>(c.frequency >> 8));
}

// Writes the record straight to the chip after keying off, so the old note does not sound on with
// new settings. The stored copies of the levels let effects and the fade work on them later.
void HscPlayer::LoadInstrument(std::size_t channel, int instrument) {
    ReleaseKey(channel);
    const std::span<const std::uint8_t> record =
        module_.subspan(static_cast<std::size_t>(instrument) * kInstrumentBytes, kInstrumentBytes);
    for (std::size_t i = 0; i < kInstrumentLayout.size(); ++i) {
        const InstrumentByte& to = kInstrumentLayout[i];
        const std::size_t offset = to.target == InstrumentByte::Carrier ? kCarrierOffset[channel]
                                   : to.target == InstrumentByte::Modulator
                                       ? kModulatorOffset[channel]
                                       : channel;
        chip_.Write(static_cast<std::uint8_t>(to.reg + offset), record[i]);
    }
    Channel& c = channels_[channel];
    c.instrument = instrument;
    c.additive = (record[kConnectionByte] & kAdditiveBit) != 0;
    c.fineTune = static_cast<std::uint8_t>(record[kFineTuneByte] >> 4);
    c.carrierLevel = record[kCarrierLevelByte];
    c.modulatorLevel = record[kModulatorLevelByte];
    c.carrierChanged = c.modulatorChanged = true;
}

std::uint8_t HscPlayer::FadedLevel(std::uint8_t level) const {
    const int keyScale = level >> kKeyScaleShift;
    const int output = level & kLevelMask;
    // Scales the distance to silence. Level 16 at fade 21 gives 63 - 47 * 42 / 63 = 32; fade 0
    // leaves the level unchanged and fade 63 gives 63.
    const int faded = kSilentLevel - (kSilentLevel - output) * (kFadeSteps - fade_) / kFadeSteps;
    // Key-scale values 1 and 3 change places while 0 and 2 stay, so an unfaded 50h is written as
    // D0h.
    const int swapped = (kKeyScaleValues - keyScale) % kKeyScaleValues;
    return static_cast<std::uint8_t>(swapped << kKeyScaleShift | faded);
}

void HscPlayer::WriteChannels() {
    for (std::size_t channel = 0; channel < kChannels; ++channel) {
        Channel& c = channels_[channel];
        // A channel with fine tune is rewritten every tick. The offset is added to the low byte as
        // written, without a carry into the high one, and the stored frequency stays as it is, so
        // the offset does not build up.
        if (c.frequencyChanged || c.fineTune != 0) {
            chip_.Write(static_cast<std::uint8_t>(kRegFrequencyLow + channel),
                        static_cast<std::uint8_t>(c.frequency + c.fineTune));
            chip_.Write(static_cast<std::uint8_t>(kRegFrequencyHigh + channel),
                        static_cast<std::uint8_t>(c.frequency >> 8));
            c.frequencyChanged = false;
        }
        if (c.carrierChanged) {
            chip_.Write(static_cast<std::uint8_t>(kRegLevel + kCarrierOffset[channel]),
                        FadedLevel(c.carrierLevel));
            c.carrierChanged = false;
        }
        // A modulator that is not heard directly gets its level byte unchanged: no fade and no
        // key-scale swap.
        if (c.modulatorChanged) {
            chip_.Write(static_cast<std::uint8_t>(kRegLevel + kModulatorOffset[channel]),
                        c.additive ? FadedLevel(c.modulatorLevel) : c.modulatorLevel);
            c.modulatorChanged = false;
        }
    }
}

}  // namespace tovel
