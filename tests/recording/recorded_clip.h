// A clip recorded by the tovel executable, and its video packets read back one by one with
// FFmpeg's demuxer, for the tests that check a file's own stream.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

extern "C" {
#include <libavformat/avformat.h>
}

#include "harness/command.h"
#include "harness/test_machine.h"

namespace tovel::test {

// Records the stretch from..to of a headless run to path; empty, or why it failed.
inline std::string RecordClip(const std::filesystem::path& path, const std::string& options,
                              double from, double to) {
    const CommandResult run =
        RunCommand(std::string(TOVEL_BINARY) + " --headless --data " + DataDirectory() +
                   " --record " + path.string() + " --from " + std::to_string(from) + " --to " +
                   std::to_string(to) + " " + options);
    return run.code == 0 ? "" : "exit " + std::to_string(run.code) + ": " + run.output;
}

// Calls take with the video stream and each of its packets in the file's order; false
// when the file does not open.
inline bool ForEachVideoPacket(const std::filesystem::path& path,
                               const std::function<void(const AVStream&, const AVPacket&)>& take) {
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return false;
    avformat_find_stream_info(format, nullptr);
    const int video = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == video) take(*format->streams[video], *packet);
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&format);
    return true;
}

}  // namespace tovel::test
