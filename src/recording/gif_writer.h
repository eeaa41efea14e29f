// A recording's .gif: the GIF encoder's bytes (gif_encoder.h) written as an OutputFile as
// they come.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "files/output_file.h"
#include "recording/gif_encoder.h"
#include "recording/recording_writer.h"

namespace recording {

class GifWriter final : public RecordingWriter {
  public:
    // frameHundredths: how long each output frame index lasts.
    static std::unique_ptr<GifWriter> Open(const std::filesystem::path& path, int width, int height,
                                           int frameHundredths, std::string& error,
                                           files::RunOutputs* run = nullptr);

    bool WriteVideo(std::span<const std::uint8_t> picture, std::int64_t index) override;
    bool RepeatVideo(std::int64_t index) override;
    bool WriteAudio(std::span<const std::int16_t>) override { return true; }  // a GIF is silent
    bool Finish() override;
    const std::string& error() const override { return error_; }

  private:
    GifWriter(std::unique_ptr<files::OutputFile> file, int width, int height, int frameHundredths);
    // Writes what the encoder has encoded so far.
    bool Flush();

    std::unique_ptr<files::OutputFile> file_;
    GifEncoder encoder_;
    std::string error_;
};

}  // namespace recording
