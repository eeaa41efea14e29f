// The H.264 levels an .mp4 is tagged with and what each promises a decoder: the largest
// picture and picture rate it decodes, and the most its coded stream asks of the decoder's
// buffer, which the encoder is bound to, so that the file keeps its level's rules.
#pragma once

#include <cstdint>

#include "recording/frame_sampler.h"

namespace recording {

struct H264Level {
    int idc = 0;  // as the stream tags it: 42 is level 4.2
    std::int64_t macroblocksPerSecond = 0;
    int frameMacroblocks = 0;
    // The coded picture buffer of the High profile (1.25 times the Main profile's figures):
    // the rate it fills at and its size.
    std::int64_t bitsPerSecond = 0;
    std::int64_t bufferBits = 0;
};

// The level an .mp4 of width x height pictures at rate is tagged with; nullptr when no
// level decodes it.
const H264Level* H264LevelFor(int width, int height, FrameRate rate);

}  // namespace recording
