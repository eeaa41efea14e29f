// Standard error held for the time of a library call that may write to it itself.
#pragma once

#include <string>

namespace media {

// What was held, written to standard error as it would have been.
void WriteToStandardError(const std::string& said);

// x264 says that an allocation failed on standard error itself, past FFmpeg's log, and its
// encoder's open then fails with a generic error: the open's standard error is held, so
// that the program can tell memory running out as it does elsewhere, and say nothing of
// x264's own. Standard error is the process's: what another thread writes meanwhile is held
// too, and given back after the call.
class HeldStandardError {
  public:
    HeldStandardError();  // where nothing can hold it, standard error stays as it was
    ~HeldStandardError() { WriteToStandardError(Release()); }
    HeldStandardError(const HeldStandardError&) = delete;
    HeldStandardError& operator=(const HeldStandardError&) = delete;

    // Standard error given back; what was written to it meanwhile.
    std::string Release();

  private:
    int held_ = -1;
    int saved_ = -1;
};

// Whether x264 said that an allocation failed.
bool X264AllocationFailed(const std::string& said);

}  // namespace media
