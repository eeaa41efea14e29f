// The files a run writes. Every target is checked before the run; each is written as a
// file of no name in its own directory (or, where the file system has none, under a hidden
// temporary name), and linked in and renamed over the target only once complete. Nothing the
// program did not create is ever removed or emptied: a failure removes the temporary file alone and
// leaves an earlier file as it was.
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

// Why the outputs cannot be written, as one line "cannot write 'PATH': reason"; empty when
// they can. Each directory must be there and writable, each name fit the file system, an
// existing target be a regular file that the user may write (as cp would have it; a
// symbolic link is followed and its target replaced), and no two outputs nor an output
// and one of inputs (the files the run reads) be the same file.
std::string CheckOutputTargets(const std::vector<std::filesystem::path>& outputs,
                               const std::vector<std::filesystem::path>& inputs);

// The hidden name beside a target called name: ".NAME.XXXXXX" for mkstemp, with NAME cut
// (at a character boundary) so that the whole fits in limit bytes; empty when nothing fits.
std::string TemporaryPattern(const std::string& name, std::size_t limit);

// What becomes of a file already at the target: replaced when the new one is complete (a
// recording, the VGM log), or kept, the new one then refused (a screenshot, which takes a
// name of its own).
enum class Existing { kReplace, kKeep };

class OutputFile {
  public:
    // Checks path and creates its temporary file; nullptr and one line in error if either fails.
    static std::unique_ptr<OutputFile> Create(const std::filesystem::path& path, std::string& error,
                                              Existing existing = Existing::kReplace);
    ~OutputFile();  // a temporary file not committed is removed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // The file being written, for a writer that opens it by name: a name of the process's
    // own for an unnamed file, else the hidden temporary name.
    const std::filesystem::path& writerPath() const { return writerPath_; }

    bool Write(std::span<const std::uint8_t> bytes);
    // The bytes before offset are written (through any descriptor of the file): starts
    // writing them to the disk in the background, a stretch at a time, so that closing the
    // file finds little left to write.
    void WrittenUpTo(std::int64_t offset);
    // Closes the temporary file and renames it over the target; with Existing::kKeep it
    // fails instead where a file has taken the target's name meanwhile.
    bool Commit();

    // Why the last call failed: "cannot write 'PATH': reason".
    const std::string& error() const { return error_; }

  private:
    OutputFile(std::filesystem::path given, std::filesystem::path target);
    bool Fail(const std::string& reason);
    // Closes and removes the temporary file; says so where it stays.
    std::string Discard();
    void TakeOverReplacedFile();

    std::filesystem::path given_;   // as the user named it, for messages
    std::filesystem::path target_;  // the file replaced or created
    std::filesystem::path directory_;
    std::string pattern_;  // of the hidden name, within directory_
    std::optional<ReplacedFile> replaced_;
    std::filesystem::path writerPath_;
    std::filesystem::path temporary_;  // the hidden name, while there is one
    bool named_ = false;               // the file has had its hidden name from the start
    Existing existing_ = Existing::kReplace;
    int fd_ = -1;
    std::int64_t writingBackFrom_ = 0;  // the bytes before it are being written to the disk
    bool committed_ = false;
    std::string error_;
};

}  // namespace files
