// The window host: the intro in real time, in a window with sound.
//
// It is SDL's work and lives in a module of its own (tovel-window.so), loaded only when a
// window is asked for: a headless run does not load SDL and the forty-odd libraries behind
// it, and a machine without them still runs headless and records.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "machine/machine.h"
#include "machine/player_control.h"
#include "sound/chip_indexer.h"

namespace hosts {

// What the command line chooses for the window.
struct SdlOptions {
    int scale = 4;
    bool fullscreen = false;
    bool mute = false;
    // Close the window when the intro ends, instead of keeping its last screen until a
    // key, a click or the window's close.
    bool exitAtEnd = false;
    std::string software;  // the program and its version, for the screenshots
    // The program's player, for the player keys' scenes and seeks; null: no seeking.
    pc::PlayerControl* player = nullptr;
    // Renders the chip's states of the run ahead into the states given, for seeks past
    // what has played; empty: none.
    std::function<std::unique_ptr<sound::ChipIndexer>(sound::ChipStates&)> renderAhead;
};

// Loads the module and opens the window and its sound; nullptr, with the reason in error
// in one line, when no window can be opened.
std::unique_ptr<pc::Host> CreateSdlHost(const SdlOptions& options, std::string& error);

// The module's one entry, by this name: what CreateSdlHost does once it is loaded.
using CreateSdlHostFunction = pc::Host*(const SdlOptions& options, std::string& error);
inline constexpr const char* kCreateSdlHostSymbol = "tovel_create_sdl_host";

}  // namespace hosts
