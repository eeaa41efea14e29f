// The host options of the command line; the intro itself reads no command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "hosts/headless/headless_input.h"
#include "intro/intro.h"
#include "machine/machine_time.h"
#include "machine/program_end.h"

namespace app {

struct Options {
    bool headless = false;
    std::optional<std::string> dataDirectory;
    std::vector<hosts::KeyHold> holds;
    std::optional<pc::Nanos> breakAt;
    std::string record;
    std::optional<int> recordScale;  // unset: each format's own default
    std::optional<int> recordHeight;
    std::optional<int> recordFps;  // unset: the VGA's own rate
    std::string recordFor;         // a site or chat the .mp4 is made for, or empty
    std::string recordOpl;
    // The stretch of machine time the recording and the VGM hold; the run itself is the same.
    std::optional<pc::Nanos> from;
    std::optional<pc::Nanos> to;
    bool fullscreen = false;
    int scale = 4;
    bool mute = false;
    bool exitAtEnd = false;
    int scrollStepsPerFrame = tovel::kScrollerStepsPerFrame;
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

}  // namespace app
