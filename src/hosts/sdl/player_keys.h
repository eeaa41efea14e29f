// The window's player keys, for the window and for --help. The intro takes every key held
// as the scroller's speed, so the player keeps to Pause (as DOS has it) while playing and
// to the keys of a paused machine, which takes none; media keys, which the PC's keyboard
// does not have, work at any time.
#pragma once

#include <string_view>

#include "machine/machine_time.h"

namespace hosts {

struct WindowKey {
    std::string_view keys;
    std::string_view summary;
};

inline constexpr WindowKey kWindowKeys[] = {
    {"Pause, media play", "pause and play on (Ctrl+Pause stays Ctrl-Break)"},
    {"period, comma", "while paused: a frame forward, a frame back"},
    {"Right, Left", "while paused: 5 seconds forward, back"},
    {"PageDown, PageUp", "while paused (or media next, previous): the next scene, this one"},
    {"Home", "while paused: the start"},
    {"F11, Alt+Enter", "fullscreen on and off"},
    {"F12", "a screenshot, tovel-NNNN.png in the current directory"},
};

// How far Right and Left seek.
inline constexpr pc::Nanos kSeekStep = 5'000'000'000;
// PageUp within this much of a scene's start goes to the scene before, as players do.
inline constexpr pc::Nanos kSceneRestartGrace = 1'000'000'000;

}  // namespace hosts
