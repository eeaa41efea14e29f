// What a recorder hands a recording's file: pictures by output frame index and the sound
// beside them. The video files (media_writer.h) and the GIF (gif_writer.h) take it alike.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace recording {

class RecordingWriter {
  public:
    virtual ~RecordingWriter() = default;  // the temporary file of an unfinished one is removed

    // The picture shown from output frame index on (counted from the recording's start).
    // Its bytes stay as they are until the next picture, Finish or the writer's end: a
    // writer may use them until then without a copy (the recorder's WriterThread keeps
    // them so).
    virtual bool WriteVideo(std::span<const std::uint8_t> picture, std::int64_t index) = 0;
    // The last picture written, shown again from output frame index on.
    virtual bool RepeatVideo(std::int64_t index) = 0;
    // Interleaved 16-bit stereo at the rate the writer was opened with.
    virtual bool WriteAudio(std::span<const std::int16_t> stereo) = 0;
    // Flushes the encoders, completes the file and moves it to its name.
    virtual bool Finish() = 0;

    // Why the last call failed, one line.
    virtual const std::string& error() const = 0;
};

}  // namespace recording
