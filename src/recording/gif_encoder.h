// An animated GIF, encoded by our own encoder into bytes in memory: each frame is the
// rectangle that changed since the frame before, with a colour table of its own holding
// exactly the colours it shows, so that every frame of mode 13h is lossless; each frame's
// delay is in hundredths of a second; the animation loops. The recording's writer
// (gif_writer.h) puts the bytes in a file, the page's clip (gif_clip.h) hands them over.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace recording {

class GifEncoder {
  public:
    // frameHundredths: how long each output frame index lasts. The header is encoded at once.
    GifEncoder(int width, int height, int frameHundredths);

    // As RecordingWriter's: a picture (packed bgr0, width x height) shown from output frame
    // index on, and output frame index showing the picture before it again.
    void WriteVideo(std::span<const std::uint8_t> picture, std::int64_t index);
    void RepeatVideo(std::int64_t index);
    // The last picture, shown until the frame after the last index, and the trailer.
    void Finish();
    // The bytes encoded since the last call.
    std::vector<std::uint8_t> TakeBytes();

  private:
    struct Rectangle {
        int left = 0, top = 0, width = 0, height = 0;
    };

    // Encodes the waiting picture, shown until output frame index end.
    void WritePending(std::int64_t end);
    // Appends one frame: the rectangle of pending_ over what is shown, held for hundredths.
    void AppendFrame(const Rectangle& area, int hundredths);
    Rectangle ChangedArea() const;

    int width_, height_, frameHundredths_;
    std::vector<std::uint8_t> bytes_;    // not yet taken
    std::vector<std::uint8_t> shown_;    // what the frames encoded so far show, packed bgr0
    std::vector<std::uint8_t> pending_;  // the last picture handed in, not yet encoded
    std::int64_t pendingIndex_ = -1;
    std::int64_t lastIndex_ = -1;
    bool started_ = false;
};

}  // namespace recording
