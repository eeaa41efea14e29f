// The files a run writes. Every target is checked before the run and its directory then
// held open: each file is written as a file of no name in that directory (or, where the
// file system has none, under a hidden temporary name), and linked in and renamed over the
// target there, by the directory held and never by its name again, only once complete.
// Nothing the program did not create is ever removed or emptied: a failure removes the
// temporary file alone and leaves an earlier file as it was.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "files/output_target.h"

namespace files {

class RunOutputs;

// A file that no output may take the place of, and what it is ("the data file 'PATH'").
struct KeptFile {
    std::filesystem::path path;
    std::string what;
};

// Why the outputs cannot be written, as one line "cannot write 'PATH': reason"; empty when
// they can. Each directory must be there and writable, each name fit the file system, an
// existing target be a regular file that the user may write (as cp would have it; a
// symbolic link is followed and its target replaced), and no two outputs nor an output
// and a kept file (the files the run reads or runs) or the console's be the same file.
std::string CheckOutputTargets(const std::vector<std::filesystem::path>& outputs,
                               const std::vector<KeptFile>& kept);

// The hidden name beside a target called name: ".NAME.tovel-XXXXXX" for the random part,
// with NAME cut (at a character boundary) so that the whole fits in limit bytes; empty when
// nothing fits.
std::string TemporaryPattern(const std::string& name, std::size_t limit);

// What becomes of a file already at the target: replaced when the new one is complete (a
// recording, the VGM log), or kept, the new one then refused (a screenshot, which takes a
// name of its own).
enum class Existing { kReplace, kKeep };

class OutputFile {
  public:
    // Checks path, holds its directory and creates the temporary file there; nullptr and
    // one line in error if any of it fails. With run, the file is put in place with the
    // run's other outputs when the run ends (run_outputs.h), and run must outlive it.
    static std::unique_ptr<OutputFile> Create(const std::filesystem::path& path, std::string& error,
                                              Existing existing = Existing::kReplace,
                                              RunOutputs* run = nullptr);
    ~OutputFile();  // a temporary file not put in place is removed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // The file being written, for a writer that opens it by name: a name of the process's
    // own for its descriptor (or, without /proc, the hidden temporary name).
    const std::filesystem::path& writerPath() const { return writerPath_; }

    bool Write(std::span<const std::uint8_t> bytes);
    // The bytes before offset are written (through any descriptor of the file): starts
    // writing them to the disk in the background, a stretch at a time, so that closing the
    // file finds little left to write.
    void WrittenUpTo(std::int64_t offset);
    // Completes the file, on the disk, and renames it over the target; with Existing::kKeep
    // it fails instead where a file has taken the target's name meanwhile. With a run, the
    // file complete is handed to it instead, which puts it in place at the run's end.
    bool Commit();

    // Why the last call failed: "cannot write 'PATH': reason".
    const std::string& error() const { return error_; }

  private:
    friend class RunOutputs;
    OutputFile(std::filesystem::path given, const Target& target, Existing existing);
    bool Fail(const std::string& reason);
    // Closes and removes the temporary file; says so where it stays.
    std::string Discard();
    void TakeOverReplacedFile();
    // Links the complete file in under its target's name, replacing a file there only with
    // Existing::kReplace; false, with the reason in error(), where it could not.
    bool PutInPlace(Existing existing);
    // Whether a file was at the target when it was checked.
    bool replacing() const { return replaced_.has_value(); }
    const std::filesystem::path& given() const { return given_; }

    std::filesystem::path given_;  // as the user named it, for messages
    std::string name_;             // the target's name in its directory
    FileIdentity directoryIdentity_;
    std::filesystem::path directoryPath_;  // as it was found, for messages
    int directory_ = -1;                   // the directory checked, held (O_PATH) until the end
    std::string pattern_;                  // of the hidden name, within the directory
    std::optional<ReplacedFile> replaced_;
    std::filesystem::path writerPath_;
    std::string temporary_;  // the hidden name in the directory, while there is one
    Existing existing_ = Existing::kReplace;
    int fd_ = -1;
    std::int64_t writingBackFrom_ = 0;  // the bytes before it are being written to the disk
    bool committed_ = false;            // in place, or handed to the run
    RunOutputs* run_ = nullptr;
    std::string error_;
};

}  // namespace files
