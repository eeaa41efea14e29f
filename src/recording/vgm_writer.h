// --record-opl: every sound-chip register write with its machine time, as a VGM file
// (version 1.51, one YM3812, waits in 44,100 Hz samples) with a GD3 tag that names the
// music, so that players show what it is. The file is written when the
// machine powers off; until then the commands are kept in memory and the target is untouched.
// A clip (from, to) holds the writes of that stretch, after the registers as they stood at
// its start, written at its first sample.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "files/output_file.h"
#include "machine/machine.h"

namespace recording {

inline constexpr int kVgmSampleRate = 44'100;
inline constexpr std::uint32_t kVgmVersion = 0x151;
inline constexpr std::uint32_t kYm3812Clock = 3'579'545;

// The GD3 tag's fields that players show, each in English (the Japanese ones stay empty);
// Latin-1 text here (plain ASCII in practice), written as UTF-16LE.
struct VgmTag {
    std::string title;      // the track
    std::string game;       // the production it is from
    std::string system;     // the machine it played on
    std::string author;     // who made it
    std::string date;       // when, as "yyyy" or "yyyy/mm/dd"
    std::string writtenBy;  // the program that made the VGM file
    std::string notes;
};

class VgmWriter : public pc::MachineObserver {
  public:
    // nullptr, with the reason in error, when the file cannot be written.
    static std::unique_ptr<VgmWriter> Create(const std::filesystem::path& path, std::string& error,
                                             pc::Nanos from = 0, std::optional<pc::Nanos> to = {},
                                             files::RunOutputs* run = nullptr, VgmTag tag = {});

    void OnChipWrite(pc::Nanos time, std::uint8_t reg, std::uint8_t value) override;
    // Writes the file; a failure is reported and ends the program with kExitCannotRecord.
    void OnPowerOff(pc::Nanos time) override;

  private:
    VgmWriter(std::filesystem::path path, std::unique_ptr<files::OutputFile> file, pc::Nanos from,
              std::optional<pc::Nanos> to, VgmTag tag);
    // Writes the file with sound up to time end; false, with the reason, on failure (then
    // no partial file is left). Later calls do nothing.
    bool Finish(pc::Nanos end, std::string& error);
    void WaitUntil(std::int64_t sample);
    // The registers as they stood at the clip's start, once, before anything else.
    void Start();

    std::filesystem::path path_;               // as the user named it
    std::unique_ptr<files::OutputFile> file_;  // null once finished
    std::vector<std::uint8_t> commands_;
    std::int64_t samples_ = 0;  // the stream's length so far
    bool started_ = false;
    bool finished_ = false;
    pc::Nanos from_;
    std::optional<pc::Nanos> to_;
    std::array<std::optional<std::uint8_t>, 256> registersBefore_;  // written before from
    VgmTag tag_;
};

// Why a clip from `from` of a run that ended at `end`, before it, holds nothing.
std::string NothingInTheClip(const std::filesystem::path& path, pc::Nanos end, pc::Nanos from);

// The 44,100 Hz sample that machine time t falls on.
std::int64_t VgmSampleAt(pc::Nanos t);

}  // namespace recording
