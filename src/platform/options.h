// The host options of the command line; the intro itself reads no command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/timing.h"

namespace pc {

// Exit codes of the host, apart from the intro's own (0, 2..5, 100, 200, 203, 204, 255).
inline constexpr int kExitUsage = 64;
inline constexpr int kExitNoDisplay = 69;
inline constexpr int kExitCannotRecord = 73;
inline constexpr int kExitConsoleLost = 74;  // standard output failed; the outputs are complete

struct KeyHold {
    Nanos from = 0;
    Nanos to = 0;
};

struct Options {
    bool headless = false;
    std::optional<std::string> dataDirectory;
    std::vector<KeyHold> holds;
    std::optional<Nanos> breakAt;
    std::string record;
    int recordScale = 1;
    std::string recordOpl;
    bool fullscreen = false;
    int scale = 4;
    bool mute = false;
    int scrollStepsPerFrame = 8;
    bool help = false;
    bool version = false;
};

struct ParsedOptions {
    Options options;
    std::string error;  // empty when the command line is good
};

ParsedOptions ParseOptions(int argc, const char* const* argv);
std::string Usage();
std::string VersionLine();

}  // namespace pc
