// The .gif's frames coded on threads of their own ("tovel-gif-1" ...), several at once, each
// frame whole on one thread (its colours counted and indexed, its LZW), and their bytes
// handed back in the order the frames came: the file is byte for byte the one coded on one
// thread. At most a few frames wait or are coded at a time, so the pictures they hold stay
// within a bound; a thread's failure (memory run out) is thrown again by the next call.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "recording/gif_blocks.h"

namespace recording {

class GifFrameThreads final : public GifFrameCoder {
  public:
    // threads: how many code frames; framesAhead: how many frames may be handed over and
    // not yet appended (at least one).
    GifFrameThreads(int width, int height, int threads, int framesAhead);
    ~GifFrameThreads() override;  // drops the frames not yet appended
    GifFrameThreads(const GifFrameThreads&) = delete;
    GifFrameThreads& operator=(const GifFrameThreads&) = delete;

    // Waits only while framesAhead frames are not yet appended.
    void Code(GifFrame frame, std::vector<std::uint8_t>& bytes) override;
    void Finish(std::vector<std::uint8_t>& bytes) override;

  private:
    struct Job {
        GifFrame frame;
        std::vector<std::uint8_t> bytes{};
        bool done = false;
    };

    void RunCoding();
    // Appends the frames done at the front, and while more than most are left, waits for
    // the first (lock held); throws a thread's failure.
    void AppendDone(std::unique_lock<std::mutex>& lock, std::size_t most,
                    std::vector<std::uint8_t>& bytes);
    void Stop();

    int width_, height_;
    std::size_t framesAhead_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> jobs_;          // in the order handed over
    std::size_t firstWaiting_ = 0;  // the first job no thread has taken
    std::exception_ptr failure_;    // a coding thread's
    bool stopping_ = false;
    std::vector<std::thread> threads_;  // started once everything else is in place
};

}  // namespace recording
