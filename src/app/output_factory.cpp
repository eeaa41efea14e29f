// Makes the recordings and the VGM log that the options ask for, each checked before the run.
#include "app/output_factory.h"

#include <unistd.h>

#include <cstdio>
#include <system_error>

#include "app/intro_machine.h"
#include "files/output_file.h"
#include "machine/program_end.h"
#include "platform/module_loader.h"
#include "recording/input_log_writer.h"
#include "recording/recorder.h"
#include "recording/vgm_writer.h"
#include "sound/opl_emulator.h"

namespace app {
namespace {

// The machine the music played on, as VGM players name an AdLib's.
constexpr const char* kVgmSystem = "IBM PC (AdLib, OPL2)";
constexpr const char* kProgramName = "tovel";

}  // namespace

recording::VgmTag IntroVgmTag() {
    return {.title = tovel::kTitle,
            .game = tovel::kTitle,
            .system = kVgmSystem,
            .author = tovel::kGroup,
            .date = tovel::kYear,
            .writtenBy = kProgramName,
            .notes = ""};
}

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kModulePrefix = "tovel-";
constexpr std::string_view kModuleSuffix = ".so";

}  // namespace

std::vector<files::KeptFile> KeptFiles(const std::vector<fs::path>& dataFiles) {
    std::vector<files::KeptFile> kept;
    for (const fs::path& data : dataFiles)
        kept.push_back({data, "the data file '" + data.string() + "'"});
    kept.push_back({"/proc/self/exe", "the program itself"});
    for (const fs::path& folder : platform::ModuleFolders()) {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(folder, ec)) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with(kModulePrefix) && name.ends_with(kModuleSuffix))
                kept.push_back({entry.path(), "the module '" + entry.path().string() + "'"});
        }
    }
    return kept;
}

std::string CheckOutputs(const Options& options, const std::vector<files::KeptFile>& kept) {
    std::vector<fs::path> targets;
    if (!options.record.empty()) targets.emplace_back(options.record);
    if (!options.recordOpl.empty()) targets.emplace_back(options.recordOpl);
    if (!options.inputLog.empty()) targets.emplace_back(options.inputLog);
    return files::CheckOutputTargets(targets, kept);
}

std::vector<std::unique_ptr<pc::MachineObserver>> CreateOutputs(
    const Options& options, const std::vector<files::KeptFile>& kept, std::string& error,
    files::RunOutputs* run) {
    error = CheckOutputs(options, kept);
    if (!error.empty()) return {};

    // The recording first: its format is checked before any file is made.
    std::vector<std::unique_ptr<pc::MachineObserver>> created;
    if (!options.record.empty()) {
        const recording::RecorderSettings settings{
            .path = options.record,
            .request = {.scale = options.recordScale,
                        .height = options.recordHeight,
                        .framesPerSecond = options.recordFps,
                        .site = options.recordFor},
            .from = options.from.value_or(0),
            .to = options.to,
            .progressBar = options.headless && ::isatty(STDERR_FILENO),
            .expectedRunTime = IntroRunTime(),
            .outputs = run,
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
                                                options.to, run, IntroVgmTag());
        if (!vgm) return {};
        created.push_back(std::move(vgm));
    }
    if (!options.inputLog.empty()) {
        auto log = recording::InputLogWriter::Create(options.inputLog, error, run);
        if (!log) return {};
        created.push_back(std::move(log));
    }
    return created;
}

int PutOutputsInPlace(files::RunOutputs& run, const RunEnd& end) {
    const bool succeeded = end.how == RunEnding::kCompleted || end.how == RunEnding::kBreak;
    std::vector<std::string> lines;
    const bool placed = run.PutInPlace(succeeded, lines);
    for (const std::string& line : lines) std::fprintf(stderr, "%s\n", line.c_str());
    return placed ? end.code : pc::kExitCannotRecord;
}

}  // namespace app
