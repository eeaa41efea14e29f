// An animated GIF, encoded by our own encoder into bytes in memory: each picture handed in
// that differs from the one before becomes a frame (gif_blocks.h), lossless for every frame
// of mode 13h, lasting until the next one; each frame's delay is in hundredths of a second;
// the animation loops. The frames are coded on the calling thread, or by a coder given (the
// recording's threads, gif_frame_threads.h), to the same bytes. The recording's writer
// (gif_writer.h) puts the bytes in a file, the page's clip (gif_clip.h) hands them over.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "recording/gif_blocks.h"

namespace recording {

class GifEncoder {
  public:
    // frameHundredths: how long each output frame index lasts. The header is encoded at once.
    // coder: where the frames are coded; none, on the calling thread.
    GifEncoder(int width, int height, int frameHundredths,
               std::unique_ptr<GifFrameCoder> coder = nullptr);

    // As RecordingWriter's: a picture (packed bgr0, width x height) shown from output frame
    // index on, and output frame index showing the picture before it again.
    void WriteVideo(std::span<const std::uint8_t> picture, std::int64_t index);
    void RepeatVideo(std::int64_t index);
    // The last picture, shown until the frame after the last index, and the trailer.
    void Finish();
    // The bytes encoded since the last call.
    std::vector<std::uint8_t> TakeBytes();

  private:
    using Picture = std::shared_ptr<const std::vector<std::uint8_t>>;

    // Encodes the waiting picture, shown until output frame index end.
    void WritePending(std::int64_t end);

    int width_, height_, frameHundredths_;
    std::unique_ptr<GifFrameCoder> coder_;
    std::vector<std::uint8_t> bytes_;  // not yet taken
    Picture shown_;                    // what the frames encoded so far show; none yet
    Picture pending_;                  // the last picture handed in, not yet encoded
    std::int64_t pendingIndex_ = -1;
    std::int64_t lastIndex_ = -1;
};

}  // namespace recording
