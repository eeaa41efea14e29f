// Bars, drum patterns and chord parts spelled out as module notation.
#include "tune_writing.h"

#include <algorithm>
#include <array>
#include <map>
#include <stdexcept>

#include "hsc_module.h"

namespace tovel::art::tune {

std::string NoteName(int note, std::string_view effect) {
    std::string name = std::string(kNoteNames[note % HscPlayer::kSemitones]) +
                       std::to_string(note / HscPlayer::kSemitones);
    return effect.empty() ? name : name + ":" + std::string(effect);
}

std::vector<std::string> Split(const std::string& track) {
    const std::vector<std::string_view> tokens = Tokens(track);
    return {tokens.begin(), tokens.end()};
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
std::string Cut(const std::string& track, int rows, std::string_view changeTo) {
    std::vector<std::string> tokens = Split(track);
    tokens.resize(rows, ".");
    if (!changeTo.empty()) tokens[rows - 1] = "@" + std::string(changeTo);
    return Join(tokens);
}

// Drum hits: 'x' loud, 'o' soft, '.' nothing; every hit sets its volume, so rolls and
// accents never leak into the next pattern.
std::string Hits(std::string_view pattern, std::string_view note, std::string_view loud,
                 std::string_view soft) {
    std::string track;
    for (char c : pattern) {
        if (c == ' ') continue;
        track += c == '.' ? "." : std::string(note) + ":" + std::string(c == 'x' ? loud : soft);
        track += ' ';
    }
    return track;
}

namespace {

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

}  // namespace

std::string Bass(std::string_view chords, std::string_view figure) {
    std::string track;
    for (const Chord& chord : Progression(chords)) track += BassBar(chord, figure);
    return track;
}

// One voice of the pad: tone `voice` of each chord, struck at the bar's start with a volume
// and then, when given, stepped through the swell of volumes on rows 4, 8 and 12.
std::string PadVoice(std::string_view chords, int voice, std::string_view volume,
                     std::vector<std::string_view> swell) {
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
std::string Arpeggio(std::string_view chords, std::string_view steps, int octaveUp) {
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

}  // namespace tovel::art::tune
