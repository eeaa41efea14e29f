// A video file with one picture stream and one sound stream, its container and codecs
// chosen by the file's extension. It is written as an OutputFile: under a temporary name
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

namespace outputs {

struct MediaSettings {
    std::filesystem::path path;
    int width = 0;  // of the pictures handed in, packed bgr0
    int height = 0;
    int sampleRate = 0;  // of the interleaved 16-bit stereo samples handed in
};

// The extensions a recording can have, for messages.
inline constexpr const char* kRecordFormats = ".mkv or .mp4";

class MediaWriter {
  public:
    // Loads the module, checks the format and its encoders and creates the file; nullptr
    // and a one-line reason when any of that fails.
    static std::unique_ptr<MediaWriter> Open(const MediaSettings& settings, std::string& error);
    virtual ~MediaWriter() = default;  // the temporary file of a recording not finished is removed

    // The picture shown from frame index on (frames counted from the recording's start).
    virtual bool WriteVideo(std::span<const std::uint8_t> picture, std::int64_t index) = 0;
    // The last picture written, shown again from frame index on.
    virtual bool RepeatVideo(std::int64_t index) = 0;
    virtual bool WriteAudio(std::span<const std::int16_t> stereo) = 0;
    // Flushes the encoders, completes the file and moves it to its name.
    virtual bool Finish() = 0;

    // Why the last call failed, one line.
    virtual const std::string& error() const = 0;
};

// The module's one entry, by this name: what MediaWriter::Open does once it is loaded.
using OpenMediaWriterFunction = MediaWriter*(const MediaSettings& settings, std::string& error);
inline constexpr const char* kOpenMediaWriterSymbol = "tovel_open_media_writer";

}  // namespace outputs
