// The frames' jobs in a queue in their order: each thread takes the first waiting one and
// codes it outside the lock; the caller appends the jobs at the front as they are done.
#include "recording/gif_frame_threads.h"

#include <algorithm>
#include <string>
#include <utility>

#include "recording/start_thread.h"

namespace recording {

GifFrameThreads::GifFrameThreads(int width, int height, int threads, int framesAhead)
    : width_(width),
      height_(height),
      framesAhead_(static_cast<std::size_t>(std::max(framesAhead, 1))) {
    try {
        for (int i = 1; i <= std::max(threads, 1); ++i)
            threads_.push_back(
                StartThread("tovel-gif-" + std::to_string(i), [this] { RunCoding(); }));
    } catch (...) {
        Stop();
        throw;
    }
}

GifFrameThreads::~GifFrameThreads() {
    Stop();
}

void GifFrameThreads::Stop() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
}

void GifFrameThreads::RunCoding() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || firstWaiting_ < jobs_.size(); });
        if (stopping_) return;
        // The deque only grows at the back while its job is out, so the reference holds.
        Job& job = jobs_[firstWaiting_++];
        GifFrame frame = std::move(job.frame);
        lock.unlock();
        std::vector<std::uint8_t> coded;
        std::exception_ptr failure;
        try {
            AppendGifFrame(width_, height_, frame, coded);
        } catch (...) {
            failure = std::current_exception();
        }
        frame = {};  // its pictures freed outside the lock
        lock.lock();
        if (failure && !failure_) failure_ = failure;
        job.bytes = std::move(coded);
        job.done = true;
        changed_.notify_all();
    }
}

void GifFrameThreads::AppendDone(std::unique_lock<std::mutex>& lock, std::size_t most,
                                 std::vector<std::uint8_t>& bytes) {
    for (;;) {
        if (failure_) std::rethrow_exception(failure_);
        if (!jobs_.empty() && jobs_.front().done) {
            bytes.insert(bytes.end(), jobs_.front().bytes.begin(), jobs_.front().bytes.end());
            jobs_.pop_front();
            --firstWaiting_;
            continue;
        }
        if (jobs_.size() <= most) return;
        changed_.wait(lock, [this] { return failure_ || jobs_.front().done; });
    }
}

void GifFrameThreads::Code(GifFrame frame, std::vector<std::uint8_t>& bytes) {
    std::unique_lock lock(mutex_);
    jobs_.push_back({std::move(frame)});
    changed_.notify_all();
    AppendDone(lock, framesAhead_, bytes);
}

void GifFrameThreads::Finish(std::vector<std::uint8_t>& bytes) {
    std::unique_lock lock(mutex_);
    AppendDone(lock, 0, bytes);
}

}  // namespace recording
