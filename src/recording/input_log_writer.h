// --input-log: the run's input (machine/input.h) as a text file, written when the machine
// powers off; until then the events are kept in memory and the target is untouched. With
// the run's outputs it is put in place with them (files/run_outputs.h).
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "files/output_file.h"
#include "machine/input.h"
#include "machine/machine.h"

namespace recording {

class InputLogWriter : public pc::MachineObserver {
  public:
    // nullptr, with the reason in error, when the file cannot be written.
    static std::unique_ptr<InputLogWriter> Create(const std::filesystem::path& path,
                                                  std::string& error,
                                                  files::RunOutputs* run = nullptr);

    void OnInput(const pc::InputEvent& event) override { log_.push_back(event); }
    // A player's seek runs the machine again from power-on with its input: the log starts
    // again with it.
    void OnSeek(pc::Nanos /*moment*/) override { log_.clear(); }
    // Writes the file; a failure is reported and ends the program with kExitCannotRecord.
    void OnPowerOff(pc::Nanos time) override;

  private:
    explicit InputLogWriter(std::unique_ptr<files::OutputFile> file) : file_(std::move(file)) {}

    std::unique_ptr<files::OutputFile> file_;  // null once written
    pc::InputLog log_;
};

}  // namespace recording
