// The whole intro as one straight sequence, from start-up to the closing text.
#pragma once

#include <array>
#include <string_view>

#include "intro/data_files.h"

namespace tovel {

// What the intro asks of whoever runs it; the app hands it to the machine and the outputs.
// Steps of the scroller's unpaced loop a period PC managed per displayed frame.
inline constexpr int kScrollerStepsPerFrame = 8;
// The machine time of a whole run with no key held, in seconds.
inline constexpr int kRunSeconds = 105;
// How the intro names itself where a file of its run is tagged (a VGM's GD3 tag): the
// production, the group that made it and its year, as its loading line says.
inline constexpr const char* kTitle = "Tovel 1 Year Demo";
inline constexpr const char* kGroup = "Tovel";
inline constexpr const char* kYear = "1996";

// The intro's scenes as a viewer's chapters, in the order they run; the program marks the
// start of each (pc::SceneStart) as it comes to it.
inline constexpr std::string_view kSceneLoading = "loading";
inline constexpr std::string_view kSceneOpening = "opening";
inline constexpr std::string_view kSceneStatic = "static";
inline constexpr std::string_view kScenePictures = "pictures";
inline constexpr std::string_view kSceneScroller = "scroller";
inline constexpr std::string_view kSceneFinale = "finale";
inline constexpr std::string_view kSceneClosing = "closing";
inline constexpr std::array kSceneNames = {kSceneLoading,  kSceneOpening,  kSceneStatic,
                                           kScenePictures, kSceneScroller, kSceneFinale,
                                           kSceneClosing};

// The start-up steps of the program's units: program-wide state as a fresh program has it.
// The first step of RunIntro, and what the test machine does before a test.
void ProgramStartup();

// The intro's program as the PC ran it: every scene in order; ends by returning (exit code 0)
// or with a pc::ProgramEnd.
void RunIntro();

void MusicBegin();
void MusicEnd();

}  // namespace tovel
