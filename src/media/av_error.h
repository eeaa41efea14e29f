// FFmpeg's reason for a failed call, in words, for the media module's messages.
#pragma once

#include <string>

extern "C" {
#include <libavutil/error.h>
}

namespace media {

inline std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

}  // namespace media
