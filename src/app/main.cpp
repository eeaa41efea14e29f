// The tovel executable: reads the host options, builds the machine on the chosen host and
// runs the intro on it.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "app/data_directory.h"
#include "app/intro_machine.h"
#include "app/options.h"
#include "app/output_factory.h"
#include "app/player.h"
#include "hosts/headless/headless_host.h"
#include "hosts/sdl/sdl_host.h"
#include "intro/intro.h"
#include "machine/machine.h"
#include "machine/program_end.h"
#include "platform/console.h"
#include "platform/run_signals.h"

namespace {

// Text for standard output, outside the run: 0, or the code of a lost console.
int Print(const std::string& text) {
    platform::ConsoleOut(text);
    return platform::ConsoleLost() ? pc::kExitConsoleLost : 0;
}

// The program; allocation failures are main's.
int Run(int argc, char** argv) {
    platform::GuardStandardDescriptors();
    platform::IgnoreWriteSignals();
    const app::ParsedOptions parsed = app::ParseOptions(argc, argv);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "tovel: %s (tovel --help lists the options)\n", parsed.error.c_str());
        return pc::kExitUsage;
    }
    app::Options options = parsed.options;
    if (options.help) return Print(app::Usage());
    if (options.version) return Print(app::VersionLine() + "\n");

    const std::filesystem::path dataDirectory = app::FindDataDirectory(
        options.dataDirectory, app::ProgramDataPlaces(argv[0]), tovel::kDataFiles);
    std::vector<std::filesystem::path> inputs;
    for (const char* name : tovel::kDataFiles) inputs.push_back(dataDirectory / name);
    std::string inputError;
    const pc::InputLog given = app::GivenInput(options, inputError);
    if (!inputError.empty()) {
        std::fprintf(stderr, "tovel: %s\n", inputError.c_str());
        return pc::kExitNoInput;
    }
    const pc::MachineConfig config =
        app::ForTheIntro({.dataDirectory = dataDirectory}, options.scrollStepsPerFrame);
    if (app::NamesScenes(options)) {
        std::vector<app::SceneTime> marks;
        for (const pc::SceneMark& mark : app::SceneStarts(config, given))
            marks.push_back({mark.time, mark.name});
        const std::string sceneError = app::ResolveScenes(options, marks);
        if (!sceneError.empty()) {
            std::fprintf(stderr, "tovel: %s (tovel --help lists the options)\n",
                         sceneError.c_str());
            return pc::kExitUsage;
        }
    }
    std::vector<files::KeptFile> kept = app::KeptFiles(inputs);
    if (!options.input.empty())
        kept.push_back({options.input, "the input log '" + options.input + "'"});
    std::string outputError = app::CheckOutputs(options, kept);
    if (!outputError.empty()) {
        std::fprintf(stderr, "tovel: %s\n", outputError.c_str());
        return pc::kExitCannotRecord;
    }

    // Made while nothing is on disk yet: a signal meanwhile (a display that never answers)
    // ends the program as it would any other.
    // A recording holds one run from power-on: a seek would cut it.
    app::Player player({.config = config,
                        .given = given,
                        .outputs = {},
                        .startAt = options.startAt.value_or(0),
                        .canSeek = options.record.empty() && options.recordOpl.empty(),
                        .onMachine = [](pc::Machine* machine) {
                            if (!machine) {
                                platform::StopRunSignals();
                                return;
                            }
                            platform::StartRunSignals(*machine);
                            // A signal between two of a player's runs still ends the run.
                            if (platform::RunEndRequested()) machine->RequestImmediateBreak();
                        }});
    std::unique_ptr<pc::Host> host;
    if (options.headless) {
        host = std::make_unique<hosts::HeadlessHost>();
    } else {
        std::string why;
        const hosts::SdlOptions window{options.scale,
                                       options.fullscreen,
                                       options.mute,
                                       options.exitAtEnd,
                                       app::VersionLine(),
                                       &player,
                                       [&player](sound::ChipStates& states) {
                                           return std::make_unique<sound::ChipIndexer>(
                                               player.GivenRunChipWrites(), states);
                                       }};
        host = hosts::CreateSdlHost(window, why);
        if (!host) {
            std::fprintf(stderr, "tovel: cannot open a window: %s; try --headless --record FILE\n",
                         why.c_str());
            return pc::kExitNoDisplay;
        }
    }

    platform::HoldRunSignals();
    files::RunOutputs run;  // outlives the outputs, whose files it puts in place
    auto outputs = app::CreateOutputs(options, kept, outputError, &run);
    if (!outputError.empty()) {
        std::fprintf(stderr, "tovel: %s\n", outputError.c_str());
        return pc::kExitCannotRecord;
    }
    for (auto& output : outputs) player.AddOutput(output.get());
    app::RunEnd end;
    try {
        end = player.Play(*host);
    } catch (const std::bad_alloc&) {
        // At power-off: the outputs completed so far are put in place as for any failure.
        end = {app::RunEnding::kOutputFailed, pc::kExitOutOfMemory, {}, app::kOutOfMemoryLine};
    }
    if (!end.errorLine.empty()) std::fprintf(stderr, "%s\n", end.errorLine.c_str());
    const int code = app::PutOutputsInPlace(run, end);
    if (code == pc::kExitOk && platform::ConsoleLost()) return pc::kExitConsoleLost;
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        // Unwound: every output's temporary file is gone with it.
        std::fprintf(stderr, "%s\n", app::kOutOfMemoryLine);
        return pc::kExitOutOfMemory;
    } catch (const std::system_error& failed) {
        // A thread that could not start ("cannot start a thread: ..."), as memory running
        // out is a want of the system's resources.
        std::fprintf(stderr, "tovel: %s\n", failed.what());
        return pc::kExitOutOfMemory;
    }
}
