// The tools the tune is written with: notation tracks built from bars, drum hit patterns,
// and bass, pad and arpeggio parts spelled out from chord names ("Am F C G"; chords Am,
// C, Dm, E, Em, F and G). Every function returns a track in the module notation.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tovel::art::tune {

inline constexpr int kBarRows = 16;

// note = block * 12 + semitone (0 = C); with an effect, "A-4:C2".
std::string NoteName(int note, std::string_view effect = "");

std::vector<std::string> Split(const std::string& track);
std::string Join(const std::vector<std::string>& tokens);
std::string Repeat(const std::string& bar, int times);
std::string Rest(int rows);
// The track with an effect added to the cell of one row, which must have none yet.
std::string WithEffect(const std::string& track, int row, std::string_view effect);
// The track cut to a number of rows; with changeTo, its last row changes the instrument
// for the pattern that follows.
std::string Cut(const std::string& track, int rows, std::string_view changeTo = "");

// Drum hits: 'x' loud, 'o' soft, '.' nothing; every hit sets its volume, so rolls and
// accents never leak into the next pattern.
std::string Hits(std::string_view pattern, std::string_view note, std::string_view loud = "C0",
                 std::string_view soft = "C5");

// The bass, a bar of figure per chord: R root, O its octave, F the fifth, ^ key off, . hold.
std::string Bass(std::string_view chords, std::string_view figure);
// One voice (0 to 2) of the pad's close voicing, struck at each bar's start with a volume
// and then, when given, stepped through the swell of volumes on rows 4, 8 and 12.
std::string PadVoice(std::string_view chords, int voice, std::string_view volume,
                     std::vector<std::string_view> swell = {});
// Arpeggio through each chord and its octave: steps index the four tones, one per row.
std::string Arpeggio(std::string_view chords, std::string_view steps, int octaveUp = 0);

}  // namespace tovel::art::tune
