// The writer's tasks queued in order, prepared on one thread and carried out on another; the
// first failure is kept.
#include "recording/writer_thread.h"

#include <algorithm>
#include <new>
#include <string>
#include <utility>

#include "recording/start_thread.h"

namespace recording {
namespace {

// The bytes of the pictures handed in and not yet taken by the writer (at the frames' own
// size, at most 720 x 400): enough that the machine, and so the chip's sound, goes on while
// the encoders work through a stretch of changing pictures (a fade, a wipe), few enough to
// bound the memory.
constexpr std::size_t kMostQueuedPictureBytes = std::size_t{32} << 20;
// Prepared pictures at the recording's size (an .mp4's 1600 x 1200 is 2.9 MB, an .mkv's
// 2560 x 1600 16 MB): those being prepared and two more, one in the writer's hand while
// the next waits, are enough to keep the writer busy.
constexpr int kMostReadyPictures = 2;

}  // namespace

WriterThread::WriterThread(std::unique_ptr<RecordingWriter> writer, Prepare prepare, int preparers)
    : writer_(std::move(writer)), prepare_(std::move(prepare)) {
    const int threads = prepare_ ? std::max(preparers, 1) : 0;
    mostPreparedPictures_ = threads + kMostReadyPictures;
    try {
        for (int i = 0; i < threads; ++i)
            preparingThreads_.push_back(StartThread(
                threads == 1 ? std::string("tovel-scale") : "tovel-scale-" + std::to_string(i + 1),
                [this] { RunPreparing(); }));
        writingThread_ = StartThread("tovel-video", [this] { RunWriting(); });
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
    for (std::thread& thread : preparingThreads_)
        if (thread.joinable()) thread.join();
    if (writingThread_.joinable()) writingThread_.join();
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
        if (picture && prepare_) task.state = Task::State::kWaiting;
        tasks_.push_back(std::move(task));
    }
    changed_.notify_all();
    return true;
}

bool WriterThread::Drain() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock,
                  [&] { return failed_ || (tasks_.empty() && preparing_ == 0 && !writing_); });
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
    firstTask_ += static_cast<std::int64_t>(tasks_.size());
    tasks_.clear();
    queuedPictureBytes_ = 0;
    preparedPictures_ = 0;
}

std::optional<std::int64_t> WriterThread::NextToPrepare() const {
    if (failed_ || preparedPictures_ >= mostPreparedPictures_) return std::nullopt;
    for (std::size_t i = 0; i < tasks_.size(); ++i)
        if (tasks_[i].state == Task::State::kWaiting)
            return firstTask_ + static_cast<std::int64_t>(i);
    return std::nullopt;
}

WriterThread::Task& WriterThread::TaskNumber(std::int64_t number) {
    return tasks_[static_cast<std::size_t>(number - firstTask_)];
}

// Takes the first picture waiting, once there is room among the prepared ones, and
// prepares it into a buffer of its own, its own buffer handed back for the next picture.
// Sound and repeats are ready as handed in, and keep their place among the pictures.
void WriterThread::RunPreparing() {
    std::unique_lock lock(mutex_);
    while (true) {
        std::optional<std::int64_t> number;
        changed_.wait(lock, [&] { return stopping_ || (number = NextToPrepare()).has_value(); });
        if (stopping_) return;
        std::vector<std::uint8_t> given = std::move(TaskNumber(*number).picture);
        TaskNumber(*number).state = Task::State::kPreparing;
        std::vector<std::uint8_t> prepared;
        if (!sparePrepared_.empty()) {
            prepared = std::move(sparePrepared_.back());
            sparePrepared_.pop_back();
        }
        ++preparing_;
        ++preparedPictures_;
        lock.unlock();
        bool outOfMemory = false;
        try {
            prepare_(given, prepared);
        } catch (const std::bad_alloc&) {
            outOfMemory = true;  // thrown again on the recorder's thread
        }
        lock.lock();
        --preparing_;
        // After a failure the task is gone, and so is what it counted.
        if (!failed_) queuedPictureBytes_ -= given.size();
        spare_.push_back(std::move(given));
        if (outOfMemory) {
            Failed(true);
        } else if (!failed_) {
            Task& task = TaskNumber(*number);
            task.picture = std::move(prepared);
            task.state = Task::State::kReady;
        }
        changed_.notify_all();
    }
}

void WriterThread::RunWriting() {
    std::unique_lock lock(mutex_);
    while (true) {
        changed_.wait(lock, [&] {
            return stopping_ ||
                   (!failed_ && !tasks_.empty() && tasks_.front().state == Task::State::kReady);
        });
        if (stopping_) return;
        Task task = std::move(tasks_.front());
        tasks_.pop_front();
        ++firstTask_;
        // Taken without preparing, a picture's bytes leave the queue here.
        if (task.kind == Task::Kind::kPicture && !prepare_)
            queuedPictureBytes_ -= task.picture.size();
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
            if (!failed_ && prepare_) --preparedPictures_;
            handed_.swap(task.picture);  // the one handed before is free now
            (prepare_ ? sparePrepared_ : spare_).push_back(std::move(task.picture));
        }
        if (!ok && !failed_) Failed(outOfMemory);
        changed_.notify_all();
    }
}

}  // namespace recording
