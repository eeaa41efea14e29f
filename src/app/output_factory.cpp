// Makes the recordings and the VGM log that the options ask for, each checked before the run.
#include "app/output_factory.h"

#include <unistd.h>

#include "app/intro_machine.h"
#include "files/output_file.h"
#include "recording/recorder.h"
#include "recording/vgm_writer.h"
#include "sound/opl_emulator.h"

namespace app {

std::string CheckOutputs(const Options& options, const std::vector<std::filesystem::path>& inputs) {
    std::vector<std::filesystem::path> targets;
    if (!options.record.empty()) targets.emplace_back(options.record);
    if (!options.recordOpl.empty()) targets.emplace_back(options.recordOpl);
    return files::CheckOutputTargets(targets, inputs);
}

std::vector<std::unique_ptr<pc::MachineObserver>> CreateOutputs(
    const Options& options, const std::vector<std::filesystem::path>& inputs, std::string& error) {
    error = CheckOutputs(options, inputs);
    if (!error.empty()) return {};

    // The recording first: its format is checked before any file is made.
    std::vector<std::unique_ptr<pc::MachineObserver>> created;
    if (!options.record.empty()) {
        const recording::RecorderSettings settings{
            .path = options.record,
            .request = {.scale = options.recordScale,
                        .height = options.recordHeight,
                        .framesPerSecond = options.recordFps},
            .from = options.from.value_or(0),
            .to = options.to,
            .progressBar = options.headless && ::isatty(STDERR_FILENO),
            .expectedRunTime = IntroRunTime(),
        };
        std::unique_ptr<recording::Recorder> recorder;
        try {
            recorder = recording::Recorder::Create(settings, error);
        } catch (const sound::ChipUnavailable& missing) {
            // Unwound: the recording's file is gone with it.
            error = "cannot record to '" + options.record + "': " + missing.what();
        }
        if (!recorder) return {};
        created.push_back(std::move(recorder));
    }
    if (!options.recordOpl.empty()) {
        auto vgm = recording::VgmWriter::Create(options.recordOpl, error, options.from.value_or(0),
                                                options.to);
        if (!vgm) return {};
        created.push_back(std::move(vgm));
    }
    return created;
}

}  // namespace app
