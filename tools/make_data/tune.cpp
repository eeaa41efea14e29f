// "One Candle", the intro's tune: A minor at 136 beats a minute (speed 2, four rows a beat,
// a bar of 16 rows, four bars a pattern). A slow pad-and-bell opening at speed 3, a build
// that brings in the bass and the hats, two themes with the full kit, a breakdown with a
// snare-roll fill cut short by a pattern break, the themes again with a brass lead, a
// bridge up high, a finale and an outro that fades on the tonic.
//
// Channels: 0 bass, 1 kick (and toms), 2 snare, 3 hi-hat, 4 to 6 the chord pad, 7 lead,
// 8 arpeggio (or bell). Bass, pad and arpeggio are written per bar from the chord names
// below; drums as hit patterns; the leads note by note.
#include "tune.h"

#include <algorithm>
#include <array>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace tovel::art {
namespace {

// --- Instruments -----------------------------------------------------------------------
// Levels are attenuations (0 loudest); rates run 0 to 15 (15 fastest); a sustained
// operator holds its sustain level until the key is released, the others decay away.

// clang-format off
const Instrument kBass{.name = "bass",
    .modulator = {.multiplier = 1, .level = 20, .attack = 15, .decay = 5, .sustainLevel = 6, .release = 8},
    .carrier   = {.multiplier = 1, .level = 0, .attack = 15, .decay = 3, .sustainLevel = 3, .release = 8},
    .feedback = 5};
const Instrument kKick{.name = "kick",
    .modulator = {.sustained = false, .multiplier = 1, .level = 10, .attack = 15, .decay = 10, .sustainLevel = 15, .release = 10},
    .carrier   = {.sustained = false, .multiplier = 1, .level = 0, .attack = 15, .decay = 8, .sustainLevel = 15, .release = 8},
    .feedback = 4};
const Instrument kSnare{.name = "snare",  // a noisy modulator heard beside a tone
    .modulator = {.sustained = false, .multiplier = 4, .level = 6, .attack = 15, .decay = 8, .sustainLevel = 15, .release = 8},
    .carrier   = {.sustained = false, .multiplier = 1, .level = 8, .attack = 15, .decay = 9, .sustainLevel = 15, .release = 9},
    .feedback = 7, .additive = true};
const Instrument kHat{.name = "hat",
    .modulator = {.sustained = false, .multiplier = 15, .level = 0, .attack = 15, .decay = 10, .sustainLevel = 15, .release = 10},
    .carrier   = {.sustained = false, .multiplier = 15, .level = 3, .attack = 15, .decay = 10, .sustainLevel = 15, .release = 10},
    .feedback = 7};
const Operator kPadModulator{.vibrato = true, .multiplier = 1, .level = 32, .attack = 5, .decay = 2, .sustainLevel = 2, .release = 5};
const Operator kPadCarrier{.vibrato = true, .multiplier = 1, .level = 6, .attack = 4, .decay = 1, .sustainLevel = 1, .release = 5};
const Instrument kPad1{.name = "pad 1", .modulator = kPadModulator, .carrier = kPadCarrier, .feedback = 2};
const Instrument kPad2{.name = "pad 2", .modulator = kPadModulator, .carrier = kPadCarrier, .feedback = 2};
const Instrument kPad3{.name = "pad 3", .modulator = kPadModulator, .carrier = kPadCarrier, .feedback = 2};
const Instrument kLead{.name = "lead",
    .modulator = {.vibrato = true, .multiplier = 2, .level = 24, .attack = 15, .decay = 4, .sustainLevel = 3, .release = 6},
    .carrier   = {.vibrato = true, .multiplier = 1, .level = 0, .attack = 15, .decay = 2, .sustainLevel = 2, .release = 6},
    .feedback = 5};
const Instrument kArp{.name = "arp",  // a pluck on a half-sine carrier
    .modulator = {.sustained = false, .multiplier = 3, .level = 30, .attack = 15, .decay = 6, .sustainLevel = 6, .release = 6},
    .carrier   = {.sustained = false, .multiplier = 1, .level = 8, .attack = 15, .decay = 5, .sustainLevel = 8, .release = 7, .waveform = 1},
    .feedback = 3};
const Instrument kBrass{.name = "brass",  // slower attack, more feedback
    .modulator = {.vibrato = true, .multiplier = 1, .level = 16, .attack = 11, .decay = 3, .sustainLevel = 2, .release = 5},
    .carrier   = {.vibrato = true, .multiplier = 1, .level = 0, .attack = 12, .decay = 2, .sustainLevel = 1, .release = 5},
    .feedback = 6};
const Instrument kBell{.name = "bell",  // an inharmonic 7:2 pair
    .modulator = {.sustained = false, .multiplier = 7, .level = 26, .attack = 15, .decay = 4, .sustainLevel = 8, .release = 4},
    .carrier   = {.sustained = false, .multiplier = 2, .level = 2, .attack = 15, .decay = 3, .sustainLevel = 6, .release = 4},
    .feedback = 1};
const Instrument kTom{.name = "tom",
    .modulator = {.sustained = false, .multiplier = 1, .level = 16, .attack = 15, .decay = 9, .sustainLevel = 15, .release = 9},
    .carrier   = {.sustained = false, .multiplier = 1, .level = 0, .attack = 15, .decay = 6, .sustainLevel = 15, .release = 7},
    .feedback = 5};
// clang-format on

// --- Notation helpers --------------------------------------------------------------------

constexpr int kBarRows = 16;
constexpr std::string_view kNoteNames[12] = {"C-", "C#", "D-", "D#", "E-", "F-",
                                             "F#", "G-", "G#", "A-", "A#", "B-"};

std::string NoteName(int note) {  // note = block * 12 + semitone
    return std::string(kNoteNames[note % 12]) + std::to_string(note / 12);
}
std::string NoteName(int note, std::string_view effect) {
    return effect.empty() ? NoteName(note) : NoteName(note) + ":" + std::string(effect);
}

std::vector<std::string> Split(const std::string& track) {
    std::vector<std::string> tokens;
    std::size_t at = 0;
    while ((at = track.find_first_not_of(' ', at)) != std::string::npos) {
        const std::size_t end = std::min(track.find(' ', at), track.size());
        tokens.push_back(track.substr(at, end - at));
        at = end;
    }
    return tokens;
}
std::string Join(const std::vector<std::string>& tokens) {
    std::string track;
    for (const std::string& token : tokens) track += (track.empty() ? "" : " ") + token;
    return track;
}

std::string Repeat(const std::string& bar, int times) {
    std::string track;
    for (int i = 0; i < times; ++i) track += bar + " ";
    return track;
}
std::string Rest(int rows) {
    return Repeat(".", rows);
}

// The track with an effect added to the cell of one row, which must have none yet.
std::string WithEffect(const std::string& track, int row, std::string_view effect) {
    std::vector<std::string> tokens = Split(track);
    while (static_cast<int>(tokens.size()) <= row) tokens.push_back(".");
    if (tokens[row].find(':') != std::string::npos || tokens[row][0] == '@')
        throw std::logic_error("row " + std::to_string(row) + " already has an effect");
    tokens[row] += ":" + std::string(effect);
    return Join(tokens);
}
// The track cut after a number of rows, ending with a change of instrument (for the next
// pattern) on its last row.
std::string Cut(const std::string& track, int rows, std::string_view changeTo = "") {
    std::vector<std::string> tokens = Split(track);
    tokens.resize(rows, ".");
    if (!changeTo.empty()) tokens[rows - 1] = "@" + std::string(changeTo);
    return Join(tokens);
}

// Drum hits: 'x' loud, 'o' soft, '.' nothing; every hit sets its volume, so rolls and
// accents never leak into the next pattern.
std::string Hits(std::string_view pattern, std::string_view note, std::string_view loud = "C0",
                 std::string_view soft = "C5") {
    std::string track;
    for (char c : pattern) {
        if (c == ' ') continue;
        track += c == '.' ? "." : std::string(note) + ":" + std::string(c == 'x' ? loud : soft);
        track += ' ';
    }
    return track;
}

// --- Harmony -----------------------------------------------------------------------------

struct Chord {
    int root;                  // semitone, 0 = C
    std::array<int, 3> tones;  // semitones
};
const std::map<std::string_view, Chord> kChords = {
    {"Am", {9, {9, 0, 4}}}, {"F", {5, {5, 9, 0}}},  {"C", {0, {0, 4, 7}}},   {"G", {7, {7, 11, 2}}},
    {"Dm", {2, {2, 5, 9}}}, {"E", {4, {4, 8, 11}}}, {"Em", {4, {4, 7, 11}}},
};

std::vector<Chord> Progression(std::string_view names) {
    std::vector<Chord> chords;
    for (const std::string& name : Split(std::string(names))) chords.push_back(kChords.at(name));
    return chords;
}

constexpr int kBassLow = 1 * 12 + 4;  // E in block 1: the bass runs E1 to D#2
constexpr int kPadLow = 3 * 12 + 7;   // G in block 3: the pad's close voicing
constexpr int kArpLow = 4 * 12 + 9;   // A in block 4

int InRange(int semitone, int low) {
    return low + ((semitone - low) % 12 + 12) % 12;
}

// Bass figures: R root, O root an octave up, F the fifth, ^ key off, . hold.
std::string BassBar(const Chord& chord, std::string_view figure) {
    const int root = InRange(chord.root, kBassLow);
    std::string bar;
    for (char c : figure) {
        if (c == ' ') continue;
        if (c == 'R')
            bar += NoteName(root);
        else if (c == 'O')
            bar += NoteName(root + 12);
        else if (c == 'F')
            bar += NoteName(root + 7);
        else
            bar += c;
        bar += ' ';
    }
    return bar;
}
std::string Bass(std::string_view chords, std::string_view figure) {
    std::string track;
    for (const Chord& chord : Progression(chords)) track += BassBar(chord, figure);
    return track;
}

// One voice of the pad: tone `voice` of each chord, struck at the bar's start with a volume
// and then, when given, stepped through the swell of volumes on rows 4, 8 and 12.
std::string PadVoice(std::string_view chords, int voice, std::string_view volume,
                     std::vector<std::string_view> swell = {}) {
    std::string track;
    for (const Chord& chord : Progression(chords)) {
        std::vector<std::string> bar(kBarRows, ".");
        bar[0] = NoteName(InRange(chord.tones[voice], kPadLow), volume);
        for (std::size_t i = 0; i < swell.size(); ++i)
            bar[4 * (i + 1)] = ".:" + std::string(swell[i]);
        track += Join(bar) + " ";
    }
    return track;
}

// Arpeggio through the chord and its octave; steps index the four tones, one per row.
std::string Arpeggio(std::string_view chords, std::string_view steps, int octaveUp = 0) {
    std::string track;
    for (const Chord& chord : Progression(chords)) {
        std::array<int, 4> tones{};
        for (int i = 0; i < 3; ++i) tones[i] = InRange(chord.tones[i], kArpLow) + 12 * octaveUp;
        std::sort(tones.begin(), tones.begin() + 3);
        tones[3] = tones[0] + 12;
        for (char c : steps) {
            if (c == ' ') continue;
            track += c == '.' ? "." : NoteName(tones[c - '0']);
            track += ' ';
        }
    }
    return track;
}

// --- The parts ---------------------------------------------------------------------------

constexpr std::string_view kThemeA = "Am F C G";
constexpr std::string_view kThemeB = "Dm Am F E";
constexpr std::string_view kBridge = "F G Em Am";

const std::string kLeadA1 =
    "A-4:C0 . . . C-5 . E-5 . . . D-5 . C-5 . D-5 . "
    "E-5 . . . . . C-5 . A-4 . . . . . ^ . "
    "G-4 . . . C-5 . E-5 . . . G-5 . E-5 . D-5 . "
    "D-5 . . . . . B-4 . D-5 . . .:2F .:2F .:2F ^ . ";
const std::string kLeadA2 =
    "A-4 . . . C-5 . E-5 . . . D-5 . C-5 . D-5 . "
    "E-5:2F .:1F . . . . F-5 . E-5 . D-5 . C-5 . . . "
    "E-5 . . . G-5 . . . C-6 . . . B-5 . G-5 . "
    "A-5 . . . . . . . G-5 . . . . . ^ . ";
const std::string kLeadB1 =
    "D-5 . . . F-5 . A-5 . . . G-5 . F-5 . E-5 . "
    "E-5 . . . . . . . C-5 . D-5 . E-5 . . . "
    "F-5 . . . A-5 . C-6 . . . A-5 . F-5 . A-5 . "
    "G#5 . . . . . . . B-5 . . . G#5 . E-5 . ";
const std::string kLeadB2 =
    "D-5 . . . F-5 . A-5 . . . G-5 . F-5 . E-5 . "
    "E-5 . . . . . A-5 . C-6 . . . B-5 . A-5 . "
    "A-5 . . . . . G-5 . F-5 . . . E-5 . D-5 . "
    "E-5 . . . G#5 . . . B-5:2F .:1F . .:11 .:21 .:11 ^ . ";
const std::string kLeadC1 =
    "A-5 . . . C-6 . . . A-5 . G-5 . F-5 . G-5 . "
    "G-5 . . . B-5 . . . D-6 . . . B-5 . G-5 . "
    "G-5 . . . . . E-5 . G-5 . B-5 . . . A-5 . "
    "A-5 . . . . . . . . . .:2F .:2F .:2F ^ . ";
const std::string kLeadC2 =
    "C-6 . . . A-5 . . . F-5 . A-5 . C-6 . D-6 . "
    "D-6 . . . . . B-5 . G-5 . . . D-6 . . . "
    "E-6 . . . D-6 . B-5 . G-5 . E-5 . G-5 . B-5 . "
    "A-5 . . . . . . . E-5 . . . A-5 . . . ";
const std::string kBellLine =
    "E-5 . . . A-5 . . . C-6 . . . B-5 . . . "
    "A-5 . . . F-5 . . . C-6 . . . A-5 . . . "
    "G-5 . . . C-6 . . . E-6 . . . D-6 . . . "
    "B-5 . . . G-5 . . . D-5 . . . G-5 . . . ";

constexpr std::string_view kDrive = "R ^ R . O ^ R . R ^ R . O ^ F .";
constexpr std::string_view kBounce = "R . O . R . O . R . O . R . O R";
constexpr std::string_view kPulse = "R . . . R . . . R . . . R . R .";
constexpr std::string_view kLong = "R . . . . . . . . . . . . . ^ .";

const std::string kKickNote = "A-1", kSnareNote = "A-3", kHatNote = "C-5", kTomHigh = "E-2";

const std::string kHats = Repeat(Hits("x.o. x.o. x.o. x.o.", kHatNote, "C1", "C6"), 4);
const std::string kKicks =
    Repeat(Hits("x... .... x.x. ....", kKickNote), 3) + Hits("x... .... x.x. ..x.", kKickNote);
const std::string kSnares = Repeat(Hits(".... x... .... x...", kSnareNote), 3) +
                            Hits("...o x... .... x.ox", kSnareNote, "C0", "C6");

// The pad's three voices over a progression, all at one volume.
std::array<std::string, 3> Pad(std::string_view chords, std::string_view volume = "C1",
                               std::vector<std::string_view> swell = {}) {
    return {PadVoice(chords, 0, volume, swell), PadVoice(chords, 1, volume, swell),
            PadVoice(chords, 2, volume, swell)};
}

PatternSource Full(std::string_view name, std::string_view chords, std::string_view bass,
                   const std::string& lead, const std::string& arp) {
    const auto pad = Pad(chords, "C2");
    return {name, {Bass(chords, bass), kKicks, kSnares, kHats, pad[0], pad[1], pad[2], lead, arp}};
}

std::vector<PatternSource> Patterns() {
    std::vector<PatternSource> patterns;
    constexpr int kIntroRows = 48;  // three bars, then a pattern break
    {
        const std::string chords = "Am F G G";
        const auto pad = Pad(chords, "C6", {"C4", "C2", "C1"});
        patterns.push_back(
            {"intro",
             {WithEffect(Rest(kIntroRows), 0, "F2"), Rest(kIntroRows), Rest(kIntroRows),
              Rest(kIntroRows), pad[0], pad[1], pad[2],
              WithEffect(Rest(kIntroRows), kIntroRows - 1, "01"),
              "@bell " + Cut(Arpeggio(chords, "0... 1... 2... 1..."), kIntroRows - 2, "arp")}});
    }
    {
        const auto pad = Pad(kThemeA, "C2");
        patterns.push_back({"build",
                            {WithEffect(Bass(kThemeA, kPulse), 0, "F1"),
                             Rest(48) + Hits("x... x... x... xxxx", kKickNote, "C0", "C3"),
                             Rest(56) + Hits("..ox oxxx", kSnareNote, "C0", "C5"), kHats, pad[0],
                             pad[1], pad[2], Rest(64), Arpeggio(kThemeA, "0123 0123 0123 0123")}});
    }
    patterns.push_back(
        Full("a1", kThemeA, kDrive, kLeadA1, Arpeggio(kThemeA, "0123 2301 0123 2310")));
    patterns.push_back(
        Full("a2", kThemeA, kDrive, kLeadA2, Arpeggio(kThemeA, "0123 2301 0123 2310")));
    patterns.push_back(
        Full("b1", kThemeB, kBounce, kLeadB1, Arpeggio(kThemeB, "0121 3121 0121 3121")));
    patterns.push_back(Full("b2", kThemeB, kBounce, kLeadB2,
                            Cut(Arpeggio(kThemeB, "0121 3121 0121 3121"), 64, "bell")));
    {
        const auto pad = Pad(kThemeA, "C8", {"C6", "C3", "C1"});
        patterns.push_back({"break1",
                            {Bass(kThemeA, kLong), Rest(64), Rest(64),
                             Repeat(Hits("x... ..o. x... ..o.", kHatNote, "C3", "C8"), 4), pad[0],
                             pad[1], pad[2], "^ " + Rest(63), kBellLine}});
    }
    {
        constexpr int kBreakRows = 56;  // three bars and a half-bar snare roll
        const auto pad = Pad(kThemeA, "C1");
        patterns.push_back({"break2",
                            {Cut(Bass(kThemeA, kPulse), kBreakRows),
                             // Toms for the fill, and the kick back for the next pattern.
                             Repeat(Hits("x... x... x... x...", kKickNote), 3) + "@tom " +
                                 Hits("o.o x.x", kTomHigh, "C0", "C4") + "@kick",
                             Repeat(Hits(".... x... .... x...", kSnareNote), 3) +
                                 Hits("xooo xxxx", kSnareNote, "C0", "C6"),
                             Repeat(Hits("xooo xooo xooo xooo", kHatNote, "C2", "C7"), 3) +
                                 Hits("xoxo xoxo", kHatNote, "C2", "C5"),
                             pad[0], pad[1], pad[2],
                             WithEffect("@brass " + Rest(kBreakRows - 1), kBreakRows - 1, "01"),
                             Cut("@arp " + Arpeggio(kThemeA, "0... 2... 3... 2..."), kBreakRows)}});
    }
    patterns.push_back(
        Full("a3", kThemeA, kDrive, kLeadA1, Arpeggio(kThemeA, "0123 2301 0123 2310", 1)));
    patterns.push_back(
        Full("a4", kThemeA, kDrive, kLeadA2, Arpeggio(kThemeA, "0123 2301 0123 2310", 1)));
    patterns.push_back(
        Full("c1", kBridge, kBounce, kLeadC1, Arpeggio(kBridge, "0123 3210 0123 3210", 1)));
    patterns.push_back(
        Full("c2", kBridge, kBounce, kLeadC2, Arpeggio(kBridge, "0123 3210 0123 3210", 1)));
    patterns.push_back(Full("b3", kThemeB, kBounce, Cut(kLeadB2, 64, "lead"),
                            Arpeggio(kThemeB, "0121 3121 0121 3121")));
    patterns.push_back(
        Full("a5", kThemeA, kDrive, kLeadA1, Arpeggio(kThemeA, "0123 2301 0123 2310")));
    patterns.push_back(
        Full("a6", kThemeA, kDrive, kLeadA2, Arpeggio(kThemeA, "0123 2301 0123 2310")));
    {
        // The tonic chord held and faded out step by step.
        auto fade = [](int voice) {
            std::string track = NoteName(InRange(kChords.at("Am").tones[voice], kPadLow), "C0");
            for (const char* step :
                 {"1", "2", "3", "4", "5", "6", "7", "8", "9", "A", "B", "C", "D", "E", "F"})
                track += " . . . .:C" + std::string(step);
            return track + " ^";
        };
        patterns.push_back({"outro",
                            {BassBar(kChords.at("Am"), kLong) + Rest(48),
                             Hits("x... .... .... ....", kKickNote) + Rest(48), Rest(64),
                             Hits("x... .... .... ....", kHatNote) + Rest(48), fade(0), fade(1),
                             fade(2), "A-5 " + Rest(30) + "^ " + Rest(32),
                             Arpeggio("Am", "0123 2310 0123 2310") + Rest(48)}});
    }
    return patterns;
}

}  // namespace

SongSource Tune() {
    SongSource song;
    song.instruments = {kBass, kKick, kSnare, kHat,   kPad1, kPad2,
                        kPad3, kLead, kArp,   kBrass, kBell, kTom};
    song.patterns = Patterns();
    song.order = {"intro", "build", "a1", "a2", "b1", "b2", "break1", "break2",
                  "a3",    "a4",    "c1", "c2", "b3", "a5", "a6",     "outro"};
    song.loopPosition = 2;  // back to the first theme
    return song;
}

}  // namespace tovel::art
