// The writer's tasks queued in order and run on its thread; the first failure is kept.
#include "outputs/writer_thread.h"

#include <new>
#include <utility>

#include "outputs/start_thread.h"

namespace outputs {
namespace {

// The bytes of the pictures handed in and not yet taken by the writer (at the frames' own
// size, at most 640 x 400): enough that the machine, and so the chip's sound, goes on while
// the encoders work through a stretch of changing pictures (a fade, a wipe), few enough to
// bound the memory.
constexpr std::size_t kMostQueuedPictureBytes = std::size_t{32} << 20;

}  // namespace

WriterThread::WriterThread(std::unique_ptr<RecordingWriter> writer, Prepare prepare)
    : writer_(std::move(writer)),
      prepare_(std::move(prepare)),
      thread_(StartThread([this] { Run(); })) {}

WriterThread::~WriterThread() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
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
    changed_.wait(lock, [&] { return failed_ || (tasks_.empty() && !busy_); });
    if (outOfMemory_) throw std::bad_alloc();
    return !failed_;
}

bool WriterThread::Carry(Task& task) {
    switch (task.kind) {
        case Task::Kind::kPicture:
            if (!prepare_) return writer_->WriteVideo(task.picture, task.index);
            prepare_(task.picture, prepared_);
            return writer_->WriteVideo(prepared_, task.index);
        case Task::Kind::kRepeat:
            return writer_->RepeatVideo(task.index);
        case Task::Kind::kSound:
            return writer_->WriteAudio(task.sound);
    }
    return false;
}

void WriterThread::Run() {
    std::unique_lock lock(mutex_);
    while (true) {
        changed_.wait(lock, [&] { return stopping_ || (!failed_ && !tasks_.empty()); });
        if (stopping_) return;
        Task task = std::move(tasks_.front());
        tasks_.pop_front();
        busy_ = true;
        lock.unlock();
        bool ok = false;
        bool outOfMemory = false;
        try {
            ok = Carry(task);
        } catch (const std::bad_alloc&) {
            outOfMemory = true;  // thrown again on the recorder's thread
        }
        lock.lock();
        outOfMemory_ = outOfMemory_ || outOfMemory;
        busy_ = false;
        if (task.kind == Task::Kind::kPicture) {
            queuedPictureBytes_ -= task.picture.size();
            spare_.push_back(std::move(task.picture));
        }
        if (!ok) {
            failed_ = true;
            error_ = writer_->error();
            tasks_.clear();
        }
        changed_.notify_all();
    }
}

}  // namespace outputs
