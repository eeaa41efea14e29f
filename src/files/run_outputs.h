// The outputs of one run, put in place together once the run's end is known. Each output
// file, complete, is held (unnamed, or under its hidden name) until then: a run that ends
// as it should (its own end, or one the user gave) puts every one over its target; a run
// that fails replaces no file that was there, keeps what it recorded only where no file was,
// and names every output it touched.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace files {

class OutputFile;

class RunOutputs {
  public:
    RunOutputs();
    ~RunOutputs();  // a file still held is removed
    RunOutputs(const RunOutputs&) = delete;
    RunOutputs& operator=(const RunOutputs&) = delete;

    // From OutputFile: a target of the run, and whether a file was there.
    void Touched(const std::filesystem::path& given, bool replacing);
    // From OutputFile::Commit: the file is complete; it is put in place at the end.
    void Hold(std::unique_ptr<OutputFile> file);

    // Puts the files held in place: every one over its target where the run succeeded,
    // else only those whose target was free. The lines to say (each "tovel: ..."), and
    // false where a file that was to be put in place could not be.
    bool PutInPlace(bool runSucceeded, std::vector<std::string>& lines);

  private:
    struct Touch {
        std::filesystem::path given;
        bool replacing = false;
    };
    std::vector<Touch> touched_;
    std::vector<std::unique_ptr<OutputFile>> held_;
};

}  // namespace files
