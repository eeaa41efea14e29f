// The run's input log, written through files/ at power-off.
#include "recording/input_log_writer.h"

#include <cstdio>

#include "machine/program_end.h"

namespace recording {

std::unique_ptr<InputLogWriter> InputLogWriter::Create(const std::filesystem::path& path,
                                                       std::string& error, files::RunOutputs* run) {
    auto file = files::OutputFile::Create(path, error, files::Existing::kReplace, run);
    if (!file) return nullptr;
    return std::unique_ptr<InputLogWriter>(new InputLogWriter(std::move(file)));
}

void InputLogWriter::OnPowerOff(pc::Nanos /*time*/) {
    if (!file_) return;
    const auto file = std::move(file_);
    const std::string text = pc::FormatInputLog(log_);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    if (file->Write({bytes, text.size()}) && file->Commit()) return;
    std::fprintf(stderr, "tovel: %s\n", file->error().c_str());
    throw pc::ProgramEnd{pc::kExitCannotRecord, {}};
}

}  // namespace recording
