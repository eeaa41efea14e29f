// A recording's writer on a thread of its own: the recorder hands it pictures and sound and
// goes on running the machine while the encoders work. The pictures are prepared (scaled,
// converted) on threads of their own, each a picture at a time, a few ahead of the writer,
// so that the writer feeds the encoders without pause even where one picture takes a
// preparing thread longer than the encoders take for it (a large, sharply scaled .mp4). The
// writer's calls are made in the order given, so the file is byte for byte the one the writer makes
// alone; a failure is reported by the next call (or by Finish) and ends the recording as before;
// memory that runs out on the thread is std::bad_alloc from the next call, as it would be without
// it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "recording/recording_writer.h"

namespace recording {

class WriterThread final : public RecordingWriter {
  public:
    // Turns a picture handed in into the one the writer takes (scales it), on a preparing
    // thread: called on several at once, each with pictures of its own.
    using Prepare =
        std::function<void(std::span<const std::uint8_t> given, std::vector<std::uint8_t>& out)>;

    // Without prepare, the writer takes the pictures as they are handed in; with it, the
    // pictures are prepared on `preparers` threads.
    explicit WriterThread(std::unique_ptr<RecordingWriter> writer, Prepare prepare = {},
                          int preparers = 1);
    ~WriterThread() override;  // drops what waits; an unfinished writer removes its file

    bool WriteVideo(std::span<const std::uint8_t> picture, std::int64_t index) override;
    bool RepeatVideo(std::int64_t index) override;
    bool WriteAudio(std::span<const std::int16_t> stereo) override;
    // Waits for everything handed in, then completes the file.
    bool Finish() override;
    const std::string& error() const override { return error_; }

  private:
    struct Task {
        enum class Kind { kPicture, kRepeat, kSound } kind;
        std::int64_t index = 0;
        std::vector<std::uint8_t> picture{};
        std::vector<std::int16_t> sound{};
        enum class State { kWaiting, kPreparing, kReady } state = State::kReady;
    };

    // Queues task, first waiting while the most picture bytes are queued; false once the
    // writer has failed.
    bool Post(Task task);
    // Waits until every task is done; false once the writer has failed.
    bool Drain();
    // The number of the first task waiting to be prepared, if a picture may be prepared now;
    // the task of a number (mutex_ held).
    std::optional<std::int64_t> NextToPrepare() const;
    Task& TaskNumber(std::int64_t number);
    void RunPreparing();
    void RunWriting();
    bool Carry(Task& task);
    // Ends the recording after a failure or memory running out (mutex_ held).
    void Failed(bool outOfMemory);
    void Stop();  // ends and joins the threads started

    // The last picture the writer was handed, kept until the next one (WriteVideo's
    // promise); it outlives the writer.
    std::vector<std::uint8_t> handed_;
    std::unique_ptr<RecordingWriter> writer_;
    Prepare prepare_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // As handed in; the writer takes the first once it is ready.
    std::deque<Task> tasks_;
    std::int64_t firstTask_ = 0;                            // the number of tasks_.front()
    std::vector<std::vector<std::uint8_t>> spare_;          // picture buffers to use again
    std::vector<std::vector<std::uint8_t>> sparePrepared_;  // prepared ones
    std::size_t queuedPictureBytes_ = 0;                    // of pictures not yet prepared
    int preparedPictures_ = 0;  // being prepared, or prepared and not yet written
    int mostPreparedPictures_ = 0;
    int preparing_ = 0;     // preparing threads with a picture
    bool writing_ = false;  // the writing thread carries a task out
    bool failed_ = false;
    bool outOfMemory_ = false;  // a thread ran out: std::bad_alloc for the recorder's thread
    bool stopping_ = false;
    std::string error_;
    // Started once everything else is in place.
    std::vector<std::thread> preparingThreads_;
    std::thread writingThread_;
};

}  // namespace recording
