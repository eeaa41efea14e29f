// A video file with one picture stream and one sound stream, its container and codecs
// chosen by the file's extension. It is written as an OutputFile: under a temporary name
// in the same directory, appearing under its own name only once it is complete.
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
    // Checks the format and its encoders and creates the file; nullptr and a one-line
    // reason when any of that fails.
    static std::unique_ptr<MediaWriter> Open(const MediaSettings& settings, std::string& error);
    ~MediaWriter();  // the temporary file of a recording not finished is removed
    MediaWriter(const MediaWriter&) = delete;
    MediaWriter& operator=(const MediaWriter&) = delete;

    // The picture shown from frame index on (frames counted from the recording's start).
    bool WriteVideo(std::span<const std::uint8_t> picture, std::int64_t index);
    // The last picture written, shown again from frame index on.
    bool RepeatVideo(std::int64_t index);
    bool WriteAudio(std::span<const std::int16_t> stereo);
    // Flushes the encoders, completes the file and moves it to its name.
    bool Finish();

    // Why the last call failed, one line.
    const std::string& error() const;

    struct Impl;

  private:
    explicit MediaWriter(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace outputs
