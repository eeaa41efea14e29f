// The .gif's file, written a frame at a time as the encoder completes each.
#include "recording/gif_writer.h"

#include <algorithm>

#include "display/frame_image.h"
#include "recording/gif_frame_threads.h"
#include "recording/start_thread.h"

namespace recording {
namespace {

// The frames are coded on a thread a processor, up to a bound, where there is more than
// one: the machine, the chip and the preparing threads take the rest. The frames waiting
// or being coded hold their pictures (and the one before each) within a bound of memory,
// a few frames a thread.
constexpr int kMostCodingThreads = 8;
constexpr int kFramesAheadPerThread = 2;
constexpr std::size_t kMostCodingBytes = std::size_t{256} << 20;

std::unique_ptr<GifFrameCoder> FrameCoder(int width, int height) {
    const int threads = std::min(UsableProcessors(), kMostCodingThreads);
    if (threads <= 1) return nullptr;  // on the writer's thread
    const std::size_t pictureBytes =
        static_cast<std::size_t>(width) * height * display::kBytesPerPixel;
    // Each frame holds its picture; the one before it is the frame before's.
    const auto fitting = static_cast<int>(kMostCodingBytes / pictureBytes) - 1;
    const int framesAhead = std::clamp(fitting, 1, threads * kFramesAheadPerThread);
    return std::make_unique<GifFrameThreads>(width, height, threads, framesAhead);
}

}  // namespace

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
    : file_(std::move(file)), encoder_(width, height, frameHundredths, FrameCoder(width, height)) {}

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
