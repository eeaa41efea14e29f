// The tovel executable: reads the host options, builds the machine on the chosen host and
// runs the intro on it.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/data_directory.h"
#include "app/intro_machine.h"
#include "app/options.h"
#include "app/outputs.h"
#include "hosts/headless/headless_host.h"
#include "hosts/headless/headless_input.h"
#include "hosts/sdl/sdl_host.h"
#include "intro/intro.h"
#include "machine/console.h"
#include "machine/machine.h"
#include "machine/program_end.h"
#include "machine/run_signals.h"

namespace {

// Text for standard output, outside the run: 0, or the code of a lost console.
int Print(const std::string& text) {
    pc::ConsoleOut(text);
    return pc::ConsoleLost() ? pc::kExitConsoleLost : 0;
}

}  // namespace

int main(int argc, char** argv) {
    pc::GuardStandardDescriptors();
    pc::HoldRunSignals();
    const pc::ParsedOptions parsed = pc::ParseOptions(argc, argv);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "tovel: %s\n%s", parsed.error.c_str(), pc::Usage().c_str());
        return pc::kExitUsage;
    }
    const pc::Options& options = parsed.options;
    if (options.help) return Print(pc::Usage());
    if (options.version) return Print(pc::VersionLine() + "\n");

    pc::MachineConfig config;
    config.dataDirectory =
        pc::FindDataDirectory(options.dataDirectory, argv[0], tovel::kDataProbeFile);
    config.keyboardReadTime = pc::KeyboardReadTime(options.scrollStepsPerFrame);

    std::vector<std::filesystem::path> inputs;
    for (const char* name : tovel::kDataFiles) inputs.push_back(config.dataDirectory / name);
    std::string outputError;
    auto outputs = pc::CreateOutputs(options, inputs, outputError);
    if (!outputError.empty()) {
        std::fprintf(stderr, "tovel: %s\n", outputError.c_str());
        return pc::kExitCannotRecord;
    }

    std::unique_ptr<pc::Host> host;
    if (options.headless) {
        host = std::make_unique<pc::HeadlessHost>();
    } else {
        std::string why;
        const pc::SdlOptions window{options.scale, options.fullscreen, options.mute,
                                    options.exitAtEnd, pc::VersionLine()};
        host = pc::CreateSdlHost(window, why);
        if (!host) {
            std::fprintf(stderr, "tovel: cannot open a window (%s); try --headless --record FILE\n",
                         why.c_str());
            return pc::kExitNoDisplay;
        }
    }

    pc::Machine machine(*host, config);
    for (auto& output : outputs) machine.AddObserver(output.get());
    if (options.headless) pc::ScheduleHeadlessInput(machine, options.holds, options.breakAt);
    pc::StartRunSignals(machine);

    pc::ProgramEnd end;
    try {
        tovel::RunIntro();
    } catch (const pc::ProgramEnd& e) {
        end = e;
    }
    const std::string errorLine =
        end.message.empty() ? std::string()
                            : "Runtime error " + std::to_string(end.code) + ": " + end.message;
    if (!errorLine.empty()) machine.WriteDosLine(errorLine);  // the screen shows it too
    int code = end.code;
    try {
        machine.PowerOff();  // the outputs complete their files here, which may fail
    } catch (const pc::ProgramEnd& failed) {
        code = failed.code;
    }
    pc::StopRunSignals();
    if (!errorLine.empty()) std::fprintf(stderr, "%s\n", errorLine.c_str());
    if (code == pc::kExitOk && pc::ConsoleLost()) code = pc::kExitConsoleLost;
    return code;
}
