// Pictures each coded alone (FFV1's, every one a key frame) encoded several at a time: each
// by an encoder of its own, opened with the same settings, on a thread of its own. A packet
// is the one a single encoder makes of its picture, so the file's bytes do not depend on
// how many encoders there are; the packets come out in the order the pictures went in.
// Part of the FFmpeg module.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace media {

class PictureEncoders {
  public:
    // An encoder opened as the stream wants it; nullptr when that fails.
    using OpenEncoder = std::function<AVCodecContext*()>;
    // Writes a packet (in the codec's time base, its pts the picture's index) into the file;
    // false when that fails.
    using WritePacket = std::function<bool(AVPacket& packet)>;

    // Pictures held per encoder, so that an encoder finds the next one waiting while the
    // packets before it are written.
    static constexpr int kPicturesPerEncoder = 2;

    PictureEncoders() = default;
    PictureEncoders(const PictureEncoders&) = delete;
    PictureEncoders& operator=(const PictureEncoders&) = delete;
    ~PictureEncoders();  // stops the encoders, dropping what they have not done

    // Opens count encoders for pictures like these and starts their threads.
    bool Open(int count, int width, int height, AVPixelFormat format, const OpenEncoder& open);
    // Copies the picture (one plane, packed rows of rowBytes) to be encoded as the picture
    // shown from index on, first writing the packets that are done, in order, and waiting
    // for the oldest where every picture is taken.
    bool Encode(std::span<const std::uint8_t> packed, std::size_t rowBytes, std::int64_t index,
                const WritePacket& write);
    // Waits for every picture handed in and writes the rest of the packets.
    bool Flush(const WritePacket& write);
    // Stops the threads (what is left undone is dropped).
    void Stop();

    // Why the last call failed, one line.
    const std::string& error() const { return error_; }

  private:
    struct Slot {
        AVFrame* picture = nullptr;
        AVPacket* packet = nullptr;
        bool done = false;
        int result = 0;  // FFmpeg's, for the packet
    };

    // Writes the packets in order while they are done, and waits for those of the pictures
    // before `until`.
    bool WriteDone(std::int64_t until, const WritePacket& write);
    void Run(AVCodecContext* encoder);
    bool Fail(const std::string& what, int code = 0);

    std::vector<AVCodecContext*> encoders_;
    std::vector<Slot> slots_;  // picture n in slot n % size
    std::mutex mutex_;
    std::condition_variable changed_;
    std::int64_t sent_ = 0;     // pictures handed in
    std::int64_t taken_ = 0;    // pictures an encoder has taken
    std::int64_t written_ = 0;  // packets written
    bool stopping_ = false;
    std::string error_;
    std::vector<std::thread> threads_;
};

}  // namespace media
