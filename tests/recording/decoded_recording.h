// A recording read back with FFmpeg's own demuxers and decoders, for the tests to compare
// with what the machine showed and played.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
}

namespace tovel::test {

struct DecodedRecording {
    bool ok = false;
    std::string videoCodec, audioCodec;
    int width = 0, height = 0;
    AVPixelFormat pixelFormat = AV_PIX_FMT_NONE;
    AVRational frameRate{0, 1};  // the nominal rate, of which each frame's time is a multiple
    AVRational sampleAspect{0, 1};
    std::vector<double> frameSeconds;  // each decoded frame's time stamp
    // The first plane of the frames asked for (by decoded frame number), rows unpadded.
    std::map<std::int64_t, std::vector<std::uint8_t>> planes;
    int sampleRate = 0;
    double audioStartSeconds = 0;
    std::vector<std::int16_t> stereo;  // every decoded sample, interleaved left, right
};

namespace decoding {

inline std::int16_t ToInt16(float v) {
    return static_cast<std::int16_t>(std::max(-32768.0f, std::min(32767.0f, v * 32768.0f)));
}

inline void KeepSamples(const AVFrame& frame, DecodedRecording& out) {
    for (int i = 0; i < frame.nb_samples; ++i)
        for (int channel = 0; channel < 2; ++channel) {
            switch (frame.format) {
                case AV_SAMPLE_FMT_S16:
                    out.stereo.push_back(
                        reinterpret_cast<const std::int16_t*>(frame.data[0])[2 * i + channel]);
                    break;
                case AV_SAMPLE_FMT_FLTP:
                    out.stereo.push_back(
                        ToInt16(reinterpret_cast<const float*>(frame.data[channel])[i]));
                    break;
                default:
                    return;
            }
        }
}

inline void KeepPlane(const AVFrame& frame, std::vector<std::uint8_t>& plane) {
    const int bytes =
        av_image_get_linesize(static_cast<AVPixelFormat>(frame.format), frame.width, 0);
    plane.resize(static_cast<std::size_t>(bytes) * frame.height);
    for (int y = 0; y < frame.height; ++y)
        std::copy_n(frame.data[0] + y * frame.linesize[0], bytes, plane.data() + y * bytes);
}

}  // namespace decoding

// keep: the decoded frame numbers whose pictures are wanted; keepAll for every frame.
inline DecodedRecording DecodeRecording(const std::filesystem::path& path,
                                        const std::vector<std::int64_t>& keep = {},
                                        bool keepAll = false) {
    DecodedRecording out;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return out;
    avformat_find_stream_info(format, nullptr);
    const int videoIndex = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const int audioIndex = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (videoIndex < 0) {
        avformat_close_input(&format);
        return out;
    }
    // A GIF has no sound: then only the pictures are decoded.
    const int streams = audioIndex < 0 ? 1 : 2;
    AVCodecContext* decoders[2] = {};
    const int indices[2] = {videoIndex, audioIndex};
    for (int i = 0; i < streams; ++i) {
        const AVCodecParameters* parameters = format->streams[indices[i]]->codecpar;
        const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
        decoders[i] = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(decoders[i], parameters);
        decoders[i]->thread_count = 0;  // as many as the machine has
        avcodec_open2(decoders[i], codec, nullptr);
    }
    AVStream* video = format->streams[videoIndex];
    AVStream* audio = audioIndex < 0 ? nullptr : format->streams[audioIndex];
    out.videoCodec = avcodec_get_name(video->codecpar->codec_id);
    if (audio) out.audioCodec = avcodec_get_name(audio->codecpar->codec_id);
    out.width = video->codecpar->width;
    out.height = video->codecpar->height;
    // Not the average: a file that leaves out the pictures that repeat has fewer frames
    // than its rate would give.
    out.frameRate = video->r_frame_rate;
    out.sampleAspect = av_guess_sample_aspect_ratio(format, video, nullptr);
    if (audio) out.sampleRate = audio->codecpar->sample_rate;

    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    bool firstAudio = true;
    // A video file may hold a picture that repeats as one frame that lasts longer: it
    // comes back as the frames of the nominal rate it stands for, as a player shows them.
    // A GIF's frames are kept as they are.
    const bool holdsRepeats = video->codecpar->codec_id != AV_CODEC_ID_GIF;
    const double framePeriod = out.frameRate.num > 0 ? 1 / av_q2d(out.frameRate) : 0;
    std::vector<std::uint8_t> lastPlane;
    auto wanted = [&](std::int64_t number) {
        return keepAll || std::find(keep.begin(), keep.end(), number) != keep.end();
    };
    auto drain = [&](int which) {
        while (avcodec_receive_frame(decoders[which], frame) >= 0) {
            if (which == 0) {
                const double at = frame->best_effort_timestamp * av_q2d(video->time_base);
                while (holdsRepeats && framePeriod > 0 && !out.frameSeconds.empty() &&
                       at - out.frameSeconds.back() > 1.5 * framePeriod) {
                    const auto held = static_cast<std::int64_t>(out.frameSeconds.size());
                    out.frameSeconds.push_back(out.frameSeconds.front() +
                                               static_cast<double>(held) * framePeriod);
                    if (wanted(held)) out.planes[held] = lastPlane;
                }
                const auto number = static_cast<std::int64_t>(out.frameSeconds.size());
                out.pixelFormat = static_cast<AVPixelFormat>(frame->format);
                out.frameSeconds.push_back(at);
                if (holdsRepeats) decoding::KeepPlane(*frame, lastPlane);
                if (wanted(number)) decoding::KeepPlane(*frame, out.planes[number]);
            } else {
                if (firstAudio)
                    out.audioStartSeconds = frame->best_effort_timestamp * av_q2d(audio->time_base);
                firstAudio = false;
                decoding::KeepSamples(*frame, out);
            }
            av_frame_unref(frame);
        }
    };
    while (av_read_frame(format, packet) >= 0) {
        const int which = packet->stream_index == videoIndex            ? 0
                          : audio && packet->stream_index == audioIndex ? 1
                                                                        : -1;
        if (which >= 0 && avcodec_send_packet(decoders[which], packet) >= 0) drain(which);
        av_packet_unref(packet);
    }
    for (int which = 0; which < streams; ++which) {
        avcodec_send_packet(decoders[which], nullptr);
        drain(which);
    }
    out.ok = true;
    av_frame_free(&frame);
    av_packet_free(&packet);
    for (AVCodecContext*& decoder : decoders) avcodec_free_context(&decoder);
    avformat_close_input(&format);
    return out;
}

}  // namespace tovel::test
