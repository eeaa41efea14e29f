// The pictures of a stream shared among encoders on threads of their own, their packets
// handed out in order.
#include "media/picture_encoders.h"

#include <cstring>
#include <new>

#include "media/av_error.h"
#include "recording/start_thread.h"

namespace media {

PictureEncoders::~PictureEncoders() {
    Stop();
    for (AVCodecContext*& encoder : encoders_) avcodec_free_context(&encoder);
    for (Slot& slot : slots_) {
        av_frame_free(&slot.picture);
        av_packet_free(&slot.packet);
    }
}

bool PictureEncoders::Fail(const std::string& what, int code) {
    if (code == AVERROR(ENOMEM)) throw std::bad_alloc();  // ends the program as elsewhere
    error_ = what;
    if (code < 0) error_ += ": " + AvError(code);
    return false;
}

bool PictureEncoders::Open(int count, int width, int height, AVPixelFormat format,
                           const OpenEncoder& open) {
    for (int i = 0; i < count; ++i) {
        AVCodecContext* encoder = open();
        if (!encoder) return Fail("cannot open the encoder");
        encoders_.push_back(encoder);
    }
    slots_.resize(static_cast<std::size_t>(count) * kPicturesPerEncoder);
    for (Slot& slot : slots_) {
        slot.picture = av_frame_alloc();
        slot.packet = av_packet_alloc();
        if (!slot.picture || !slot.packet) throw std::bad_alloc();
        slot.picture->format = format;
        slot.picture->width = width;
        slot.picture->height = height;
        if (const int r = av_frame_get_buffer(slot.picture, 0); r < 0) throw std::bad_alloc();
    }
    for (AVCodecContext* encoder : encoders_)
        threads_.push_back(
            recording::StartThread("tovel-ffv1-" + std::to_string(threads_.size() + 1),
                                   [this, encoder] { Run(encoder); }));
    return true;
}

void PictureEncoders::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
}

bool PictureEncoders::Encode(std::span<const std::uint8_t> packed, std::size_t rowBytes,
                             std::int64_t index, const WritePacket& write) {
    const auto slots = static_cast<std::int64_t>(slots_.size());
    // The slot of this picture is free once the packet of the one slots before is written.
    if (!WriteDone(sent_ - slots + 1, write)) return false;
    Slot& slot = slots_[static_cast<std::size_t>(sent_ % slots)];
    if (const int r = av_frame_make_writable(slot.picture); r < 0) throw std::bad_alloc();
    for (int y = 0; y < slot.picture->height; ++y)
        std::memcpy(
            slot.picture->data[0] + static_cast<std::ptrdiff_t>(y) * slot.picture->linesize[0],
            packed.data() + static_cast<std::size_t>(y) * rowBytes, rowBytes);
    slot.picture->pts = index;
    {
        std::lock_guard lock(mutex_);
        slot.done = false;
        ++sent_;
    }
    changed_.notify_all();
    return WriteDone(0, write);
}

bool PictureEncoders::Flush(const WritePacket& write) {
    return WriteDone(sent_, write);
}

bool PictureEncoders::WriteDone(std::int64_t until, const WritePacket& write) {
    while (true) {
        Slot* slot = nullptr;
        {
            std::unique_lock lock(mutex_);
            if (written_ == sent_) break;
            slot = &slots_[static_cast<std::size_t>(written_ %
                                                    static_cast<std::int64_t>(slots_.size()))];
            if (written_ < until) changed_.wait(lock, [&] { return slot->done; });
            if (!slot->done) break;
        }
        if (slot->result < 0) return Fail("encoding failed", slot->result);
        const bool written = write(*slot->packet);
        av_packet_unref(slot->packet);
        if (!written) return false;
        ++written_;  // the caller's alone: the threads never read it
    }
    return true;
}

void PictureEncoders::Run(AVCodecContext* encoder) {
    std::unique_lock lock(mutex_);
    while (true) {
        changed_.wait(lock, [&] { return stopping_ || taken_ < sent_; });
        if (stopping_) return;
        Slot& slot =
            slots_[static_cast<std::size_t>(taken_ % static_cast<std::int64_t>(slots_.size()))];
        ++taken_;
        lock.unlock();
        // Coded alone, the picture comes out as one packet at once.
        int result = avcodec_send_frame(encoder, slot.picture);
        if (result >= 0) result = avcodec_receive_packet(encoder, slot.packet);
        lock.lock();
        slot.result = result;
        slot.done = true;
        changed_.notify_all();
    }
}

}  // namespace media
