// The recording's writer on its own thread: every call reaches the writer in the order
// given with what was handed in, and a failure of the writer ends the recording.
#include "recording/writer_thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace recording {
namespace {

// Writes nothing: logs each call, and fails the call numbered failAt (from 0; -1: none),
// or runs out of memory there.
class LoggingWriter final : public RecordingWriter {
  public:
    LoggingWriter(std::vector<std::string>& log, int failAt, bool outOfMemory = false)
        : log_(log), failAt_(failAt), outOfMemory_(outOfMemory) {}

    bool WriteVideo(std::span<const std::uint8_t> picture, std::int64_t index) override {
        return Log("picture " + std::to_string(picture.front()) + " at " + std::to_string(index));
    }
    bool RepeatVideo(std::int64_t index) override {
        return Log("repeat at " + std::to_string(index));
    }
    bool WriteAudio(std::span<const std::int16_t> stereo) override {
        return Log("sound " + std::to_string(stereo.size()));
    }
    bool Finish() override { return Log("finish"); }
    const std::string& error() const override { return error_; }

  private:
    bool Log(const std::string& call) {
        if (static_cast<int>(log_.size()) == failAt_) {
            if (outOfMemory_) throw std::bad_alloc();
            error_ = "failed at " + call;
            return false;
        }
        log_.push_back(call);
        return true;
    }
    std::vector<std::string>& log_;
    int failAt_;
    bool outOfMemory_;
    std::string error_;
};

TEST(WriterThread, EveryCallReachesTheWriterInOrderWithItsData) {
    std::vector<std::string> log;
    WriterThread writer(std::make_unique<LoggingWriter>(log, -1));
    std::vector<std::uint8_t> picture(16);
    for (std::uint8_t frame = 0; frame < 20; ++frame) {
        picture.assign(picture.size(), frame);  // the caller's buffer changes at once
        ASSERT_TRUE(writer.WriteVideo(picture, 2 * frame));
        ASSERT_TRUE(writer.RepeatVideo(2 * frame + 1));
        ASSERT_TRUE(writer.WriteAudio(std::vector<std::int16_t>(frame + 2u)));
    }
    ASSERT_TRUE(writer.Finish());
    std::vector<std::string> expected;
    for (int frame = 0; frame < 20; ++frame) {
        expected.push_back("picture " + std::to_string(frame) + " at " + std::to_string(2 * frame));
        expected.push_back("repeat at " + std::to_string(2 * frame + 1));
        expected.push_back("sound " + std::to_string(frame + 2));
    }
    expected.push_back("finish");
    EXPECT_EQ(log, expected);
}

// The pictures are prepared on threads of their own, a few ahead of the writer: each
// reaches the writer as prepared from its own picture, in its place among the others,
// however many threads prepare them and whichever of them finishes first (a picture of
// the first few takes longer than the ones after it).
TEST(WriterThread, PreparedPicturesKeepTheirPlaceAndTheirBytes) {
    struct Case {
        const char* fault;
        int preparers;
    };
    const std::vector<Case> cases = {
        {"a picture prepared loses its place among the sound", 1},
        {"a picture prepared sooner overtakes one before it", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        std::vector<std::string> log;
        const auto prepare = [](std::span<const std::uint8_t> given,
                                std::vector<std::uint8_t>& out) {
            // Busier for the first pictures, each of a quarter: the threads finish out of
            // order.
            std::uint64_t work = given.front() % 4 == 0 ? 200'000 : 1;
            volatile std::uint64_t spin = 0;
            while (work-- > 0) spin = spin + 1;
            out.assign(given.size() / 2, static_cast<std::uint8_t>(given.front() + 100));
        };
        WriterThread writer(std::make_unique<LoggingWriter>(log, -1), prepare, c.preparers);
        std::vector<std::uint8_t> picture(16);
        std::vector<std::string> expected;
        for (std::uint8_t frame = 0; frame < 50; ++frame) {
            picture.assign(picture.size(), frame);
            ASSERT_TRUE(writer.WriteVideo(picture, frame));
            expected.push_back("picture " + std::to_string(frame + 100) + " at " +
                               std::to_string(frame));
            if (frame % 3 == 0) {
                ASSERT_TRUE(writer.WriteAudio(std::vector<std::int16_t>(frame + 1u)));
                expected.push_back("sound " + std::to_string(frame + 1));
            }
        }
        ASSERT_TRUE(writer.Finish());
        expected.push_back("finish");
        EXPECT_EQ(log, expected);
    }
}

// Checks at every call that the bytes of the last picture it was handed are still as they
// were (a writer may use them until the next picture without a copy).
class KeepingWriter final : public RecordingWriter {
  public:
    explicit KeepingWriter(int& changed) : changed_(changed) {}
    bool WriteVideo(std::span<const std::uint8_t> picture, std::int64_t) override {
        Check();
        last_ = picture;
        copy_.assign(picture.begin(), picture.end());
        return true;
    }
    bool RepeatVideo(std::int64_t) override { return Check(); }
    bool WriteAudio(std::span<const std::int16_t>) override { return Check(); }
    bool Finish() override { return Check(); }
    const std::string& error() const override { return error_; }

  private:
    bool Check() {
        if (!std::equal(last_.begin(), last_.end(), copy_.begin(), copy_.end())) ++changed_;
        return true;
    }
    int& changed_;
    std::span<const std::uint8_t> last_;
    std::vector<std::uint8_t> copy_;
    std::string error_;
};

TEST(WriterThread, APictureStaysAsHandedUntilTheNext) {
    int changed = 0;
    {
        const auto prepare = [](std::span<const std::uint8_t> given,
                                std::vector<std::uint8_t>& out) {
            out.assign(given.begin(), given.end());
        };
        WriterThread writer(std::make_unique<KeepingWriter>(changed), prepare);
        std::vector<std::uint8_t> picture(64);
        for (std::uint8_t frame = 0; frame < 100; ++frame) {
            picture.assign(picture.size(), frame);
            ASSERT_TRUE(writer.WriteVideo(picture, 2 * frame));
            ASSERT_TRUE(writer.RepeatVideo(2 * frame + 1));
        }
        ASSERT_TRUE(writer.Finish());
    }
    EXPECT_EQ(changed, 0) << "a picture's bytes changed before the writer had the next";
}

TEST(WriterThread, MemoryRunningOutWhilePreparingIsBadAllocForTheCaller) {
    std::vector<std::string> log;
    const auto prepare = [](std::span<const std::uint8_t> given, std::vector<std::uint8_t>& out) {
        if (given.front() == 2) throw std::bad_alloc();  // the third picture
        out.assign(given.begin(), given.end());
    };
    {
        WriterThread writer(std::make_unique<LoggingWriter>(log, -1), prepare, 3);
        std::vector<std::uint8_t> picture(16);
        EXPECT_THROW(
            {
                for (int frame = 0; frame < 1000; ++frame) {
                    picture.assign(picture.size(), static_cast<std::uint8_t>(frame));
                    writer.WriteVideo(picture, frame);
                }
                writer.Finish();
            },
            std::bad_alloc);
    }  // its threads done: nothing more is written
    // The first two pictures may or may not have reached the writer before the failure
    // dropped what was waiting; none after the one that ran out may, though other threads
    // prepared them.
    EXPECT_LE(log.size(), 2u) << "pictures after the one that ran out written";
}

TEST(WriterThread, FailureOfTheWriterIsReportedWithItsReason) {
    struct Case {
        const char* fault;
        int failAt;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"a failed picture goes unreported", 3, "failed at picture 0 at 2"},
        {"a failed completion goes unreported", 6, "failed at finish"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        std::vector<std::string> log;
        WriterThread writer(std::make_unique<LoggingWriter>(log, c.failAt));
        const std::vector<std::uint8_t> picture(16);
        bool ok = true;
        for (int frame = 0; frame < 2 && ok; ++frame)
            ok = writer.WriteVideo(picture, 2 * frame) && writer.RepeatVideo(2 * frame + 1) &&
                 writer.WriteAudio(std::vector<std::int16_t>(4));
        ok = ok && writer.Finish();
        EXPECT_FALSE(ok);
        EXPECT_EQ(writer.error(), c.error);
        EXPECT_EQ(static_cast<int>(log.size()), c.failAt) << "calls carried out after the failure";
    }
}

TEST(WriterThread, MemoryRunningOutOnTheThreadIsBadAllocForTheCaller) {
    std::vector<std::string> log;
    WriterThread writer(std::make_unique<LoggingWriter>(log, 1, true));
    const std::vector<std::uint8_t> picture(16);
    EXPECT_THROW(
        {
            for (int frame = 0; frame < 1000; ++frame) writer.WriteVideo(picture, frame);
            writer.Finish();
        },
        std::bad_alloc);
    EXPECT_EQ(log.size(), 1u);
}

}  // namespace
}  // namespace recording
