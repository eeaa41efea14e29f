// --record-opl: every sound-chip register write with its machine time, as a VGM file
// (version 1.51, one YM3812, waits in 44,100 Hz samples). The file is written when the
// machine powers off; until then the commands are kept in memory and the target is untouched.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "outputs/output_file.h"

namespace outputs {

inline constexpr int kVgmSampleRate = 44'100;
inline constexpr std::uint32_t kVgmVersion = 0x151;
inline constexpr std::uint32_t kYm3812Clock = 3'579'545;

class VgmWriter : public pc::MachineObserver {
  public:
    // nullptr, with the reason in error, when the file cannot be written.
    static std::unique_ptr<VgmWriter> Create(const std::filesystem::path& path, std::string& error);

    void OnChipWrite(pc::Nanos time, std::uint8_t reg, std::uint8_t value) override;
    // Writes the file; a failure is reported and ends the program with kExitCannotRecord.
    void OnPowerOff(pc::Nanos time) override;

  private:
    explicit VgmWriter(std::unique_ptr<OutputFile> file);
    // Writes the file with sound up to time end; false, with the reason, on failure (then
    // no partial file is left). Later calls do nothing.
    bool Finish(pc::Nanos end, std::string& error);
    void WaitUntil(std::int64_t sample);

    std::unique_ptr<OutputFile> file_;  // null once finished
    std::vector<std::uint8_t> commands_;
    std::int64_t samples_ = 0;  // the stream's length so far
    bool finished_ = false;
};

// The 44,100 Hz sample that machine time t falls on.
std::int64_t VgmSampleAt(pc::Nanos t);

}  // namespace outputs
