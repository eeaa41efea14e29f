// Hidden temporary files that a run killed outright (SIGKILL) left behind: only where the
// file system has no unnamed files (network and FAT file systems) does a file have its
// hidden name while it is written. The next run into the directory removes those that are
// provably ours and no longer written; a writer tells its file in use by a lock it holds.
#pragma once

#include <filesystem>
#include <string_view>

namespace files {

// A hidden temporary name of ours: "." NAME ".tovel-" and the random letters.
bool IsTemporaryName(std::string_view name);

// Marks the temporary file fd as written by this run, until it is closed; false where the
// named file was removed before it could be (then another name is taken).
bool HoldAsInUse(int fd, bool named);

// Removes from the directory held (directory, shownAs in messages) every temporary file of
// ours that no run is writing: a regular file of this user with one link, named as ours,
// whose writer's lock is gone. Says on standard error what it removed, and where such a
// file cannot be removed or told in use.
void RemoveLeftovers(int directory, const std::filesystem::path& shownAs);

}  // namespace files
