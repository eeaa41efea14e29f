// The .gif's file, written a frame at a time as the encoder completes each.
#include "recording/gif_writer.h"

namespace recording {

std::unique_ptr<GifWriter> GifWriter::Open(const std::filesystem::path& path, int width, int height,
                                           int frameHundredths, std::string& error,
                                           files::RunOutputs* run) {
    auto file = files::OutputFile::Create(path, error, files::Existing::kReplace, run);
    if (!file) return nullptr;
    return std::unique_ptr<GifWriter>(
        new GifWriter(std::move(file), width, height, frameHundredths));
}

GifWriter::GifWriter(std::unique_ptr<files::OutputFile> file, int width, int height,
                     int frameHundredths)
    : file_(std::move(file)), encoder_(width, height, frameHundredths) {}

bool GifWriter::Flush() {
    const std::vector<std::uint8_t> bytes = encoder_.TakeBytes();
    if (bytes.empty() || file_->Write(bytes)) return true;
    error_ = file_->error();
    return false;
}

bool GifWriter::WriteVideo(std::span<const std::uint8_t> picture, std::int64_t index) {
    encoder_.WriteVideo(picture, index);
    return Flush();
}

bool GifWriter::RepeatVideo(std::int64_t index) {
    encoder_.RepeatVideo(index);
    return true;
}

bool GifWriter::Finish() {
    encoder_.Finish();
    if (!Flush()) return false;
    const auto done = std::move(file_);
    if (done->Commit()) return true;
    error_ = done->error();
    return false;
}

}  // namespace recording
