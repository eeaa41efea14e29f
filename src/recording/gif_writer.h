// An animated GIF of a recording, written by our own encoder: each frame is the rectangle
// that changed since the frame before, with a colour table of its own holding exactly the
// colours it shows, so that every frame of mode 13h is lossless; each frame's delay is in
// hundredths of a second; the animation loops. Written as an OutputFile.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "files/output_file.h"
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
    struct Rectangle {
        int left = 0, top = 0, width = 0, height = 0;
    };

    GifWriter(std::unique_ptr<files::OutputFile> file, int width, int height, int frameHundredths);
    // Writes the waiting picture, shown until output frame index end.
    bool WritePending(std::int64_t end);
    // Appends one frame: the rectangle of pending_ over what is shown, held for hundredths.
    void AppendFrame(const Rectangle& area, int hundredths);
    Rectangle ChangedArea() const;
    bool Flush();

    std::unique_ptr<files::OutputFile> file_;
    int width_, height_, frameHundredths_;
    std::vector<std::uint8_t> bytes_;    // written at the next flush
    std::vector<std::uint8_t> shown_;    // what the frames written so far show, packed bgr0
    std::vector<std::uint8_t> pending_;  // the last picture handed in, not yet written
    std::int64_t pendingIndex_ = -1;
    std::int64_t lastIndex_ = -1;
    bool started_ = false;
    std::string error_;
};

}  // namespace recording
