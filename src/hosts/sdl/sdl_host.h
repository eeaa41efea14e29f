// The window host: the intro in real time, in a window with sound.
#pragma once

#include <memory>
#include <string>

#include "machine/machine.h"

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
};

// nullptr, with the reason in error, when no window can be opened.
std::unique_ptr<pc::Host> CreateSdlHost(const SdlOptions& options, std::string& error);

}  // namespace hosts
