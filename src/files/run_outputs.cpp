// The run's outputs held to its end and put in place, or not, together.
#include "files/run_outputs.h"

#include <algorithm>

#include "files/output_file.h"

namespace files {
namespace {

namespace fs = std::filesystem;

// 'a', 'a' and 'b', 'a', 'b' and 'c'.
std::string Listed(const std::vector<fs::path>& paths) {
    std::string list;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (i > 0) list += i + 1 == paths.size() ? " and " : ", ";
        list += "'" + paths[i].string() + "'";
    }
    return list;
}

}  // namespace

RunOutputs::RunOutputs() = default;
RunOutputs::~RunOutputs() = default;

void RunOutputs::Touched(const fs::path& given, bool replacing) {
    touched_.push_back({given, replacing});
}

void RunOutputs::Hold(std::unique_ptr<OutputFile> file) {
    held_.push_back(std::move(file));
}

bool RunOutputs::PutInPlace(bool runSucceeded, std::vector<std::string>& lines) {
    bool placedAll = true;
    const auto failed = [&](const OutputFile& file) {
        lines.push_back("tovel: " + file.error());
        placedAll = false;
    };
    // An output that can no longer reach its target fails the run before any file moves.
    for (auto& file : held_) {
        if (!file) continue;
        if (const std::string reason =
                CheckStillLeadsTo(file->given(), file->directoryIdentity_, file->name_);
            !reason.empty()) {
            file->Fail(reason);
            failed(*file);
            file.reset();
            runSucceeded = false;
        }
    }
    std::vector<fs::path> recorded;  // new files a failed run leaves
    for (auto& file : held_) {
        if (!file) continue;
        if (!runSucceeded && file->replacing()) {
            file->error_.clear();
            if (const std::string left = file->Discard(); !left.empty())
                lines.push_back("tovel: " + CannotWrite(file->given(), "the run failed") + left);
        } else if (file->PutInPlace(runSucceeded ? Existing::kReplace : Existing::kKeep)) {
            if (!runSucceeded) recorded.push_back(file->given());
        } else {
            failed(*file);
            runSucceeded = false;
        }
        file.reset();
    }
    held_.clear();
    if (runSucceeded) return placedAll;

    std::vector<fs::path> kept;
    for (const Touch& touch : touched_)
        if (touch.replacing && std::ranges::find(kept, touch.given) == kept.end())
            kept.push_back(touch.given);
    std::string says;
    if (!kept.empty())
        says = Listed(kept) + (kept.size() == 1 ? " is" : " are") + " kept as " +
               (kept.size() == 1 ? "it was" : "they were");
    if (!recorded.empty())
        says += (says.empty() ? "" : "; ") + Listed(recorded) +
                (recorded.size() == 1 ? " holds" : " hold") + " what it recorded";
    if (!says.empty()) lines.push_back("tovel: the run failed: " + says);
    return placedAll;
}

}  // namespace files
