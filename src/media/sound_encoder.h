// The sound stream of a video file (the FFmpeg module's own): the chip's 16-bit stereo
// converted to the codec's rate and sample format in fixed pieces, encoded, and each packet
// handed to the file's writer, on a thread of its own beside the pictures' encoding. The
// work is done in the order given, so the packets are those made without the thread; a
// failure is reported by the next call (memory running out as std::bad_alloc).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libswresample/swresample.h>
}

namespace media {

// How a container's sound is coded.
struct SoundFormat {
    const char* encoder;
    AVSampleFormat sampleFormat;
    int sampleRate;     // 0: the chip's own rate, kept as it is
    int bitRate;        // 0: lossless
    const char* coder;  // the AAC encoder's search for its quantizers; nullptr: none
    int compressionLevel = FF_COMPRESSION_DEFAULT;
};

class SoundEncoder {
  public:
    // Writes a packet of the stream into the file (on the encoder's thread): FFmpeg's
    // result, negative on failure.
    using WritePacket = std::function<int(AVPacket& packet)>;

    SoundEncoder() = default;
    SoundEncoder(const SoundEncoder&) = delete;
    SoundEncoder& operator=(const SoundEncoder&) = delete;
    ~SoundEncoder();  // stops the thread, dropping what it has not done

    // Opens the encoder for stereo at inputRate, adds its stream to the container and starts
    // the thread.
    bool Open(AVFormatContext& container, const AVCodec& codec, const SoundFormat& format,
              int inputRate, WritePacket write);
    // Interleaved 16-bit stereo at the input rate, handed to the thread.
    bool Write(std::span<const std::int16_t> stereo);
    // Waits for the thread to encode everything handed in and what is left, and to flush the
    // encoder.
    bool Finish();
    // Stops the thread (what is left undone is dropped).
    void Stop();

    // Why the last call failed: what failed, with FFmpeg's reason where it gave one.
    const std::string& error() const { return error_; }

  private:
    // Hands the thread stereo to encode, or the end; false once it has failed.
    bool Post(std::vector<std::int16_t> stereo, bool end);
    void Run();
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

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::vector<std::int16_t>> queued_;  // the thread's work, in order
    bool endQueued_ = false;  // after what is queued, the thread finishes the stream
    bool finished_ = false;   // it has
    bool failed_ = false;
    bool stopping_ = false;
    std::exception_ptr outOfMemory_;  // from the thread, thrown on the caller's
    std::thread thread_;
};

}  // namespace media
