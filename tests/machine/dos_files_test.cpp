// DOS file services: read-only opens by name in the data directory, with DOS error codes.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "harness/test_machine.h"

namespace pc {
namespace {

// Checks DosFiles against real host files: which names open, which DOS error a failure gives, and
// what size, seek, read and close report. The fixture builds a fresh folder for each test, holding
// an empty subfolder and a ten-byte file, and deletes it afterwards. Most tests construct DosFiles
// on that folder directly and use the value of a successful Open as the handle for later calls.
// The last one goes through a whole machine to see a failed open end the program.
class DosFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process number and the test name keep tests that run at the same time out of each
        // other's folders.
        dir_ = std::filesystem::temp_directory_path() /
               ("tovel-dos-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // This creates dir_ itself too, so it must come before the file is written.
        std::filesystem::create_directories(dir_ / "folder");
        // The unnamed stream is closed at the end of this statement, so the ten bytes are in the
        // file before the test body starts.
        std::ofstream(dir_ / "ten.bin", std::ios::binary) << "0123456789";
    }
    // remove_all deletes a symbolic link itself and does not follow it, so the link to /dev/zero
    // goes and the device stays.
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

TEST_F(DosFilesTest, OpenFailuresGiveTheirDosCodes) {
    struct Case {
        const char* fault;
        const char* name;
        std::uint16_t error;
    };
    const std::vector<Case> cases = {
        {"a missing file reported as another error than file not found", "missing.bin",
         kDosFileNotFound},
        {"a missing folder on the way reported as a missing file", "nowhere/ten.bin",
         kDosPathNotFound},
        {"a file on the way taken for a folder", "ten.bin/inside", kDosPathNotFound},
        {"a folder opened as a file", "folder", kDosAccessDenied},
    };
    DosFiles files(dir_);
    for (const Case& c : cases)
        EXPECT_EQ(files.Open(c.name).error, c.error) << c.fault << " (" << c.name << ")";
}

TEST_F(DosFilesTest, OnlyARegularFileOpensAndNothingWaitsForAWriter) {
    ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0644), 0);
    const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (dir_ / "socket").string();
    // sun_path is a short fixed array. The length must be checked before the copy, and being
    // strictly less leaves room for the closing zero from the initialiser.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    // Binding is what creates the socket's entry in the folder.
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    std::filesystem::create_symlink("/dev/zero", dir_ / "device");
    struct Case {
        const char* fault;
        const char* name;
    };
    const std::vector<Case> cases = {
        {"an open that blocks until a FIFO gets a writer", "fifo"},
        {"a socket taken for a file", "socket"},
        {"a device read as an endless file", "device"},
    };
    DosFiles files(dir_);
    for (const Case& c : cases) EXPECT_EQ(files.Open(c.name).error, kDosAccessDenied) << c.fault;
    // A refused open must not keep a handle.
    EXPECT_EQ(files.OpenCount(), 0);
    ::close(server);
}

TEST_F(DosFilesTest, SizeBeyondFourGigabytesIsNotCut) {
    // Cut to 32 bits, this size would read as 6,754.
    constexpr std::uint64_t kSize = (std::uint64_t{1} << 32) + 6'754;
    std::filesystem::resize_file(dir_ / "ten.bin", kSize);  // sparse: no space taken
    DosFiles files(dir_);
    const DosResult opened = files.Open("ten.bin");
    ASSERT_TRUE(opened.ok());
    EXPECT_EQ(files.Size(static_cast<FileHandle>(opened.value)).value, kSize);
}

TEST_F(DosFilesTest, ReadOnlyFileOpensBecauseNothingIsWritten) {
    // The owner has no write permission, so for an ordinary user an open that asked for writing
    // would fail.
    std::filesystem::permissions(
        dir_ / "ten.bin", std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    DosFiles files(dir_);
    EXPECT_TRUE(files.Open("ten.bin").ok());
}

TEST_F(DosFilesTest, SizeSeekAndReadReportWhatTheyDid) {
    DosFiles files(dir_);
    const DosResult opened = files.Open("ten.bin");
    ASSERT_TRUE(opened.ok());
    const auto handle = static_cast<FileHandle>(opened.value);
    EXPECT_EQ(files.Size(handle).value, 10u);
    // From offset 4 of 10 bytes, 6 are left, fewer than the buffer holds.
    ASSERT_TRUE(files.Seek(handle, 4).ok());
    std::array<std::uint8_t, 10> buffer{};
    const DosResult read = files.Read(handle, buffer);
    EXPECT_TRUE(read.ok());
    EXPECT_EQ(read.value, 6u) << "a short read reports the bytes it delivered";
    EXPECT_EQ(buffer[0], '4');
    EXPECT_TRUE(files.Close(handle).ok());
    EXPECT_FALSE(files.Close(handle).ok()) << "a closed handle must not close twice";
}

TEST_F(DosFilesTest, SixteenthOpenFileIsTooMany) {
    DosFiles files(dir_);
    // Opening the same name again takes another handle, so one file is enough to reach the limit.
    for (int i = 0; i < DosFiles::kMaxOpenFiles; ++i) ASSERT_TRUE(files.Open("ten.bin").ok());
    EXPECT_EQ(files.Open("ten.bin").error, kDosTooManyOpenFiles);
}

// The host's own descriptors running out (EMFILE) is the PC's "too many open files".
TEST_F(DosFilesTest, HostOutOfDescriptorsIsTooManyOpenFiles) {
    constexpr rlim_t kFewDescriptors = 64;
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    rlimit few = before;
    // Only the soft limit is lowered. With the hard limit unchanged, the process may raise the
    // soft one again afterwards.
    few.rlim_cur = std::min(before.rlim_cur, kFewDescriptors);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &few), 0);
    std::vector<int> taken;
    // Copies stderr until dup fails, which leaves no descriptor for Open to use.
    for (int fd; (fd = ::dup(STDERR_FILENO)) >= 0;) taken.push_back(fd);
    // errno is saved at once because later calls may overwrite it.
    const int why = errno;
    DosFiles files(dir_);
    const std::uint16_t error = files.Open("ten.bin").error;
    // Descriptors and limit are restored before any check, since a failed ASSERT returns early and
    // would leave the other tests without descriptors.
    for (const int fd : taken) ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &before);
    ASSERT_EQ(why, EMFILE);
    EXPECT_EQ(error, kDosTooManyOpenFiles) << "EMFILE mapped to another DOS code";
}

TEST_F(DosFilesTest, CheckedStepEndsTheProgramWithTheCodeAndTheFileName) {
    tovel::test::TestMachine tm(MachineConfig{.dataDirectory = dir_});
    // The folder has no such file, so FileOpen fails. CheckedFileStep then ends the program, and
    // RunProgram hands that end back for inspection.
    const ProgramEnd end = tovel::test::RunProgram(
        [] { CheckedFileStep(FileOpen("kzo-mupt.005"), "open", "kzo-mupt.005"); });
    EXPECT_EQ(end.code, 2);
    EXPECT_NE(end.message.find("kzo-mupt.005"), std::string::npos) << end.message;
    EXPECT_NE(end.message.find("file not found"), std::string::npos) << end.message;
}

}  // namespace
}  // namespace pc
