// The module compiler: instruments and tracks in notation to HSC bytes.
#include "hsc_module.h"

#include <algorithm>
#include <map>
#include <sstream>
#include <stdexcept>

namespace tovel::art {
namespace {

// Compiles a song by appending to one byte buffer in layout order: instrument slots, order list,
// patterns. Names become numbers through two maps, each filled before the lookups that need it. A
// track is split into tokens, each token becomes a note and effect pair, and each channel's pitch
// is carried along so that slides can be checked. Faults found on the way are thrown, so no
// partial module is returned.
constexpr int kHighestBlock = 7;

std::uint8_t Bits(int value, int limit, const char* what) {
    // The limits passed in are the largest values their bit fields hold, so a value that gets
    // through cannot spill into its neighbours once shifted and combined: a level of 64 would
    // otherwise change the key scale bits.
    if (value < 0 || value > limit)
        throw std::runtime_error(std::string("instrument ") + what + " out of range");
    return static_cast<std::uint8_t>(value);
}

std::uint8_t Characteristic(const Operator& op) {
    // The flags fill bits 7 to 4 and the multiplier the low four: an operator with default
    // settings, sustained and multiplier 1, gives 0x21.
    return static_cast<std::uint8_t>(op.tremolo << 7 | op.vibrato << 6 | op.sustained << 5 |
                                     op.keyScaleRate << 4 | Bits(op.multiplier, 15, "multiplier"));
}
std::uint8_t Levels(const Operator& op) {
    return static_cast<std::uint8_t>(Bits(op.keyScaleLevel, 3, "key scale") << 6 |
                                     Bits(op.level, 63, "level"));
}
std::uint8_t AttackDecay(const Operator& op) {
    return static_cast<std::uint8_t>(Bits(op.attack, 15, "attack") << 4 |
                                     Bits(op.decay, 15, "decay"));
}
std::uint8_t SustainRelease(const Operator& op) {
    return static_cast<std::uint8_t>(Bits(op.sustainLevel, 15, "sustain") << 4 |
                                     Bits(op.release, 15, "release"));
}

// A channel's pitch as the compiler follows it, to keep slides inside the low byte.
struct ChannelPitch {
    // Set by the first struck note and not cleared by a key off, so a slide after "^" is still
    // accepted.
    bool sounding = false;
    // Starts at the struck note's value and moves with each slide; it must stay within 0..255.
    int lowByte = 0;
};

struct Cell {
    std::uint8_t note = 0, effect = 0;
};

int ParseHex(std::string_view digits, const std::string& where) {
    int value = 0;
    for (char c : digits) {
        value <<= 4;
        if (c >= '0' && c <= '9')
            value |= c - '0';
        else if (c >= 'A' && c <= 'F')
            value |= c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            value |= c - 'a' + 10;
        else
            throw std::runtime_error(where + ": bad effect digits");
    }
    return value;
}

int ParseNote(std::string_view token, const std::string& where) {
    if (token.size() != 3)
        throw std::runtime_error(where + ": bad note '" + std::string(token) + "'");
    // The length check above makes these fixed positions valid: two characters of name, then one
    // digit of block.
    const auto name = std::find(kNoteNames.begin(), kNoteNames.end(), token.substr(0, 2));
    const int block = token[2] - '0';
    if (name == kNoteNames.end() || block < 0 || block > kHighestBlock)
        throw std::runtime_error(where + ": bad note '" + std::string(token) + "'");
    // Adding 1 keeps 0 free for a row without a note: "C-0" gives 1 and "C#4" gives 4 * 12 + 1 + 1
    // = 50.
    return block * HscPlayer::kSemitones + static_cast<int>(name - kNoteNames.begin()) + 1;
}

Cell ParseCell(std::string_view token, const std::map<std::string_view, int>& instruments,
               ChannelPitch& pitch, const std::string& where) {
    Cell cell;
    // Reading the first character relies on Tokens never yielding an empty word. An instrument
    // change returns before the pitch is touched, so a later slide still counts from the last
    // note.
    if (token[0] == '@') {
        const auto found = instruments.find(token.substr(1));
        if (found == instruments.end())
            throw std::runtime_error(where + ": no instrument '" + std::string(token) + "'");
        return {kNoteInstrument, static_cast<std::uint8_t>(found->second)};
    }
    const std::size_t colon = token.find(':');
    // Without a colon the length is npos and the note is the whole token. In "A-4:C4" the colon is
    // at 3, the note is "A-4" and the effect becomes 0xC4.
    const std::string_view note = token.substr(0, colon);
    if (colon != std::string_view::npos) {
        if (token.size() != colon + 3)
            throw std::runtime_error(where + ": effect needs two digits");
        cell.effect = static_cast<std::uint8_t>(ParseHex(token.substr(colon + 1), where));
    }
    if (note == "^") {
        cell.note = kNoteKeyOff;
    } else if (note != ".") {
        const int n = ParseNote(note, where);
        cell.note = static_cast<std::uint8_t>(n);
        // Undoes the numbering of ParseNote to find the semitone: note 50 gives (50 - 1) % 12 = 1,
        // C#. A new note also discards the slides added up so far.
        pitch = {true, HscPlayer::kFrequencyNumbers[(n - 1) % HscPlayer::kSemitones] & 0xFF};
    }
    // The low digit counts from 1, so digit 0 moves the pitch by one and F by sixteen. From a low
    // byte of 250, a slide up with digit 3 reaches 254 and passes; a second one reaches 258 and
    // throws.
    const int kind = cell.effect >> HscPlayer::kEffectKindShift, step = (cell.effect & 0x0F) + 1;
    if (kind == HscPlayer::kSlideUp || kind == HscPlayer::kSlideDown) {
        if (!pitch.sounding) throw std::runtime_error(where + ": slide without a note");
        pitch.lowByte += kind == HscPlayer::kSlideUp ? step : -step;
        if (pitch.lowByte < 0 || pitch.lowByte > 0xFF)
            throw std::runtime_error(where + ": slide wraps the frequency's low byte");
    }
    return cell;
}

// A track's cells, one a row: its tokens without the bar marks.
std::vector<std::string_view> Cells(std::string_view track) {
    std::vector<std::string_view> cells = Tokens(track);
    cells.erase(std::remove(cells.begin(), cells.end(), "|"), cells.end());
    return cells;
}

}  // namespace

// The views point into the track's own text, which must outlive them. An empty or blank track
// gives no tokens.
std::vector<std::string_view> Tokens(std::string_view track) {
    constexpr std::string_view kBlanks = " \t\n";
    std::vector<std::string_view> tokens;
    std::size_t at = 0;
    while ((at = track.find_first_not_of(kBlanks, at)) != std::string_view::npos) {
        // A word that ends the track has no blank after it; the search then returns npos, which
        // the minimum turns into the track's size.
        const std::size_t end = std::min(track.find_first_of(kBlanks, at), track.size());
        tokens.push_back(track.substr(at, end - at));
        at = end;
    }
    return tokens;
}

std::array<std::uint8_t, kInstrumentBytes> EncodeInstrument(const Instrument& in) {
    // The carrier precedes the modulator in each pair, the reverse of their order in the struct.
    // Feedback sits above the additive flag, so feedback 3 with additive set gives 7.
    return {Characteristic(in.carrier),
            Characteristic(in.modulator),
            Levels(in.carrier),
            Levels(in.modulator),
            AttackDecay(in.carrier),
            AttackDecay(in.modulator),
            SustainRelease(in.carrier),
            SustainRelease(in.modulator),
            static_cast<std::uint8_t>(Bits(in.feedback, 7, "feedback") << 1 | in.additive),
            Bits(in.carrier.waveform, 3, "waveform"),
            Bits(in.modulator.waveform, 3, "waveform"),
            static_cast<std::uint8_t>(Bits(in.fineTune, 15, "fine tune") << 4)};
}

std::vector<std::uint8_t> CompileModule(const SongSource& song) {
    if (song.instruments.size() > kInstrumentSlots)
        throw std::runtime_error("too many instruments");
    std::vector<std::uint8_t> out;
    std::map<std::string_view, int> instrumentNumbers;
    // Unused slots are silent: both operators fully attenuated, no attack.
    const Instrument silent{
        .name = "", .modulator = {.level = 63, .attack = 0}, .carrier = {.level = 63, .attack = 0}};
    // Every slot is written, used or not, because the order list has to start at a fixed offset.
    for (int i = 0; i < kInstrumentSlots; ++i) {
        const bool used = i < static_cast<int>(song.instruments.size());
        // Where two instruments share a name, both are stored but "@name" finds the later one.
        if (used) instrumentNumbers[song.instruments[i].name] = i;
        const auto bytes = EncodeInstrument(used ? song.instruments[i] : silent);
        out.insert(out.end(), bytes.begin(), bytes.end());
    }

    std::map<std::string_view, int> patternNumbers;
    for (std::size_t p = 0; p < song.patterns.size(); ++p)
        patternNumbers[song.patterns[p].name] = static_cast<int>(p);
    // The extra entry is for the end code that follows the last pattern number.
    if (song.order.size() + 1 > kOrderEntries) throw std::runtime_error("order list too long");
    // An empty order list fails here too, since even position 0 lies outside it.
    if (song.loopPosition < 0 || song.loopPosition >= static_cast<int>(song.order.size()))
        throw std::runtime_error("loop position outside the order list");
    for (std::string_view name : song.order) {
        const auto found = patternNumbers.find(name);
        if (found == patternNumbers.end())
            throw std::runtime_error("order names no pattern '" + std::string(name) + "'");
        out.push_back(static_cast<std::uint8_t>(found->second));
    }
    out.push_back(song.loopPosition == 0
                      ? kOrderRestart
                      : static_cast<std::uint8_t>(kOrderJump + song.loopPosition));
    // Pads the unused order entries so that the first pattern lands on its fixed offset.
    out.resize(kFirstPatternOffset, kOrderRestart);

    // Declared outside the pattern loop so that a pattern may open with a slide on a note from an
    // earlier one. Earlier means the order of song.patterns, not the order of play.
    std::array<ChannelPitch, kChannels> pitch{};
    for (const PatternSource& pattern : song.patterns) {
        // Tracks are parsed channel by channel but stored row by row, so the cells are collected
        // first: row 2 of channel 3 goes to index 2 * 9 + 3 = 21. Cells start at zero, which
        // leaves the rows after a short track empty.
        std::vector<Cell> cells(kPatternRows * kChannels);
        for (int channel = 0; channel < kChannels; ++channel) {
            const std::string where =
                std::string(pattern.name) + " channel " + std::to_string(channel);
            const auto tokens = Cells(pattern.tracks[channel]);
            if (tokens.size() > kPatternRows)
                throw std::runtime_error(where + ": more than 64 rows");
            for (std::size_t row = 0; row < tokens.size(); ++row)
                cells[row * kChannels + channel] =
                    ParseCell(tokens[row], instrumentNumbers, pitch[channel],
                              where + " row " + std::to_string(row));
        }
        for (const Cell& cell : cells) {
            out.push_back(cell.note);
            out.push_back(cell.effect);
        }
    }
    if (out.size() > kLargestModuleBytes) throw std::runtime_error("module larger than 64 KB");
    return out;
}

}  // namespace tovel::art
