// The blocks of an animated GIF: the header (no global colour table, looping for ever),
// each frame's (the rectangle that changed since the picture before, with a colour table
// of its own holding exactly the colours it shows), and the trailer. A frame's blocks
// depend only on its picture and the one before, so frames may be coded in any order, on
// any thread, and their bytes joined in order.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace recording {

// A frame: picture (packed bgr0, width x height) shown for hundredths, drawn over before
// (null for the first frame, drawn over nothing).
struct GifFrame {
    std::shared_ptr<const std::vector<std::uint8_t>> before, picture;
    std::int64_t hundredths = 0;
};

void AppendGifHeader(int width, int height, std::vector<std::uint8_t>& bytes);
// The frame's blocks: more than one frame of the file where its delay is longer than one
// holds (the rest in one-pixel frames that show the same).
void AppendGifFrame(int width, int height, const GifFrame& frame, std::vector<std::uint8_t>& bytes);
void AppendGifTrailer(std::vector<std::uint8_t>& bytes);

// Where an encoder's frames are coded, in the order handed over.
class GifFrameCoder {
  public:
    virtual ~GifFrameCoder() = default;
    // Codes frame after the ones before; appends to bytes the frames coded so far, in order.
    virtual void Code(GifFrame frame, std::vector<std::uint8_t>& bytes) = 0;
    // Appends the rest of the frames, all coded.
    virtual void Finish(std::vector<std::uint8_t>& bytes) = 0;
};

}  // namespace recording
