// A video file with one picture stream and one sound stream, its container and codecs
// chosen by the kind of recording. It is written as an OutputFile: under a temporary name
// in the same directory, appearing under its own name only once it is complete.
//
// The writer is FFmpeg's work and lives in a module of its own (tovel-media.so), loaded
// only when a recording is asked for: a run that records nothing does not load FFmpeg's
// many libraries, and a machine without them still plays the intro.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "files/run_outputs.h"
#include "recording/frame_sampler.h"
#include "recording/recording_format.h"
#include "recording/recording_writer.h"

namespace media {

struct MediaSettings {
    std::filesystem::path path;
    recording::RecordingKind kind = recording::RecordingKind::kLossless;  // .mkv or .mp4
    // Of the pictures handed in: packed bgr0 for the .mkv, the .mp4's own 4:2:0 planes
    // packed (yuv420.h) for the .mp4.
    int width = 0;
    int height = 0;
    recording::FrameRate rate = recording::kVgaFrameRate;
    int sampleRate = 0;                    // of the interleaved 16-bit stereo samples handed in
    files::RunOutputs* outputs = nullptr;  // the run's, which puts the file in place at its end
    // The .mp4's H.264 level and the buffer its coded pictures are bound to (bits).
    int h264Level = 0;
    std::int64_t mostPictureBitsPerSecond = 0;
    std::int64_t pictureBufferBits = 0;
};

class MediaWriter : public recording::RecordingWriter {
  public:
    // Loads the module, checks the format and its encoders and creates the file; nullptr
    // and a one-line reason when any of that fails.
    static std::unique_ptr<MediaWriter> Open(const MediaSettings& settings, std::string& error);
};

// The module's one entry, by this name: what MediaWriter::Open does once it is loaded.
using OpenMediaWriterFunction = MediaWriter*(const MediaSettings& settings, std::string& error);
inline constexpr const char* kOpenMediaWriterSymbol = "tovel_open_media_writer";

}  // namespace media
