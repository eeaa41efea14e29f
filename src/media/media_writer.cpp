// The video file through FFmpeg's libraries: streams, encoders, muxer and the temporary file.
#include "media/media_writer.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include "display/frame_image.h"
#include "files/output_file.h"
#include "machine/frames.h"
#include "machine/machine_time.h"
#include "media/av_error.h"
#include "media/held_standard_error.h"
#include "media/picture_encoders.h"
#include "media/sound_encoder.h"
#include "recording/start_thread.h"
#include "recording/yuv420.h"

namespace media {
namespace {

using display::kBytesPerPixel;  // the stage's bgr0

// Each container with the codecs it is written with.
struct ContainerFormat {
    recording::RecordingKind kind;
    const char* muxer;
    const char* videoEncoder;
    AVPixelFormat pixelFormat;
    bool intraOnly;  // every picture coded alone, so a repeated one can repeat its packet
    AVRational pixelAspect;
    SoundFormat sound;
    bool fastStart;  // the index at the front, for playing while downloading
};

// FFmpeg's fast AAC coder: about three times quicker than its default (twoloop) on the
// intro's sound, within about 1 dB of its signal-to-noise ratio at this rate
// (bench/aac_coders.sh).
constexpr const char* kAacCoder = "fast";

// The VGA pixel is 1.2 times as tall as it is wide: 320 x 200 shows as 4:3.
constexpr AVRational kVgaPixelAspect{pc::kPixelAspectWidth, pc::kPixelAspectHeight};
constexpr AVRational kSquarePixels{1, 1};

// Lossless: FFV1 keeps every pixel and FLAC every sample at the chip's rate, each pixel as
// the VGA drew it. For sharing: H.264 and AAC at a rate every player takes, in square
// pixels, since sites and many players ignore a sample aspect.
// FLAC's level 5: the quickest of its levels on the intro's sound and within 4 % of the
// smallest (level 11, three times slower; 12, ten times), where the sound is a sixteenth of
// the file (bench/flac_levels.sh).
constexpr int kFlacLevel = 5;
constexpr SoundFormat kFlac{"flac", AV_SAMPLE_FMT_S16, 0, 0, nullptr, kFlacLevel};
constexpr SoundFormat kAac{"aac", AV_SAMPLE_FMT_FLTP, 48'000, recording::kSharingSoundBitsPerSecond,
                           kAacCoder};
constexpr ContainerFormat kFormats[] = {
    {recording::RecordingKind::kLossless, "matroska", "ffv1", AV_PIX_FMT_BGR0, true,
     kVgaPixelAspect, kFlac, false},
    {recording::RecordingKind::kSharing, "mp4", "libx264", AV_PIX_FMT_YUV420P, false, kSquarePixels,
     kAac, true},
};

// Fixed, not the machine's core count: x264's output depends on its number of threads,
// and the file's bytes must not depend on the machine. Without B-frames the pictures in
// flight bound the recording, so enough threads that one picture's coding never waits for
// another's (from 18 on, x264 codes the same pictures; docs/speed.md has the figures).
constexpr int kEncoderThreads = 20;
// Beyond the preset (bench/mp4_quality.sh, docs/speed.md):
// - the look-ahead, which decides each picture's type and weight in turn and so bounds the
//   recording once repeated pictures are not sent, on four threads of its own;
// - no B-frames: a fifth of x264's work for no loss worth the name, since the intro's
//   pictures are stills and fades, which a P-frame with weighted prediction codes as well;
// - every picture coded alone an IDR picture (min-keyint 1): without B-frames x264 codes
//   a change of scene soon after a key frame as an I-frame that is not one, yet marked as
//   a key frame where no group of pictures closes;
// - 30 pictures between the look-ahead and the coding threads at the default size rather
//   than one more than the B-frames, so that neither waits on the other's pace: the same
//   bytes. x264 holds each at about six times its planes' size, so a larger size holds the
//   same bytes of pictures there, fewer of them (9 at 2160 lines).
constexpr const char* kH264Parameters = "lookahead-threads=4:bframes=0:min-keyint=1";
constexpr int kMostSyncLookahead = 30;
constexpr int kFewestSyncLookahead = 2;
constexpr std::size_t kSyncLookaheadBytes =
    kMostSyncLookahead * std::size_t{recording::PackedYuv420Bytes(1600, 1200)};
// x264 counts its buffer in thousands of bits.
constexpr std::int64_t kBitsPerKilobit = 1'000;
constexpr int kLevelsPerMajor = 10;  // level_idc 42 is level 4.2
constexpr int kFfv1Slices = 12;      // fixed, so that the file does not depend on the machine
// The file's first frames are each coded, repeated or not. A reader has no field for the
// nominal rate of a file whose frames last differently (the H.264 stream's timing says
// 70.086 or the rate asked for, but FFmpeg's readers do not read it): they guess it from the
// first 20 frame durations, and a run of one-frame durations there gives them the period.
constexpr std::int64_t kFramesAllCoded = 30;
constexpr const char* kH264Quality = "16";  // constant rate factor: visually lossless
constexpr const char* kH264Preset = "veryfast";
constexpr const char* kH264Profile = "high";

const ContainerFormat* FormatFor(recording::RecordingKind kind) {
    for (const ContainerFormat& format : kFormats)
        if (format.kind == kind) return &format;
    return nullptr;
}

// Pictures coded alone: several encoders on successive pictures, each coding a picture's
// slices on threads of its own, together about one thread per processor the program may
// run on. An FFV1 encoder holds a packet buffer for its worst case, zeroed, about 150 bytes
// per pixel (600 MB at --record-scale 8): as many encoders as fit in the memory allowed
// them, up to four. Two threads each rather than four where four encoders can be had:
// more encoders of fewer threads keep up with the chip's thread for less CPU and slow it
// less (docs/speed.md); where fewer fit, their threads take the processors the others
// would have had, a whole share of the slices each so that every round of slices keeps
// them all busy. The bytes depend on the slices alone.
constexpr int kThreadsPerPictureEncoder = 2;
constexpr int kMostPictureEncoders = 4;
constexpr std::size_t kPictureEncoderBytesPerPixel = 160;
constexpr std::size_t kMostPictureEncoderBytes = std::size_t{640} << 20;

struct PictureEncoderPlan {
    int encoders;
    int threadsEach;
};

// The fewest threads at or above wanted that share the slices out evenly.
int WholeShareOfSlices(int wanted) {
    int threads = std::clamp(wanted, 1, kFfv1Slices);
    while (kFfv1Slices % threads != 0) ++threads;
    return threads;
}

PictureEncoderPlan PlanPictureEncoders(int width, int height) {
    const int processors = recording::UsableProcessors();
    const std::size_t bytesEach =
        static_cast<std::size_t>(width) * height * kPictureEncoderBytesPerPixel;
    const auto fitting = static_cast<int>(
        std::min<std::size_t>(kMostPictureEncoders, kMostPictureEncoderBytes / bytesEach));
    const int pairs = (processors + kThreadsPerPictureEncoder - 1) / kThreadsPerPictureEncoder;
    const int wanted = std::min(pairs, kMostPictureEncoders);
    const int encoders = std::clamp(fitting, 1, wanted);
    if (encoders == wanted) return {encoders, std::clamp(processors, 1, kThreadsPerPictureEncoder)};
    return {encoders, WholeShareOfSlices((processors + encoders - 1) / encoders)};
}

struct Impl {
    MediaSettings settings;

    AVRational Rate() const {
        AVRational rate;
        av_reduce(&rate.num, &rate.den, settings.rate.num, settings.rate.den, INT32_MAX);
        return rate;
    }

    const ContainerFormat* format = nullptr;
    std::unique_ptr<files::OutputFile> file;  // null once finished
    std::string error;

    AVFormatContext* container = nullptr;
    AVCodecContext* video = nullptr;
    AVStream* videoStream = nullptr;
    AVFrame* picture = nullptr;
    bool pictureLetGo = true;  // nothing holds the bytes of the last picture taken any more
    AVPacket* packet = nullptr;
    AVPacket* lastVideoPacket = nullptr;  // in the codec's time base
    // Pictures coded by reference to others: the last packet out, written once the next
    // one is out or, at the end, with the duration that ends the track at its last frame.
    AVPacket* heldVideoPacket = nullptr;
    std::int64_t lastPacketIndex = -1;   // the frame it codes
    std::int64_t lastPictureIndex = -1;  // the last picture sent to the encoder
    std::int64_t repeatedUntil = -1;
    // Pictures coded by reference to others: the last one forced to be a key frame, and
    // the most frames from one key frame to the next (at most one second).
    std::int64_t lastKeyIndex = -1;
    std::int64_t keyFrameInterval = 0;
    PictureEncoders pictures;  // the pictures coded alone
    SoundEncoder sound;
    std::mutex muxing;  // the pictures' and the sound's packets come from threads of their own

    ~Impl() {
        pictures.Stop();
        sound.Stop();
        if (container && container->pb) avio_closep(&container->pb);
        file.reset();  // the temporary file of a recording not finished is removed
        avformat_free_context(container);
        avcodec_free_context(&video);
        av_frame_free(&picture);
        av_packet_free(&packet);
        av_packet_free(&lastVideoPacket);
        av_packet_free(&heldVideoPacket);
    }

    bool Fail(const std::string& what, int code = 0) {
        if (code == AVERROR(ENOMEM)) throw std::bad_alloc();  // ends the program as elsewhere
        error = "cannot write '" + settings.path.string() + "': " + what;
        if (code < 0) error += ": " + AvError(code);
        return false;
    }

    // The tuning above, and the level the stream is tagged with and the buffer of coded
    // pictures its decoder has, which bound the constant quality where a stretch of busy
    // pictures would need more.
    std::string H264Parameters() const {
        const int level = settings.h264Level;
        const auto syncLookahead =
            std::clamp(static_cast<int>(kSyncLookaheadBytes / recording::PackedYuv420Bytes(
                                                                  settings.width, settings.height)),
                       kFewestSyncLookahead, kMostSyncLookahead);
        return std::string(kH264Parameters) + ":sync-lookahead=" + std::to_string(syncLookahead) +
               ":level=" + std::to_string(level / kLevelsPerMajor) + "." +
               std::to_string(level % kLevelsPerMajor) + ":vbv-maxrate=" +
               std::to_string(settings.mostPictureBitsPerSecond / kBitsPerKilobit) +
               ":vbv-bufsize=" + std::to_string(settings.pictureBufferBits / kBitsPerKilobit);
    }

    // An encoder of the stream's pictures on threads of its own, opened; nullptr when that
    // fails.
    AVCodecContext* NewVideoEncoder(const AVCodec& codec, int threads) {
        AVCodecContext* video = avcodec_alloc_context3(&codec);
        if (!video) {
            throw std::bad_alloc();
        }
        const AVRational rate = Rate();
        video->width = settings.width;
        video->height = settings.height;
        video->pix_fmt = format->pixelFormat;
        video->time_base = av_inv_q(rate);
        video->framerate = rate;
        video->sample_aspect_ratio = format->pixelAspect;
        video->color_primaries = AVCOL_PRI_BT709;
        if (format->pixelFormat == AV_PIX_FMT_BGR0) {
            video->color_trc = AVCOL_TRC_IEC61966_2_1;
            video->colorspace = AVCOL_SPC_RGB;
            video->color_range = AVCOL_RANGE_JPEG;
        } else {
            // As high-definition video is tagged, which players and sites take as it says.
            video->color_trc = AVCOL_TRC_BT709;
            video->colorspace = AVCOL_SPC_BT709;
            video->color_range = AVCOL_RANGE_MPEG;
        }
        video->thread_count = threads;
        video->flags |= AV_CODEC_FLAG_BITEXACT;  // no library versions in the stream
        if (format->intraOnly) {
            video->gop_size = 1;  // every picture a key frame
            video->level = 3;     // FFV1 version 3: slices, coded in parallel, with checksums
            video->slices = kFfv1Slices;
        } else {
            av_opt_set(video->priv_data, "crf", kH264Quality, 0);
            av_opt_set(video->priv_data, "preset", kH264Preset, 0);
            av_opt_set(video->priv_data, "profile", kH264Profile, 0);
            // A key frame at least once a second, each group of pictures closed, so that a
            // player or a site's editor can start at any second. A picture that repeats is
            // not sent (the one before lasts longer), so the encoder counts fewer frames than
            // the time they cover: SendPicture forces the key frames by time. Half a second,
            // which a video site asks for, would code every held picture again twice a
            // second: a third more bytes (docs/speed.md).
            keyFrameInterval = settings.rate.num / settings.rate.den;
            video->gop_size = static_cast<int>(keyFrameInterval);
            video->flags |= AV_CODEC_FLAG_CLOSED_GOP;
            av_opt_set(video->priv_data, "forced-idr", "1", 0);
            av_opt_set(video->priv_data, "x264-params", H264Parameters().c_str(), 0);
        }
        if (container->oformat->flags & AVFMT_GLOBALHEADER)
            video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        std::optional<HeldStandardError> held;
        if (!format->intraOnly) held.emplace();  // x264's own words for memory running out
        const int r = avcodec_open2(video, &codec, nullptr);
        const std::string said = held ? held->Release() : "";
        if (r < 0 && X264AllocationFailed(said)) {
            avcodec_free_context(&video);
            throw std::bad_alloc();  // ends the program as elsewhere
        }
        WriteToStandardError(said);
        if (r < 0) {
            avcodec_free_context(&video);
            Fail(std::string("cannot open the ") + codec.name + " encoder", r);
        }
        return video;
    }

    bool OpenVideo(const AVCodec& codec) {
        // Pictures coded alone go to the encoders of `pictures`; this one gives the stream
        // its parameters.
        {
            // x264's threads are started here, and take the name.
            const recording::ThreadNameWhile named(format->intraOnly ? "tovel-ffv1" : "tovel-x264");
            video = NewVideoEncoder(codec, format->intraOnly ? 1 : kEncoderThreads);
        }
        if (!video) return false;
        const AVRational rate = Rate();
        if (format->intraOnly) {
            const PictureEncoderPlan plan = PlanPictureEncoders(video->width, video->height);
            // The encoders' slice threads are started as they are opened, and take the name.
            const recording::ThreadNameWhile named("tovel-ffv1");
            if (!pictures.Open(plan.encoders, video->width, video->height, video->pix_fmt,
                               [&] { return NewVideoEncoder(codec, plan.threadsEach); }))
                return error.empty() ? Fail(pictures.error()) : false;
        }

        videoStream = avformat_new_stream(container, nullptr);
        if (!videoStream) throw std::bad_alloc();
        avcodec_parameters_from_context(videoStream->codecpar, video);
        videoStream->time_base = video->time_base;
        videoStream->avg_frame_rate = rate;
        videoStream->r_frame_rate = rate;
        videoStream->sample_aspect_ratio = format->pixelAspect;
        if (format->intraOnly) return true;

        // Coded by reference: each picture handed in sent as this one (TakePicture).
        picture = av_frame_alloc();
        if (!picture) throw std::bad_alloc();
        return true;
    }

    bool OpenAudio(const AVCodec& codec) {
        if (!sound.Open(*container, codec, format->sound, settings.sampleRate,
                        [this](AVPacket& soundPacket) {
                            const std::lock_guard lock(muxing);
                            return av_interleaved_write_frame(container, &soundPacket);
                        }))
            return Fail(sound.error());
        return true;
    }

    // FFmpeg writes the file by name; "file:" keeps a name that looks like a
    // URL (http:, pipe:) a file name.
    bool CreateFile() {
        file = files::OutputFile::Create(settings.path, error, files::Existing::kReplace,
                                         settings.outputs);
        if (!file) return false;
        const std::string url = "file:" + file->writerPath().string();
        av_free(container->url);
        container->url = av_strdup(url.c_str());  // where the fast start reads the file back
        if (const int r = avio_open(&container->pb, url.c_str(), AVIO_FLAG_WRITE); r < 0)
            return Fail("cannot open it", r);
        return true;
    }

    bool Open() {
        if (const int r =
                avformat_alloc_output_context2(&container, nullptr, format->muxer, nullptr);
            r < 0)
            return Fail(std::string("no ") + format->muxer + " muxer in this FFmpeg", r);
        // The same run gives the same bytes: fixed Matroska UIDs, no library versions.
        container->flags |= AVFMT_FLAG_BITEXACT;
        // The sound comes from a thread of its own and may lag the pictures by any time; the
        // muxer must wait for it rather than flush on a time limit, or the order of packets
        // (and so the file's bytes) would follow the machine's load.
        container->max_interleave_delta = 0;
        const AVCodec* videoCodec = avcodec_find_encoder_by_name(format->videoEncoder);
        const AVCodec* audioCodec = avcodec_find_encoder_by_name(format->sound.encoder);
        for (const auto& [codec, name] : {std::pair{videoCodec, format->videoEncoder},
                                          std::pair{audioCodec, format->sound.encoder}})
            if (!codec)
                return Fail(std::string("this FFmpeg has no ") + name + " encoder; try .mkv");
        if (!OpenVideo(*videoCodec) || !OpenAudio(*audioCodec) || !CreateFile()) return false;
        packet = av_packet_alloc();
        lastVideoPacket = av_packet_alloc();
        heldVideoPacket = av_packet_alloc();
        if (!packet || !lastVideoPacket || !heldVideoPacket) throw std::bad_alloc();
        AVDictionary* options = nullptr;
        if (format->fastStart) av_dict_set(&options, "movflags", "+faststart", 0);
        const int r = avformat_write_header(container, &options);
        av_dict_free(&options);
        if (r < 0) return Fail("cannot write the header", r);
        return true;
    }

    // Sends frame (nullptr: the end) and writes every packet the encoder has ready.
    bool Encode(AVCodecContext* codec, AVStream* stream, const AVFrame* frame) {
        if (const int r = avcodec_send_frame(codec, frame); r < 0)
            return Fail("encoding failed", r);
        while (true) {
            const int r = avcodec_receive_packet(codec, packet);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
            if (r < 0) return Fail("encoding failed", r);
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (codec == video && !format->intraOnly) {
                if (heldVideoPacket->data && !WritePacket(heldVideoPacket)) return false;
                av_packet_move_ref(heldVideoPacket, packet);
                continue;
            }
            if (!WritePacket(packet)) return false;
        }
    }

    // Writes a packet of a picture coded alone, and keeps it to stand for its repeats.
    bool WritePicturePacket(AVPacket& coded) {
        lastPacketIndex = coded.pts;
        av_packet_unref(lastVideoPacket);
        av_packet_ref(lastVideoPacket, &coded);
        av_packet_move_ref(packet, &coded);
        av_packet_rescale_ts(packet, video->time_base, videoStream->time_base);
        packet->stream_index = videoStream->index;
        return WritePacket(packet);
    }

    bool WritePacket(AVPacket* written) {
        const std::lock_guard lock(muxing);
        if (const int r = av_interleaved_write_frame(container, written); r < 0)
            return Fail("writing failed", r);
        // What the muxer has handed to the system lies before its buffer.
        file->WrittenUpTo(container->pb->pos);
        return true;
    }

    // The muxer ends the track at the last packet's decoding time plus its duration, and
    // its presentation at its picture's time plus the duration. Decoding times run behind
    // by the pictures held for reordering, which in a file whose frames last differently
    // can be far more than a frame; the last packet, which nothing follows, may be decoded
    // as late as it is shown, and then both end at the last frame's end.
    bool WriteLastVideoPacket() {
        if (!heldVideoPacket->data) return true;
        const std::int64_t end =
            av_rescale_q(lastPictureIndex + 1, video->time_base, videoStream->time_base);
        heldVideoPacket->dts = heldVideoPacket->pts;
        heldVideoPacket->duration = end - heldVideoPacket->pts;
        return WritePacket(heldVideoPacket);
    }

    // The picture handed in (the codec's planes packed) as the one sent to the encoder,
    // without a copy: the bytes stay as they are until the next picture (RecordingWriter),
    // and the encoder copies them when sent, so it has let the one before go by then.
    bool TakePicture(std::span<const std::uint8_t> given) {
        if (given.size() != recording::PackedYuv420Bytes(settings.width, settings.height))
            return Fail("a picture of the wrong size");
        av_frame_unref(picture);
        if (!pictureLetGo) return Fail("the encoder kept a picture past its time");
        // Read only: the encoder takes the frame's planes as its input.
        auto* bytes = const_cast<std::uint8_t*>(given.data());
        picture->buf[0] = av_buffer_create(
            bytes, given.size(),
            [](void* letGo, std::uint8_t*) { *static_cast<bool*>(letGo) = true; }, &pictureLetGo,
            AV_BUFFER_FLAG_READONLY);
        if (!picture->buf[0]) throw std::bad_alloc();
        pictureLetGo = false;
        const recording::Yuv420Planes planes =
            recording::PackedYuv420({bytes, given.size()}, settings.width, settings.height);
        picture->format = video->pix_fmt;
        picture->width = settings.width;
        picture->height = settings.height;
        picture->data[0] = planes.luma;
        picture->data[1] = planes.blueDifference;
        picture->data[2] = planes.redDifference;
        picture->linesize[0] = planes.lumaStride;
        picture->linesize[1] = picture->linesize[2] = planes.chromaStride;
        return true;
    }

    // Sends the picture (converted) to the encoder as output frame index; between pictures
    // that refer to others, a key frame where the last one is a second old.
    bool SendPicture(std::int64_t index) {
        picture->pict_type = AV_PICTURE_TYPE_NONE;
        if (!format->intraOnly && (lastKeyIndex < 0 || index - lastKeyIndex >= keyFrameInterval)) {
            picture->pict_type = AV_PICTURE_TYPE_I;
            lastKeyIndex = index;
        }
        picture->pts = lastPictureIndex = index;
        return Encode(video, videoStream, picture);
    }

    bool RepeatPacket(std::int64_t index) {
        if (const int r = av_packet_ref(packet, lastVideoPacket); r < 0) throw std::bad_alloc();
        packet->pts = packet->dts = index;
        av_packet_rescale_ts(packet, video->time_base, videoStream->time_base);
        packet->stream_index = videoStream->index;
        return WritePacket(packet);
    }

    bool FlushPictures() {
        if (pictures.Flush([this](AVPacket& coded) { return WritePicturePacket(coded); }))
            return true;
        return error.empty() ? Fail(pictures.error()) : false;
    }

    bool Finish() {
        if (format->intraOnly && !FlushPictures()) return false;
        // The last picture shown up to the end: the file lasts to its last frame.
        if (format->intraOnly ? repeatedUntil > lastPacketIndex && !RepeatPacket(repeatedUntil)
                              : repeatedUntil > lastPictureIndex && !SendPicture(repeatedUntil))
            return false;
        if (!sound.Finish()) return Fail(sound.error());
        if (!format->intraOnly && (!Encode(video, videoStream, nullptr) || !WriteLastVideoPacket()))
            return false;
        if (const int r = av_write_trailer(container); r < 0)
            return Fail("cannot complete the file", r);
        if (const int r = avio_closep(&container->pb); r < 0)
            return Fail("cannot complete the file", r);
        const auto done = std::move(file);
        if (done->Commit()) return true;
        error = done->error();
        return false;
    }
};

class FfmpegWriter final : public MediaWriter {
  public:
    explicit FfmpegWriter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

    bool WriteVideo(std::span<const std::uint8_t> picture, std::int64_t index) override;
    bool RepeatVideo(std::int64_t index) override;
    bool WriteAudio(std::span<const std::int16_t> stereo) override;
    bool Finish() override { return impl_->Finish(); }
    const std::string& error() const override { return impl_->error; }

  private:
    std::unique_ptr<Impl> impl_;
};

MediaWriter* Open(const MediaSettings& settings, std::string& error) {
    auto impl = std::make_unique<Impl>();
    impl->settings = settings;
    impl->format = FormatFor(settings.kind);
    if (!impl->format) {
        error = "cannot record to '" + settings.path.string() + "': not a video format";
        return nullptr;
    }
    av_log_set_level(AV_LOG_QUIET);  // its reasons are in our one line
    if (!impl->Open()) {
        error = impl->error;
        return nullptr;
    }
    return new FfmpegWriter(std::move(impl));
}

bool FfmpegWriter::WriteVideo(std::span<const std::uint8_t> picture, std::int64_t index) {
    Impl& m = *impl_;
    if (m.format->intraOnly) {
        const std::size_t rowBytes =
            static_cast<std::size_t>(m.settings.width) * display::kBytesPerPixel;
        m.lastPictureIndex = index;
        if (m.pictures.Encode(picture, rowBytes, index,
                              [&m](AVPacket& coded) { return m.WritePicturePacket(coded); }))
            return true;
        return m.error.empty() ? m.Fail(m.pictures.error()) : false;
    }
    return m.TakePicture(picture) && m.SendPicture(index);
}

// A picture that repeats costs nothing: the one before lasts longer. Coded alone, its
// packet stands for it at the end, once the encoders are done with it; coded by reference,
// it is sent again only among the file's first frames (kFramesAllCoded) and where a key
// frame is due, so that a player can start at any second.
bool FfmpegWriter::RepeatVideo(std::int64_t index) {
    Impl& m = *impl_;
    if (!m.format->intraOnly &&
        (index < kFramesAllCoded || index - m.lastKeyIndex >= m.keyFrameInterval))
        return m.SendPicture(index);
    m.repeatedUntil = index;
    return true;
}

bool FfmpegWriter::WriteAudio(std::span<const std::int16_t> stereo) {
    Impl& m = *impl_;
    if (!m.sound.Write(stereo)) return m.Fail(m.sound.error());
    return true;
}

}  // namespace

}  // namespace media

// The module's entry, looked up by name (kOpenMediaWriterSymbol) by the program.
extern "C" [[gnu::visibility("default")]] media::MediaWriter* tovel_open_media_writer(
    const media::MediaSettings& settings, std::string& error) {
    return media::Open(settings, error);
}
