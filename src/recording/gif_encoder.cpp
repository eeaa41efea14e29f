// The GIF's frames: the pictures that differ from the one before, each with its delay.
#include "recording/gif_encoder.h"

#include <algorithm>
#include <utility>

namespace recording {

GifEncoder::GifEncoder(int width, int height, int frameHundredths,
                       std::unique_ptr<GifFrameCoder> coder)
    : width_(width), height_(height), frameHundredths_(frameHundredths), coder_(std::move(coder)) {
    AppendGifHeader(width_, height_, bytes_);
}

void GifEncoder::WritePending(std::int64_t end) {
    if (pendingIndex_ < 0) return;
    GifFrame frame{shown_, pending_, (end - pendingIndex_) * frameHundredths_};
    // After its frame the file shows the picture whole: its rectangle held every change.
    shown_ = std::move(pending_);
    pendingIndex_ = -1;
    if (coder_)
        coder_->Code(std::move(frame), bytes_);
    else
        AppendGifFrame(width_, height_, frame, bytes_);
}

void GifEncoder::WriteVideo(std::span<const std::uint8_t> picture, std::int64_t index) {
    lastIndex_ = index;
    if (pendingIndex_ >= 0 && std::equal(picture.begin(), picture.end(), pending_->begin()))
        return;  // looks the same: the waiting frame lasts longer
    WritePending(index);
    pending_ = std::make_shared<const std::vector<std::uint8_t>>(picture.begin(), picture.end());
    pendingIndex_ = index;
}

void GifEncoder::RepeatVideo(std::int64_t index) {
    lastIndex_ = index;
}

void GifEncoder::Finish() {
    WritePending(lastIndex_ + 1);
    if (coder_) coder_->Finish(bytes_);
    AppendGifTrailer(bytes_);
}

std::vector<std::uint8_t> GifEncoder::TakeBytes() {
    return std::exchange(bytes_, {});
}

}  // namespace recording
