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
    int recordScale = 2;  // 640 x 400: the VGA's scanned lines, text legible
    std::string recordOpl;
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
