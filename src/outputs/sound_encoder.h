// The sound stream of a video file (the FFmpeg module's own): the chip's 16-bit stereo
// converted to the codec's rate and sample format in fixed pieces, encoded, and each packet
// handed to the file's writer.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libswresample/swresample.h>
}

namespace outputs {

// How a container's sound is coded.
struct SoundFormat {
    const char* encoder;
    AVSampleFormat sampleFormat;
    int sampleRate;     // 0: the chip's own rate, kept as it is
    int bitRate;        // 0: lossless
    const char* coder;  // the AAC encoder's search for its quantizers; nullptr: none
};

class SoundEncoder {
  public:
    // Writes a packet of the stream into the file: FFmpeg's result, negative on failure.
    using WritePacket = std::function<int(AVPacket& packet)>;

    SoundEncoder() = default;
    SoundEncoder(const SoundEncoder&) = delete;
    SoundEncoder& operator=(const SoundEncoder&) = delete;
    ~SoundEncoder();

    // Opens the encoder for stereo at inputRate and adds its stream to the container.
    bool Open(AVFormatContext& container, const AVCodec& codec, const SoundFormat& format,
              int inputRate, WritePacket write);
    // Interleaved 16-bit stereo at the input rate.
    bool Write(std::span<const std::int16_t> stereo);
    // Encodes what is left and flushes the encoder.
    bool Finish();

    // Why the last call failed: what failed, with FFmpeg's reason where it gave one.
    const std::string& error() const { return error_; }

  private:
    bool Fail(const std::string& what, int code = 0);
    // Sends frame (nullptr: the end) and writes every packet the encoder has ready.
    bool Encode(const AVFrame* frame);
    // Moves whole codec frames from the queue to the encoder; at the end also the rest.
    bool EncodeQueuedSound(bool end);
    // Converts stereo (or, with none, what the resampler still holds) into the queue.
    bool QueueSound(const std::int16_t* stereo, int frames);
    // Adds stereo to what waits for conversion and converts every whole piece; at the end
    // (stereo empty, end true) also the rest.
    bool QueueSoundInPieces(std::span<const std::int16_t> stereo, bool end);

    WritePacket write_;
    std::string error_;
    AVCodecContext* audio_ = nullptr;
    AVStream* stream_ = nullptr;
    AVFrame* sound_ = nullptr;
    AVPacket* packet_ = nullptr;
    SwrContext* resampler_ = nullptr;
    AVAudioFifo* fifo_ = nullptr;
    std::vector<std::uint8_t*> converted_;  // one buffer per plane of the codec's format
    int convertedCapacity_ = 0;
    std::vector<std::int16_t> unconverted_;  // stereo short of a whole piece
    std::int64_t pts_ = 0;
};

}  // namespace outputs
