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

#include <string>
#include <vector>

#include "tune_writing.h"

namespace tovel::art {
namespace {

using namespace tune;

// --- Instruments -----------------------------------------------------------------------
// Levels are attenuations (0 loudest); rates run 0 to 15 (15 fastest); a sustained
// operator holds its sustain level until the key is released, the others decay away.

// clang-format off
const Instrument kBass{.name = "bass",
    .modulator = {.multiplier = 1, .level = 20, .attack = 15, .decay = 5, .sustainLevel = 6, .release = 8},
    .carrier   = {.multiplier = 1, .level = 0, .attack = 15, .decay = 3, .sustainLevel = 3, .release = 8},
    .feedback = 5};
// Both operators decay to sustain level 15 without holding, so a hit ends by itself and the kick
// track needs no ^.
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
// The three pad voices share this pair of operators, so a change here keeps the chord even. The
// slow attack, 5 here and 4 in the carrier against 15 in the bass, lets a chord rise instead of
// striking.
const Operator kPadModulator{.vibrato = true, .multiplier = 1, .level = 32, .attack = 5, .decay = 2, .sustainLevel = 2, .release = 5};
const Operator kPadCarrier{.vibrato = true, .multiplier = 1, .level = 6, .attack = 4, .decay = 1, .sustainLevel = 1, .release = 5};
// Three equal instruments instead of one, because Tune lists the first nine in channel order and
// channels 4, 5 and 6 each have an entry.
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
// Takes channel 7 over from the lead with @brass in break2 and keeps it until the end of b3, so a3
// and a4 play the melodies of a1 and a2 in another sound.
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

// --- The parts ---------------------------------------------------------------------------

constexpr std::string_view kThemeA = "Am F C G";
// One chord a bar, 4 x 16 = 64 rows. The leads are written against these bars: the G#5 in the last
// bar of kLeadB1 belongs to the E chord, so a changed chord needs a changed lead.
constexpr std::string_view kThemeB = "Dm Am F E";
constexpr std::string_view kBridge = "F G Em Am";

// One token a row, sixteen to a line. The space that closes a line is needed: the literals are
// joined, and the last . would otherwise run into the next note. This lead opens a1, a3 and a5,
// and its C0 sets channel 7 to full volume there.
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
// Ends with ^ and an empty row, so the last note is already released when b3 hands channel 7 back
// from the brass to the lead.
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

// Sixteen tokens make a bar. The letters are worked out from the bar's chord and are not fixed
// notes, so one rhythm serves Am as well as F.
constexpr std::string_view kDrive = "R ^ R . O ^ R . R ^ R . O ^ F .";
constexpr std::string_view kBounce = "R . O . R . O . R . O . R . O R";
constexpr std::string_view kPulse = "R . . . R . . . R . . . R . R .";
constexpr std::string_view kLong = "R . . . . . . . . . . . . . ^ .";

const std::string kKickNote = "A-1", kSnareNote = "A-3", kHatNote = "C-5", kTomHigh = "E-2";

const std::string kHats = Repeat(Hits("x.o. x.o. x.o. x.o.", kHatNote, "C1", "C6"), 4);
const std::string kKicks =
    Repeat(Hits("x... .... x.x. ....", kKickNote), 3) + Hits("x... .... x.x. ..x.", kKickNote);
// Rows 4 and 12 are beats two and four. The fourth bar adds hits on rows 3, 14 and 15 to lead into
// the next pattern, much as kKicks does on row 14.
const std::string kSnares = Repeat(Hits(".... x... .... x...", kSnareNote), 3) +
                            Hits("...o x... .... x.ox", kSnareNote, "C0", "C6");

// The pad's three voices over a progression, all at one volume.
std::array<std::string, 3> Pad(std::string_view chords, std::string_view volume = "C1",
                               std::vector<std::string_view> swell = {}) {
    return {PadVoice(chords, 0, volume, swell), PadVoice(chords, 1, volume, swell),
            PadVoice(chords, 2, volume, swell)};
}

// The frame shared by the theme and bridge patterns: drums and pad volume are fixed here, so a
// change to kKicks or kHats reaches them all at once.
PatternSource Full(std::string_view name, std::string_view chords, std::string_view bass,
                   const std::string& lead, const std::string& arp) {
    const auto pad = Pad(chords, "C2");
    // The place in this list is the channel number, 0 to 8, so the tracks cannot change places.
    return {name, {Bass(chords, bass), kKicks, kSnares, kHats, pad[0], pad[1], pad[2], lead, arp}};
}

std::vector<PatternSource> Patterns() {
    std::vector<PatternSource> patterns;
    constexpr int kIntroRows = 48;  // three bars, then a pattern break
    {
        // The pad is written for all four chords, but the 01 on row 47 leaves the pattern after 48
        // rows, before the last one.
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
        // The kit arrives in steps: hats throughout, the kick after 48 rows, the snare after 56.
        // F1 on row 0 replaces the intro's F2; the later patterns carry no F command and rely on
        // this one.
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
    // Naming the bell at the end of this track gets channel 8 ready for kBellLine in break1.
    // break2 puts the arpeggio's instrument back with @arp.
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
        // A name such as @tom takes a row like a note, and has to be counted: 48 + 1 + 6 + 1 = 56
        // on the kick's channel, 1 + 55 on the lead's. The pad is written for 64 rows, but the 01
        // on row 55 ends the pattern first.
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
    // Channel 7 returns to the lead's sound here, in time for a5. The loop back to a1 depends on
    // it too, since no later pattern names an instrument for this channel.
    patterns.push_back(Full("b3", kThemeB, kBounce, Cut(kLeadB2, 64, "lead"),
                            Arpeggio(kThemeB, "0121 3121 0121 3121")));
    patterns.push_back(
        Full("a5", kThemeA, kDrive, kLeadA1, Arpeggio(kThemeA, "0123 2301 0123 2310")));
    patterns.push_back(
        Full("a6", kThemeA, kDrive, kLeadA2, Arpeggio(kThemeA, "0123 2301 0123 2310")));
    {
        // The tonic chord held and faded out step by step.
        auto fade = [](int voice) {
            // Keeps just the first row of the bar that PadVoice writes, so that the steps below
            // can supply the rows after it.
            std::string track = Split(PadVoice("Am", voice, "C0"))[0];
            // Each step adds four rows, one beat, with the volume on the fourth: C1 falls on row
            // 4, C2 on row 8 and CF on row 60. The ^ then comes on row 61.
            for (const char* step :
                 {"1", "2", "3", "4", "5", "6", "7", "8", "9", "A", "B", "C", "D", "E", "F"})
                track += " . . . .:C" + std::string(step);
            return track + " ^";
        };
        // Bass, arpeggio, kick and hat are done within the first bar and the lead lets go on row
        // 31, which leaves the pads to fade alone. The lead's rows still add up to 64: 1 + 30 + 1
        // + 32.
        patterns.push_back(
            {"outro",
             {Bass("Am", kLong) + Rest(48), Hits("x... .... .... ....", kKickNote) + Rest(48),
              Rest(64), Hits("x... .... .... ....", kHatNote) + Rest(48), fade(0), fade(1), fade(2),
              "A-5 " + Rest(30) + "^ " + Rest(32),
              Arpeggio("Am", "0123 2310 0123 2310") + Rest(48)}});
    }
    return patterns;
}

}  // namespace

SongSource Tune() {
    SongSource song;
    // The first nine stand in channel order, from 0 bass to 8 arpeggio. Brass, bell and tom follow
    // them and are brought in by name within the tracks.
    song.instruments = {kBass, kKick, kSnare, kHat,   kPad1, kPad2,
                        kPad3, kLead, kArp,   kBrass, kBell, kTom};
    song.patterns = Patterns();
    // These names must match the ones given in Patterns, and a new pattern has to be added in both
    // places to be heard.
    song.order = {"intro", "build", "a1", "a2", "b1", "b2", "break1", "break2",
                  "a3",    "a4",    "c1", "c2", "b3", "a5", "a6",     "outro"};
    // Counts from 0 in order, so 2 is a1, and an entry added before a1 would have to raise it. The
    // repeat skips the build and its F1, so the speed set there has to last.
    song.loopPosition = 2;  // back to the first theme
    return song;
}

}  // namespace tovel::art
