// A video file with one picture stream and one sound stream, its container and codecs
// chosen by the kind of recording. It is written as an OutputFile: under a temporary name
// in the same directory, appearing under its own name only once it is complete.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "outputs/frame_sampler.h"
#include "outputs/recording_format.h"
#include "outputs/recording_writer.h"

namespace pc::record {

struct MediaSettings {
    std::filesystem::path path;
    RecordingKind kind = RecordingKind::kLossless;  // .mkv or .mp4
    int width = 0;                                  // of the pictures handed in, packed bgr0
    int height = 0;
    FrameRate rate = kVgaFrameRate;
    int sampleRate = 0;  // of the interleaved 16-bit stereo samples handed in
};

class MediaWriter final : public RecordingWriter {
  public:
    // Checks the format and its encoders and creates the file; nullptr and a one-line
    // reason when any of that fails.
    static std::unique_ptr<MediaWriter> Open(const MediaSettings& settings, std::string& error);
    ~MediaWriter() override;
    MediaWriter(const MediaWriter&) = delete;
    MediaWriter& operator=(const MediaWriter&) = delete;

    bool WriteVideo(std::span<const std::uint8_t> picture, std::int64_t index) override;
    bool RepeatVideo(std::int64_t index) override;
    bool WriteAudio(std::span<const std::int16_t> stereo) override;
    bool Finish() override;
    const std::string& error() const override;

    struct Impl;

  private:
    explicit MediaWriter(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace pc::record
