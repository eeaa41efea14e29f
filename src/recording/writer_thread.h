// A recording's writer on a thread of its own: the recorder hands it pictures and sound and
// goes on running the machine while the encoders work. The pictures are prepared (scaled,
// converted) on a second thread, a picture or two ahead of the writer, so that the writer
// feeds the encoders without pause. The writer's calls are made in the order given, so the file is
// byte for byte the one the writer makes alone; a failure is reported by the next call (or by
// Finish) and ends the recording as before; memory that runs out on the thread is std::bad_alloc
// from the next call, as it would be without it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "recording/recording_writer.h"

namespace recording {

class WriterThread final : public RecordingWriter {
  public:
    // Turns a picture handed in into the one the writer takes (scales it), on the preparing
    // thread.
    using Prepare =
        std::function<void(std::span<const std::uint8_t> given, std::vector<std::uint8_t>& out)>;

    // Without prepare, the writer takes the pictures as they are handed in.
    explicit WriterThread(std::unique_ptr<RecordingWriter> writer, Prepare prepare = {});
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
    };

    // Queues task, first waiting while the most picture bytes are queued; false once the
    // writer has failed.
    bool Post(Task task);
    // Waits until every task is done; false once the writer has failed.
    bool Drain();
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
    std::deque<Task> tasks_;                                // as handed in
    std::deque<Task> ready_;                                // prepared, for the writer
    std::vector<std::vector<std::uint8_t>> spare_;          // picture buffers to use again
    std::vector<std::vector<std::uint8_t>> sparePrepared_;  // prepared ones
    std::size_t queuedPictureBytes_ = 0;                    // of tasks_
    int readyPictures_ = 0;                                 // in ready_
    bool preparing_ = false;                                // the preparing thread has a task
    bool writing_ = false;                                  // the writing thread carries a task out
    bool failed_ = false;
    bool outOfMemory_ = false;  // a thread ran out: std::bad_alloc for the recorder's thread
    bool stopping_ = false;
    std::string error_;
    // Started once everything else is in place.
    std::thread preparingThread_;
    std::thread writingThread_;
};

}  // namespace recording
