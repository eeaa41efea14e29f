// The whole intro as one straight sequence, from start-up to the closing text.
#pragma once

#include <array>

namespace tovel {

inline constexpr const char* kMusicFile = "kzo-mupt.666";
// Every file the intro reads: no output may be one of them.
inline constexpr std::array<const char*, 6> kDataFiles = {
    "kzo-mupt.001", "kzo-mupt.002", "kzo-mupt.003", "kzo-mupt.004", "kzo-mupt.005", kMusicFile};

// Runs every step in order; ends by returning (exit code 0) or with a pc::ProgramEnd.
void RunIntro();

void MusicBegin();
void MusicEnd();

}  // namespace tovel
