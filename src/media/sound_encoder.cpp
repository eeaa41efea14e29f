// The sound of a video file through FFmpeg's resampler and audio encoder.
#include "media/sound_encoder.h"

#include <algorithm>
#include <new>

extern "C" {
#include <libavutil/opt.h>
}

#include "media/av_error.h"
#include "recording/start_thread.h"
#include "sound/chip_renderer.h"

namespace media {
namespace {

constexpr int kDefaultAudioFrameSize = 4096;
// The sound reaches the converter in pieces of this many stereo frames whatever pieces the
// sound thread delivers, whose sizes follow the machine's load: the resampler's rounding
// depends on where its input is cut, and the file's bytes must not.
constexpr int kConvertPairs = 4096;

}  // namespace

SoundEncoder::~SoundEncoder() {
    Stop();
    avcodec_free_context(&audio_);
    av_frame_free(&sound_);
    av_packet_free(&packet_);
    swr_free(&resampler_);
    if (fifo_) av_audio_fifo_free(fifo_);
    if (!converted_.empty()) av_freep(&converted_[0]);
}

bool SoundEncoder::Fail(const std::string& what, int code) {
    if (code == AVERROR(ENOMEM)) throw std::bad_alloc();  // ends the program as elsewhere
    error_ = what;
    if (code < 0) error_ += ": " + AvError(code);
    return false;
}

bool SoundEncoder::Open(AVFormatContext& container, const AVCodec& codec, const SoundFormat& format,
                        int inputRate, WritePacket write) {
    write_ = std::move(write);
    audio_ = avcodec_alloc_context3(&codec);
    if (!audio_) throw std::bad_alloc();
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    audio_->sample_fmt = format.sampleFormat;
    audio_->sample_rate = format.sampleRate ? format.sampleRate : inputRate;
    av_channel_layout_copy(&audio_->ch_layout, &stereo);
    audio_->time_base = {1, audio_->sample_rate};
    audio_->bit_rate = format.bitRate;
    audio_->compression_level = format.compressionLevel;
    audio_->flags |= AV_CODEC_FLAG_BITEXACT;
    if (format.coder) av_opt_set(audio_->priv_data, "aac_coder", format.coder, 0);
    if (container.oformat->flags & AVFMT_GLOBALHEADER) audio_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (const int r = avcodec_open2(audio_, &codec, nullptr); r < 0)
        return Fail(std::string("cannot open the ") + codec.name + " encoder", r);

    stream_ = avformat_new_stream(&container, nullptr);
    if (!stream_) throw std::bad_alloc();
    avcodec_parameters_from_context(stream_->codecpar, audio_);
    stream_->time_base = audio_->time_base;

    if (swr_alloc_set_opts2(&resampler_, &audio_->ch_layout, audio_->sample_fmt,
                            audio_->sample_rate, &stereo, AV_SAMPLE_FMT_S16, inputRate, 0,
                            nullptr) < 0 ||
        swr_init(resampler_) < 0)
        return Fail("cannot set up the sound conversion");
    const int frameSize = audio_->frame_size > 0 ? audio_->frame_size : kDefaultAudioFrameSize;
    fifo_ = av_audio_fifo_alloc(audio_->sample_fmt, audio_->ch_layout.nb_channels, frameSize);
    sound_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (!fifo_ || !sound_ || !packet_) throw std::bad_alloc();
    sound_->format = audio_->sample_fmt;
    sound_->sample_rate = audio_->sample_rate;
    sound_->nb_samples = frameSize;
    av_channel_layout_copy(&sound_->ch_layout, &audio_->ch_layout);
    if (const int r = av_frame_get_buffer(sound_, 0); r < 0) throw std::bad_alloc();
    converted_.assign(av_sample_fmt_is_planar(audio_->sample_fmt) ? 2 : 1, nullptr);
    thread_ = recording::StartThread("tovel-sound", [this] { Run(); });
    return true;
}

void SoundEncoder::Stop() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

bool SoundEncoder::Write(std::span<const std::int16_t> stereo) {
    if (stereo.empty()) return true;
    return Post({stereo.begin(), stereo.end()}, false);
}

bool SoundEncoder::Finish() {
    if (!Post({}, true)) return false;
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return finished_ || failed_; });
    if (outOfMemory_) std::rethrow_exception(outOfMemory_);
    return !failed_;
}

bool SoundEncoder::Post(std::vector<std::int16_t> stereo, bool end) {
    {
        std::lock_guard lock(mutex_);
        if (outOfMemory_) std::rethrow_exception(outOfMemory_);
        if (failed_) return false;
        if (end)
            endQueued_ = true;
        else
            queued_.push_back(std::move(stereo));
    }
    changed_.notify_all();
    return true;
}

void SoundEncoder::Run() {
    std::unique_lock lock(mutex_);
    while (true) {
        changed_.wait(lock, [&] { return stopping_ || !queued_.empty() || endQueued_; });
        if (stopping_) return;
        std::vector<std::int16_t> stereo;
        const bool end = queued_.empty();
        if (!end) {
            stereo = std::move(queued_.front());
            queued_.pop_front();
        }
        lock.unlock();
        bool ok = false;
        try {
            ok = end ? QueueSoundInPieces({}, true) && QueueSound(nullptr, 0) &&
                           EncodeQueuedSound(true) && Encode(nullptr)
                     : QueueSoundInPieces(stereo, false) && EncodeQueuedSound(false);
        } catch (const std::bad_alloc&) {
            lock.lock();
            outOfMemory_ = std::current_exception();
            lock.unlock();
            Fail("out of memory");
        }
        lock.lock();
        failed_ = failed_ || !ok;
        finished_ = end && ok;
        changed_.notify_all();
        if (failed_ || finished_) return;
    }
}

bool SoundEncoder::Encode(const AVFrame* frame) {
    if (const int r = avcodec_send_frame(audio_, frame); r < 0) return Fail("encoding failed", r);
    while (true) {
        const int r = avcodec_receive_packet(audio_, packet_);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
        if (r < 0) return Fail("encoding failed", r);
        av_packet_rescale_ts(packet_, audio_->time_base, stream_->time_base);
        packet_->stream_index = stream_->index;
        if (const int written = write_(*packet_); written < 0)
            return Fail("writing failed", written);
    }
}

bool SoundEncoder::EncodeQueuedSound(bool end) {
    const int frameSize = sound_->nb_samples;
    while (av_audio_fifo_size(fifo_) >= frameSize || (end && av_audio_fifo_size(fifo_) > 0)) {
        if (const int r = av_frame_make_writable(sound_); r < 0) throw std::bad_alloc();
        const int count = std::min(frameSize, av_audio_fifo_size(fifo_));
        sound_->nb_samples = count;
        av_audio_fifo_read(fifo_, reinterpret_cast<void**>(sound_->data), count);
        sound_->pts = pts_;
        pts_ += count;
        const bool ok = Encode(sound_);
        sound_->nb_samples = frameSize;
        if (!ok) return false;
    }
    return true;
}

bool SoundEncoder::QueueSound(const std::int16_t* stereo, int frames) {
    const int capacity = swr_get_out_samples(resampler_, frames);
    if (capacity > convertedCapacity_) {
        if (!converted_.empty() && converted_[0]) av_freep(&converted_[0]);
        if (av_samples_alloc(converted_.data(), nullptr, audio_->ch_layout.nb_channels, capacity,
                             audio_->sample_fmt, 0) < 0)
            throw std::bad_alloc();
        convertedCapacity_ = capacity;
    }
    const std::uint8_t* input = reinterpret_cast<const std::uint8_t*>(stereo);
    const int produced =
        swr_convert(resampler_, converted_.data(), capacity, stereo ? &input : nullptr, frames);
    if (produced < 0) return Fail("sound conversion failed", produced);
    if (av_audio_fifo_write(fifo_, reinterpret_cast<void**>(converted_.data()), produced) <
        produced)
        throw std::bad_alloc();
    return true;
}

bool SoundEncoder::QueueSoundInPieces(std::span<const std::int16_t> stereo, bool end) {
    unconverted_.insert(unconverted_.end(), stereo.begin(), stereo.end());
    const std::size_t piece = static_cast<std::size_t>(kConvertPairs) * sound::kSamplesPerPair;
    std::size_t at = 0;
    for (; unconverted_.size() - at >= piece; at += piece)
        if (!QueueSound(unconverted_.data() + at, kConvertPairs)) return false;
    if (end && unconverted_.size() > at) {
        if (!QueueSound(unconverted_.data() + at,
                        static_cast<int>((unconverted_.size() - at) / sound::kSamplesPerPair)))
            return false;
        at = unconverted_.size();
    }
    unconverted_.erase(unconverted_.begin(),
                       unconverted_.begin() + static_cast<std::ptrdiff_t>(at));
    return true;
}

}  // namespace media
