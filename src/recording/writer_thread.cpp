// The writer's tasks queued in order, prepared on one thread and carried out on another; the
// first failure is kept.
#include "recording/writer_thread.h"

#include <new>
#include <utility>

#include "recording/start_thread.h"

namespace recording {
namespace {

// The bytes of the pictures handed in and not yet taken by the writer (at the frames' own
// size, at most 720 x 400): enough that the machine, and so the chip's sound, goes on while
// the encoders work through a stretch of changing pictures (a fade, a wipe), few enough to
// bound the memory.
constexpr std::size_t kMostQueuedPictureBytes = std::size_t{32} << 20;
// Prepared pictures waiting for the writer: one in hand while the next is made is enough to
// keep the writer busy; each is at the recording's size (an .mp4's 1600 x 1200 is 2.9 MB).
constexpr int kMostReadyPictures = 2;

}  // namespace

WriterThread::WriterThread(std::unique_ptr<RecordingWriter> writer, Prepare prepare)
    : writer_(std::move(writer)), prepare_(std::move(prepare)) {
    preparingThread_ = StartThread([this] { RunPreparing(); });
    try {
        writingThread_ = StartThread([this] { RunWriting(); });
    } catch (...) {
        Stop();
        throw;
    }
}

WriterThread::~WriterThread() {
    Stop();
}

void WriterThread::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread* thread : {&preparingThread_, &writingThread_})
        if (thread->joinable()) thread->join();
}

bool WriterThread::WriteVideo(std::span<const std::uint8_t> picture, std::int64_t index) {
    Task task{.kind = Task::Kind::kPicture, .index = index};
    {
        std::lock_guard lock(mutex_);
        if (!spare_.empty()) {
            task.picture = std::move(spare_.back());
            spare_.pop_back();
        }
    }
    task.picture.assign(picture.begin(), picture.end());
    return Post(std::move(task));
}

bool WriterThread::RepeatVideo(std::int64_t index) {
    return Post({.kind = Task::Kind::kRepeat, .index = index});
}

bool WriterThread::WriteAudio(std::span<const std::int16_t> stereo) {
    if (stereo.empty()) return true;
    return Post({.kind = Task::Kind::kSound, .sound = {stereo.begin(), stereo.end()}});
}

bool WriterThread::Finish() {
    if (!Drain()) return false;
    if (writer_->Finish()) return true;
    error_ = writer_->error();
    return false;
}

bool WriterThread::Post(Task task) {
    const bool picture = task.kind == Task::Kind::kPicture;
    {
        std::unique_lock lock(mutex_);
        if (picture)
            changed_.wait(lock, [&] {
                return failed_ ||
                       queuedPictureBytes_ + task.picture.size() <= kMostQueuedPictureBytes ||
                       queuedPictureBytes_ == 0;
            });
        if (outOfMemory_) throw std::bad_alloc();
        if (failed_) return false;
        if (picture) queuedPictureBytes_ += task.picture.size();
        tasks_.push_back(std::move(task));
    }
    changed_.notify_all();
    return true;
}

bool WriterThread::Drain() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] {
        return failed_ || (tasks_.empty() && ready_.empty() && !preparing_ && !writing_);
    });
    if (outOfMemory_) throw std::bad_alloc();
    return !failed_;
}

bool WriterThread::Carry(Task& task) {
    switch (task.kind) {
        case Task::Kind::kPicture:
            return writer_->WriteVideo(task.picture, task.index);
        case Task::Kind::kRepeat:
            return writer_->RepeatVideo(task.index);
        case Task::Kind::kSound:
            return writer_->WriteAudio(task.sound);
    }
    return false;
}

void WriterThread::Failed(bool outOfMemory) {
    outOfMemory_ = outOfMemory_ || outOfMemory;
    failed_ = true;
    if (!outOfMemory) error_ = writer_->error();
    tasks_.clear();
    ready_.clear();
    queuedPictureBytes_ = 0;
    readyPictures_ = 0;
}

// Takes the tasks in order; a picture, once there is room among the ready ones, is
// prepared into a buffer of its own and its buffer handed back for the next picture.
void WriterThread::RunPreparing() {
    std::unique_lock lock(mutex_);
    while (true) {
        changed_.wait(lock, [&] {
            return stopping_ || (!failed_ && !tasks_.empty() &&
                                 (tasks_.front().kind != Task::Kind::kPicture ||
                                  readyPictures_ < kMostReadyPictures));
        });
        if (stopping_) return;
        Task task = std::move(tasks_.front());
        tasks_.pop_front();
        // Sound and repeats keep their place among the pictures.
        const bool picture = task.kind == Task::Kind::kPicture;
        if (!picture || !prepare_) {
            if (picture) {
                queuedPictureBytes_ -= task.picture.size();
                ++readyPictures_;
            }
            ready_.push_back(std::move(task));
            changed_.notify_all();
            continue;
        }
        std::vector<std::uint8_t> prepared;
        if (!sparePrepared_.empty()) {
            prepared = std::move(sparePrepared_.back());
            sparePrepared_.pop_back();
        }
        preparing_ = true;
        lock.unlock();
        bool outOfMemory = false;
        try {
            prepare_(task.picture, prepared);
        } catch (const std::bad_alloc&) {
            outOfMemory = true;  // thrown again on the recorder's thread
        }
        lock.lock();
        preparing_ = false;
        if (!failed_) queuedPictureBytes_ -= task.picture.size();
        spare_.push_back(std::move(task.picture));
        if (outOfMemory) {
            Failed(true);
        } else if (!failed_) {
            task.picture = std::move(prepared);
            ++readyPictures_;
            ready_.push_back(std::move(task));
        }
        changed_.notify_all();
    }
}

void WriterThread::RunWriting() {
    std::unique_lock lock(mutex_);
    while (true) {
        changed_.wait(lock, [&] { return stopping_ || (!failed_ && !ready_.empty()); });
        if (stopping_) return;
        Task task = std::move(ready_.front());
        ready_.pop_front();
        writing_ = true;
        lock.unlock();
        bool ok = false;
        bool outOfMemory = false;
        try {
            ok = Carry(task);
        } catch (const std::bad_alloc&) {
            outOfMemory = true;  // thrown again on the recorder's thread
        }
        lock.lock();
        writing_ = false;
        if (task.kind == Task::Kind::kPicture) {
            if (!failed_) --readyPictures_;
            handed_.swap(task.picture);  // the one handed before is free now
            (prepare_ ? sparePrepared_ : spare_).push_back(std::move(task.picture));
        }
        if (!ok && !failed_) Failed(outOfMemory);
        changed_.notify_all();
    }
}

}  // namespace recording
