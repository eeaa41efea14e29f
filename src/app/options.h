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
    std::string input;     // an input log to play
    std::string inputLog;  // where to write the run's input
    // Where the window starts playing, in machine time or at a scene's start.
    std::optional<pc::Nanos> startAt;
    std::string startAtScene;
    std::string record;
    std::optional<int> recordScale;  // unset: each format's own default
    std::optional<int> recordHeight;
    std::optional<int> recordFps;  // unset: the VGA's own rate
    std::string recordFor;         // a site or chat the .mp4 is made for, or empty
    std::string recordOpl;
    // The stretch of machine time the recording and the VGM hold; the run itself is the same.
    std::optional<pc::Nanos> from;
    std::optional<pc::Nanos> to;
    std::string fromScene;  // a scene's start instead of a time (ResolveScenes)
    std::string toScene;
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
// The scene names of --from, --to and --start-at as the machine times where marks says
// those scenes start; the error, empty when all are found and --to comes after --from.
struct SceneTime {
    pc::Nanos time = 0;
    std::string name;
};
std::string ResolveScenes(Options& options, const std::vector<SceneTime>& marks);
bool NamesScenes(const Options& options);
std::string Usage();
std::string VersionLine();

}  // namespace app
