// The whole intro as one straight sequence, from start-up to the closing text.
#pragma once

namespace tovel {

inline constexpr const char* kMusicFile = "kzo-mupt.666";

// Runs every step in order; ends by returning (exit code 0) or with a pc::ProgramEnd.
void RunIntro();

void MusicBegin();
void MusicEnd();

}  // namespace tovel
