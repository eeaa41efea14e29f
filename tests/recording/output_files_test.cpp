// The files a run of the tovel executable writes, refuses and leaves alone: each case runs
// the real binary in a directory of its own and then checks every entry of that directory.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/options.h"
#include "e2e/child_process.h"
#include "harness/pcx_fixture.h"
#include "harness/test_machine.h"
#include "music/vgm_reader.h"
#include "recording/decoded_recording.h"
#include "recording/without_unnamed_files.h"

namespace tovel::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using Output = ChildProcess::Setup::Output;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kAddressSanitizer = false;
#endif

constexpr auto kRunLimit = 120s;
// The scroller sped up: a whole run in about 36 s of machine time.
const std::vector<std::string> kQuickRun = {"--headless", "--data", "data", "--hold-key", "27:200"};

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The data files with plain black pictures, which record small and fast, and our tune.
void WriteData(const fs::path& directory) {
    fs::create_directories(directory);
    const PixelImage black(pc::kScreenBytes, 0);
    for (int i = 1; i <= 5; ++i)
        WritePcx(directory / ("kzo-mupt.00" + std::to_string(i)), black, Palette8{});
    fs::copy_file(fs::path(DataDirectory()) / "kzo-mupt.666", directory / "kzo-mupt.666");
}

struct RunResult {
    std::optional<int> code;  // nullopt: still running at the limit
    std::string errors;
};

// The program and its modules where another user can reach them: the build's own may lie
// in a folder only its owner may enter (a checkout in root's home). Writable by their owner
// alone, as the modules' loader wants them.
std::string ProgramAnotherUserReaches() {
    constexpr fs::perms kOwnerWritable = fs::perms(0755);
    static const TempDirectory place;
    static const fs::path program = [] {
        const fs::path built = TOVEL_BINARY;
        for (const auto& entry : fs::directory_iterator(built.parent_path())) {
            if (entry.path() != built && entry.path().extension() != ".so") continue;
            const fs::path copy = place.path() / entry.path().filename();
            fs::copy_file(entry.path(), copy);
            fs::permissions(copy, kOwnerWritable);
        }
        fs::permissions(place.path(), kOwnerWritable);
        return place.path() / built.filename();
    }();
    return program.string();
}

RunResult RunTovel(const fs::path& directory, const std::vector<std::string>& arguments,
                   Output output = Output::File, const fs::path& outputFile = "/dev/null",
                   std::optional<uid_t> user = {}, std::optional<mode_t> umask = {}) {
    ChildProcess::Setup setup;
    setup.user = user;
    setup.umask = umask;
    setup.args = {user ? ProgramAnotherUserReaches() : TOVEL_BINARY};
    setup.args.insert(setup.args.end(), arguments.begin(), arguments.end());
    setup.directory = directory;
    setup.output = outputFile;
    setup.outputKind = output;
    const fs::path errors = directory.parent_path() / (directory.filename().string() + ".err");
    setup.errors = errors;
    ChildProcess tovel(setup);
    RunResult run;
    run.code = tovel.Wait(kRunLimit);
    run.errors = ReadFile(errors);
    fs::remove(errors);
    return run;
}

// What one entry must be after the run.
struct Expect {
    enum Kind {
        kBytes,      // exactly these bytes
        kRecording,  // a complete recording, its sound as long as its pictures
        kVgm,        // a complete VGM file with the run's music
        kSilentVgm,  // a complete VGM file without a chip write
        kLink,       // a symbolic link to bytes
        kFifo,
        kPresent,  // there, whatever it holds
    };
    Expect(std::string name, Kind kind, std::string bytes = {},
           fs::perms perms = fs::perms::unknown, std::optional<uid_t> owner = {})
        : name(std::move(name)), kind(kind), bytes(std::move(bytes)), perms(perms), owner(owner) {}

    std::string name;  // relative to the case's directory
    Kind kind;
    std::string bytes;
    fs::perms perms;             // checked unless unknown
    std::optional<uid_t> owner;  // and its group of the same number, where given
};

std::string CheckRecording(const fs::path& path) {
    const DecodedRecording decoded = DecodeRecording(path);
    if (!decoded.ok) return "FFmpeg cannot read it";
    if (decoded.frameSeconds.empty()) return "no frames";
    const double pictures = decoded.frameSeconds.size() / av_q2d(decoded.frameRate);
    const double sound = static_cast<double>(decoded.stereo.size() / 2) / decoded.sampleRate;
    if (std::abs(pictures - sound) > 0.05)
        return "sound of " + std::to_string(sound) + " s for " + std::to_string(pictures) +
               " s of pictures";
    return {};
}

std::string CheckVgm(const fs::path& path, bool silent) {
    const Vgm vgm = ReadVgm(path);
    if (!vgm.error.empty()) return vgm.error;
    if (silent != vgm.writes.empty()) return silent ? "chip writes" : "no chip writes";
    return {};
}

std::string Check(const fs::path& directory, const Expect& expect) {
    const fs::path path = directory / expect.name;
    const fs::file_status status = fs::symlink_status(path);
    if (!fs::exists(status)) return "missing";
    if (expect.perms != fs::perms::unknown &&
        (status.permissions() & fs::perms::mask) != expect.perms)
        return "permissions changed";
    struct stat info {};
    if (expect.owner && (::lstat(path.c_str(), &info) != 0 || info.st_uid != *expect.owner ||
                         info.st_gid != *expect.owner))
        return "owner or group changed";
    switch (expect.kind) {
        case Expect::kBytes:
            return ReadFile(path) == expect.bytes ? "" : "other bytes";
        case Expect::kRecording:
            return CheckRecording(path);
        case Expect::kVgm:
        case Expect::kSilentVgm:
            return CheckVgm(path, expect.kind == Expect::kSilentVgm);
        case Expect::kLink:
            return fs::is_symlink(status) && fs::read_symlink(path) == expect.bytes ? ""
                                                                                    : "no link";
        case Expect::kFifo:
            return fs::is_fifo(status) ? "" : "not a FIFO";
        case Expect::kPresent:
            return {};
    }
    return {};
}

// Every entry below directory; symbolic links are not followed.
std::set<std::string> Entries(const fs::path& directory, const fs::path& prefix = {}) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) {
        const fs::path name = prefix / entry.path().filename();
        names.insert(name.string());
        if (fs::is_directory(entry.symlink_status())) names.merge(Entries(entry.path(), name));
    }
    return names;
}

struct Case {
    const char* fault;  // what the case catches
    std::function<void(const fs::path&)> setup;
    std::vector<std::string> arguments;  // after kQuickRun
    Output output;
    int code;
    const char* says;  // on standard error
    std::vector<Expect> after;
    std::optional<uid_t> user = {};    // the run as this user
    std::optional<mode_t> umask = {};  // the run's, where not the test's own
};

// The user and group nobody, who owns nothing of the test's.
constexpr uid_t kNobody = 65534;

// Sets a file's attributes (chattr); false where the file system or the user may not.
bool SetAttributes(const fs::path& path, int flags) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return false;
    const bool set = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return set;
}

// Clears what SetAttributes may have set below directory, so that it can be removed.
void ClearAttributes(const fs::path& directory) {
    for (const auto& entry : fs::recursive_directory_iterator(directory)) {
        const fs::file_type type = entry.symlink_status().type();
        if (type == fs::file_type::regular || type == fs::file_type::directory)
            SetAttributes(entry.path(), 0);
    }
}

// The cases of a shared machine, where the run acts as root or as another user.
void AddSharedMachineCases(std::vector<Case>& cases) {
    if (::geteuid() != 0) return;  // only root can make another user's files
    {
        TempDirectory probe;
        WriteFile(probe.path() / "file", "");
        if (!SetAttributes(probe.path() / "file", FS_APPEND_FL)) return;
        SetAttributes(probe.path() / "file", 0);
    }
    const auto withAttribute = [](const char* name, int flags) {
        return [=](const fs::path& dir) {
            WriteFile(dir / name, "old");
            SetAttributes(dir / name, flags);
        };
    };
    // The data readable by nobody, in a sticky directory everyone may write.
    const auto shared = [](const fs::path& dir) {
        fs::permissions(dir, fs::perms::all | fs::perms::sticky_bit);
        for (const auto& entry : fs::recursive_directory_iterator(dir))
            fs::permissions(entry.path(), fs::perms::others_read | fs::perms::others_exec,
                            fs::perm_options::add);
    };
    const Expect kept("victim.vgm", Expect::kBytes, "victim's", fs::perms::unknown, kNobody);
    const std::vector<Case> more = {
        {"an append-only target loses the whole run at the final rename",
         withAttribute("ao.vgm", FS_APPEND_FL),
         {"--record-opl", "ao.vgm"},
         Output::File,
         pc::kExitCannotRecord,
         "cannot write 'ao.vgm': it is append-only (chattr +a)",
         {{"ao.vgm", Expect::kBytes, "old"}}},
        {"an immutable target loses the whole run at the final rename",
         withAttribute("im.mkv", FS_IMMUTABLE_FL),
         {"--record", "im.mkv"},
         Output::File,
         pc::kExitCannotRecord,
         "cannot write 'im.mkv': it is immutable (chattr +i)",
         {{"im.mkv", Expect::kBytes, "old"}}},
        {"another user's file in a sticky directory loses the whole run at the final rename",
         [&](const fs::path& dir) {
             shared(dir);
             WriteFile(dir / "root.vgm", "root's");
             fs::permissions(dir / "root.vgm", fs::perms::all);
         },
         {"--record-opl", "root.vgm"},
         Output::File,
         pc::kExitCannotRecord,
         "cannot write 'root.vgm': it belongs to another user in a sticky directory",
         {{"root.vgm", Expect::kBytes, "root's"}},
         kNobody},
        {"a link another user planted in a sticky world-writable directory replaces the file "
         "it points to (around protected_symlinks)",
         [&](const fs::path& dir) {
             shared(dir);
             fs::create_directory(dir / "tmp");
             fs::permissions(dir / "tmp", fs::perms::all | fs::perms::sticky_bit);
             WriteFile(dir / "victim.vgm", "victim's");
             ::chown((dir / "victim.vgm").c_str(), kNobody, kNobody);
             fs::create_symlink("../victim.vgm", dir / "tmp" / "link.vgm");
             ::lchown((dir / "tmp" / "link.vgm").c_str(), kNobody, kNobody);
         },
         {"--record-opl", "tmp/link.vgm"},
         Output::File,
         pc::kExitCannotRecord,
         "it goes through 'tmp/link.vgm', a symbolic link of another user in a shared directory",
         {{"tmp", Expect::kPresent}, {"tmp/link.vgm", Expect::kLink, "../victim.vgm"}, kept}},
        {"an append-only directory the user may not read refused only after the whole run",
         [&](const fs::path& dir) {
             shared(dir);
             fs::create_directory(dir / "ao");
             ::chown((dir / "ao").c_str(), kNobody, kNobody);
             fs::permissions(dir / "ao", fs::perms::owner_write | fs::perms::owner_exec);
             SetAttributes(dir / "ao", FS_APPEND_FL);
         },
         {"--record-opl", "ao/run.vgm"},
         Output::File,
         pc::kExitCannotRecord,
         "cannot write 'ao/run.vgm': its directory is append-only (chattr +a)",
         {{"ao", Expect::kPresent}},
         kNobody},
        {"an append-only target the user may not read refused only after the whole run",
         [&](const fs::path& dir) {
             shared(dir);
             WriteFile(dir / "wo.vgm", "old");
             ::chown((dir / "wo.vgm").c_str(), kNobody, kNobody);
             fs::permissions(dir / "wo.vgm", fs::perms::owner_write);
             SetAttributes(dir / "wo.vgm", FS_APPEND_FL);
         },
         {"--record-opl", "wo.vgm"},
         Output::File,
         pc::kExitCannotRecord,
         "cannot write 'wo.vgm': it is append-only (chattr +a)",
         {{"wo.vgm", Expect::kBytes, "old", fs::perms::owner_write}},
         kNobody},
        {"root replacing another user's file makes it root's",
         [](const fs::path& dir) {
             WriteFile(dir / "theirs.vgm", "old");
             ::chown((dir / "theirs.vgm").c_str(), kNobody, kNobody);
         },
         {"--record-opl", "theirs.vgm"},
         Output::File,
         pc::kExitOk,
         "",
         {{"theirs.vgm", Expect::kVgm, {}, fs::perms::unknown, kNobody}}},
    };
    cases.insert(cases.end(), more.begin(), more.end());
}

TEST(OutputFiles, EveryRunWritesReplacesOrRefusesAsItSays) {
    const bool root = ::geteuid() == 0;
    const std::string name255 = std::string(251, 'n') + ".mkv";
    const std::string picture = [] {
        TempDirectory dir;
        WriteData(dir.path());
        return ReadFile(dir.path() / "kzo-mupt.005");
    }();
    const auto sparse = [](const char* name, std::uint64_t beyond4GiB) {
        return [=](const fs::path& dir) {
            fs::resize_file(dir / "data" / name, (std::uint64_t{1} << 32) + beyond4GiB);
        };
    };
    const auto none = [](const fs::path&) {};
    const auto readOnly = [](const char* name) {
        return [=](const fs::path& dir) {
            WriteFile(dir / name, "old");
            fs::permissions(dir / name, fs::perms::owner_read | fs::perms::group_read);
        };
    };
    const fs::perms kReadOnly = fs::perms::owner_read | fs::perms::group_read;
    std::vector<Case> cases = {
        {"a refused run removes an earlier VGM",
         [](const fs::path& dir) { WriteFile(dir / "a.vgm", "keep"); },
         {"--record-opl", "a.vgm", "--record", "nodir/x.mkv"},
         Output::File,
         pc::kExitCannotRecord,
         "cannot write 'nodir/x.mkv': No such file or directory",
         {{"a.vgm", Expect::kBytes, "keep"}}},
        {"a device at the target is removed",
         [](const fs::path& dir) { fs::create_symlink("/dev/null", dir / "null"); },
         {"--record-opl", "null"},
         Output::File,
         pc::kExitCannotRecord,
         "cannot write 'null': it is not a regular file",
         {{"null", Expect::kLink, "/dev/null"}}},
        {"a data file is emptied before it is read",
         none,
         {"--record-opl", "data/kzo-mupt.005"},
         Output::File,
         pc::kExitCannotRecord,
         "it is the data file",
         {{"data/kzo-mupt.005", Expect::kBytes, picture}}},
        {"the VGM stays empty or partial when the run fails",
         [](const fs::path& dir) { fs::remove(dir / "data" / "kzo-mupt.004"); },
         {"--record-opl", "early.vgm"},
         Output::File,
         pc::kDosFileNotFound,
         "Runtime error 2: open kzo-mupt.004",
         {{"early.vgm", Expect::kVgm}}},
        {"a symbolic link replaced instead of the file it points to",
         [](const fs::path& dir) {
             WriteFile(dir / "real.vgm", "old");
             fs::create_symlink("real.vgm", dir / "link.vgm");
         },
         {"--record-opl", "link.vgm"},
         Output::File,
         pc::kExitOk,
         "",
         {{"link.vgm", Expect::kLink, "real.vgm"}, {"real.vgm", Expect::kVgm}}},
        {"a symbolic link loop aborts the program",
         [](const fs::path& dir) {
             fs::create_symlink("b", dir / "a");
             fs::create_symlink("a", dir / "b");
         },
         {"--record", "a/x.mkv"},
         Output::File,
         pc::kExitCannotRecord,
         "cannot write 'a/x.mkv': Too many levels of symbolic links",
         {{"a", Expect::kLink, "b"}, {"b", Expect::kLink, "a"}}},
        {"a name too long for the file system aborts the program",
         none,
         {"--record", std::string(300, 'n') + ".mkv"},
         Output::File,
         pc::kExitCannotRecord,
         "File name too long",
         {}},
        {"a legal name of 255 bytes is refused for its temporary name",
         none,
         {"--record", name255},
         Output::File,
         pc::kExitOk,
         "tovel: recorded",
         {{name255, Expect::kRecording}}},
        {"one path for both outputs loses the VGM",
         none,
         {"--record", "same.mkv", "--record-opl", "./same.mkv"},
         Output::File,
         pc::kExitCannotRecord,
         "cannot write './same.mkv': it is the same file as 'same.mkv'",
         {}},
        {"earlier files are not replaced by the run's own",
         [](const fs::path& dir) {
             WriteFile(dir / "old.mkv", "old");
             WriteFile(dir / "old.vgm", "old");
         },
         {"--record", "old.mkv", "--record-opl", "old.vgm"},
         Output::File,
         pc::kExitOk,
         "",
         {{"old.mkv", Expect::kRecording}, {"old.vgm", Expect::kVgm}}},
        // One rule for both outputs, as cp has it: a file the user may not write is refused
        // (root may write any file, and keeps its permissions).
        {"a read-only recording target under another rule than the VGM's",
         readOnly("ro.mkv"),
         {"--record", "ro.mkv"},
         Output::File,
         root ? pc::kExitOk : pc::kExitCannotRecord,
         root ? "" : "cannot write 'ro.mkv': it is read-only",
         {root ? Expect{"ro.mkv", Expect::kRecording, {}, kReadOnly}
               : Expect{"ro.mkv", Expect::kBytes, "old", kReadOnly}}},
        {"a read-only VGM target under another rule than the recording's",
         readOnly("ro.vgm"),
         {"--record-opl", "ro.vgm"},
         Output::File,
         root ? pc::kExitOk : pc::kExitCannotRecord,
         root ? "" : "cannot write 'ro.vgm': it is read-only",
         {root ? Expect{"ro.vgm", Expect::kVgm, {}, kReadOnly}
               : Expect{"ro.vgm", Expect::kBytes, "old", kReadOnly}}},
        {"a FIFO for a data file blocks the run forever",
         [](const fs::path& dir) {
             fs::remove(dir / "data" / "kzo-mupt.005");
             ::mkfifo((dir / "data" / "kzo-mupt.005").c_str(), 0644);
         },
         {},
         Output::File,
         pc::kDosAccessDenied,
         "Runtime error 5: open kzo-mupt.005: access denied",
         {{"data/kzo-mupt.005", Expect::kFifo}}},
        {"a picture's size is taken modulo 2^32",
         sparse("kzo-mupt.005", 6'754),
         {},
         Output::File,
         pc::kRunErrorReadPastEnd,
         "Runtime error 100: load kzo-mupt.005: the file has 4294974050 bytes",
         {{"data/kzo-mupt.005", Expect::kPresent}}},
        {"a module's size is taken modulo 2^32",
         sparse("kzo-mupt.666", 20'019),
         {"--record-opl", "silent.vgm"},
         Output::File,
         pc::kExitOk,
         "",
         {{"data/kzo-mupt.666", Expect::kPresent}, {"silent.vgm", Expect::kSilentVgm}}},
        {"a pipe without a reader kills the run and loses the recording",
         none,
         {"--record", "piped.mkv", "--record-opl", "piped.vgm"},
         Output::ReaderGone,
         pc::kExitConsoleLost,
         "tovel: the console went away (standard output: Broken pipe)",
         {{"piped.mkv", Expect::kRecording}, {"piped.vgm", Expect::kVgm}}},
        {"a VGM written over standard output's file loses the text screens",
         [](const fs::path& dir) { WriteFile(dir / "log", "log\n"); },
         {"--record-opl", "log"},
         Output::AppendedFile,
         pc::kExitCannotRecord,
         "cannot write 'log': it is the same file as standard output",
         {{"log", Expect::kBytes, "log\n"}}},
        {"a recording to /dev/stdout, a file, loses the text screens",
         [](const fs::path& dir) { WriteFile(dir / "log", "log\n"); },
         {"--record", "/dev/stdout"},
         Output::AppendedFile,
         pc::kExitCannotRecord,
         "cannot write '/dev/stdout': it is the same file as standard output",
         {{"log", Expect::kBytes, "log\n"}}},
        {"a VGM written over standard error's file loses the messages",
         none,
         {"--record-opl", "/dev/stderr"},
         Output::File,
         pc::kExitCannotRecord,
         "cannot write '/dev/stderr': it is the same file as standard error",
         {}},
        {"the program replaced by its own recording",
         none,
         {"--record-opl", TOVEL_BINARY},
         Output::File,
         pc::kExitCannotRecord,
         "': it is the program itself",
         {}},
        {"a module of the program replaced by a recording",
         none,
         {"--record-opl", (fs::path(TOVEL_BINARY).parent_path() / "tovel-chip.so").string()},
         Output::File,
         pc::kExitCannotRecord,
         "tovel-chip.so': it is the module '",
         {}},
        {"a closed standard output goes unnoticed (or takes an output's descriptor)",
         none,
         {"--record-opl", "closed.vgm"},
         Output::Closed,
         pc::kExitConsoleLost,
         "(standard output: Bad file descriptor)",
         {{"closed.vgm", Expect::kVgm}}},
    };
    // New files as the user's umask makes them, whatever they were while written.
    const fs::perms kOwnerGroupRead =
        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    const fs::perms kOwnerOnly = fs::perms::owner_read | fs::perms::owner_write;
    const fs::perms kAllRead = kOwnerGroupRead | fs::perms::others_read;
    const std::vector<Case> umasks = {
        {"new files left private to the owner, or readable by all, under umask 027",
         none,
         {"--record", "new.mkv", "--record-opl", "new.vgm"},
         Output::File,
         pc::kExitOk,
         "",
         {{"new.mkv", Expect::kRecording, {}, kOwnerGroupRead},
          {"new.vgm", Expect::kVgm, {}, kOwnerGroupRead}},
         {},
         0027},
        {"new files readable by others under umask 077",
         none,
         {"--record", "new.gif", "--record-opl", "new.vgm"},
         Output::File,
         pc::kExitOk,
         "",
         {{"new.gif", Expect::kPresent, {}, kOwnerOnly}, {"new.vgm", Expect::kVgm, {}, kOwnerOnly}},
         {},
         0077},
        {"new files kept private to the owner under umask 022",
         none,
         {"--record", "new.mkv", "--to", "2"},
         Output::File,
         pc::kExitOk,
         "",
         {{"new.mkv", Expect::kRecording, {}, kAllRead}},
         {},
         0022},
    };
    cases.insert(cases.end(), umasks.begin(), umasks.end());
    AddSharedMachineCases(cases);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        TempDirectory dir;
        WriteData(dir.path() / "data");
        c.setup(dir.path());
        std::set<std::string> expected = Entries(dir.path());
        std::vector<std::string> arguments = kQuickRun;
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const fs::path log = dir.path() / "log";
        const RunResult run = RunTovel(
            dir.path(), arguments, c.output,
            c.output == Output::AppendedFile ? log : fs::path("/dev/null"), c.user, c.umask);
        ASSERT_TRUE(run.code.has_value()) << "the run did not end";
        EXPECT_EQ(*run.code, c.code) << run.errors;
        EXPECT_NE(run.errors.find(c.says), std::string::npos) << run.errors;
        if (c.code == pc::kExitCannotRecord) {
            EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
        }

        for (const Expect& e : c.after) {
            expected.insert(e.name);
            EXPECT_EQ(Check(dir.path(), e), "") << e.name;
        }
        EXPECT_EQ(Entries(dir.path()), expected) << "nothing else, no temporary file";
        ClearAttributes(dir.path());
    }
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

// The test's thread, and so the programs it starts, on one processor alone while in scope.
class OnOneProcessor {
  public:
    OnOneProcessor() {
        CPU_ZERO(&all_);
        sched_getaffinity(0, sizeof all_, &all_);
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (!CPU_ISSET(cpu, &all_)) continue;
            CPU_SET(cpu, &one);
            break;
        }
        sched_setaffinity(0, sizeof one, &one);
    }
    ~OnOneProcessor() { sched_setaffinity(0, sizeof all_, &all_); }
    OnOneProcessor(const OnOneProcessor&) = delete;
    OnOneProcessor& operator=(const OnOneProcessor&) = delete;

  private:
    cpu_set_t all_;
};

TEST(OutputFiles, SameOptionsGiveByteIdenticalFiles) {
    struct Case {
        const char* fault;
        std::vector<std::string> outputs;
        // The .mkv's encoders are as many as the processors allow; the .mp4's threads are
        // fixed.
        bool secondOnOneProcessor;
    };
    std::vector<Case> cases = {
        {"Matroska's random UIDs, or packets that depend on how many encoders share the "
         "pictures",
         {"--record", "run.mkv"},
         true},
        {"a VGM that depends on more than the run", {"--record-opl", "run.vgm"}, false},
    };
    if (avcodec_find_encoder_by_name("libx264"))
        cases.push_back({"an MP4 that depends on more than the run, or on the processors it has",
                         {"--record", "run.mp4"},
                         true});
    for (const Case& c : cases) {
        std::string first;
        for (int attempt = 0; attempt < 2; ++attempt) {
            std::optional<OnOneProcessor> oneProcessor;
            if (attempt == 1 && c.secondOnOneProcessor) oneProcessor.emplace();
            TempDirectory dir;
            WriteData(dir.path() / "data");
            std::vector<std::string> arguments = kQuickRun;
            arguments.insert(arguments.end(), c.outputs.begin(), c.outputs.end());
            const RunResult run = RunTovel(dir.path(), arguments);
            ASSERT_EQ(run.code, 0) << c.fault << "\n" << run.errors;
            const std::string bytes = ReadFile(dir.path() / c.outputs[1]);
            ASSERT_FALSE(bytes.empty()) << c.fault;
            if (attempt == 0)
                first = bytes;
            else
                EXPECT_TRUE(bytes == first) << c.fault;
        }
    }
}

// --from and --to clip the VGM alone as they clip it beside a recording: the same bytes,
// a second of the music with the chip's state at its start.
TEST(OutputFiles, AClipOfTheVgmAloneIsTheClipBesideARecording) {
    const std::vector<std::string> clip = {"--from", "20", "--to", "21"};
    std::vector<std::string> bytes;
    for (const std::vector<std::string>& outputs :
         {std::vector<std::string>{"--record-opl", "clip.vgm"},
          std::vector<std::string>{"--record", "clip.mkv", "--record-opl", "clip.vgm"}}) {
        TempDirectory dir;
        WriteData(dir.path() / "data");
        std::vector<std::string> arguments = kQuickRun;
        arguments.insert(arguments.end(), clip.begin(), clip.end());
        arguments.insert(arguments.end(), outputs.begin(), outputs.end());
        const RunResult run = RunTovel(dir.path(), arguments);
        ASSERT_EQ(run.code, 0) << run.errors;
        const Vgm vgm = ReadVgm(dir.path() / "clip.vgm");
        EXPECT_EQ(vgm.error, "");
        constexpr std::uint32_t kVgmRate = 44100;
        EXPECT_EQ(vgm.totalSamples, kVgmRate) << "not the second asked for";
        EXPECT_FALSE(vgm.writes.empty());
        bytes.push_back(ReadFile(dir.path() / "clip.vgm"));
    }
    EXPECT_TRUE(bytes[0] == bytes[1]) << "the clip alone differs from the clip beside a recording";
}

// The sizes of the files that child has open in directory (its outputs, named or not), by
// inode: a writer may hold a file twice.
std::vector<std::uintmax_t> OpenFilesIn(const fs::path& directory, pid_t child) {
    std::map<ino_t, std::uintmax_t> sizes;
    std::error_code ec;
    const fs::path own = fs::path("/proc") / std::to_string(child) / "fd";
    for (const auto& entry : fs::directory_iterator(own, ec)) {
        const fs::path file = fs::read_symlink(entry.path(), ec);
        if (ec || file.parent_path() != directory) continue;
        struct stat info {};
        if (::stat(entry.path().c_str(), &info) == 0 && S_ISREG(info.st_mode))
            sizes[info.st_ino] = static_cast<std::uintmax_t>(info.st_size);
    }
    std::vector<std::uintmax_t> list;
    for (const auto& [inode, size] : sizes) list.push_back(size);
    return list;
}

TEST(OutputFiles, EverySignalEndsWithCompleteFilesAndNoTemporary) {
    enum Leaves { kBoth, kVgm, kNothing };
    struct Case {
        const char* fault;
        std::vector<int> signals;
        std::uintmax_t recordedBytes;  // sent once the recording has this much; 0: at once
        std::vector<int> ignored;      // by whoever started the program
        int code;
        Leaves leaves;
    };
    constexpr std::uintmax_t kEarly = 1 << 20;
    constexpr std::uintmax_t kLate = 4 << 20;  // a picture that repeats adds nothing
    const int kBreak = pc::kExitCtrlBreak;
    const std::vector<Case> cases = {
        {"SIGTERM before the run kills it and leaves the temporary files",
         {SIGTERM},
         0,
         {},
         kBreak,
         kVgm},
        {"SIGTERM kills a headless run", {SIGTERM}, kEarly, {}, kBreak, kBoth},
        {"SIGHUP kills a headless run", {SIGHUP}, kLate, {}, kBreak, kBoth},
        {"SIGQUIT (Ctrl+\\) kills a headless run", {SIGQUIT}, kEarly, {}, kBreak, kBoth},
        {"a second SIGINT kills a headless run", {SIGINT, SIGINT}, kEarly, {}, kBreak, kBoth},
        {"one SIGINT, the intro's Ctrl-Break, leaves an incomplete recording",
         {SIGINT},
         kEarly,
         {},
         kBreak,
         kBoth},
        {"SIGHUP ignored by nohup stops the run", {SIGHUP}, kEarly, {SIGHUP}, pc::kExitOk, kBoth},
        {"SIGINT ignored for a script's background job stops the run",
         {SIGINT, SIGINT},
         kEarly,
         {SIGINT},
         pc::kExitOk,
         kBoth},
        {"SIGTERM ignored (env --ignore-signal) stops the run",
         {SIGTERM},
         kEarly,
         {SIGTERM},
         pc::kExitOk,
         kBoth},
        {"SIGKILL leaves the hidden temporary files", {SIGKILL}, kEarly, {}, -SIGKILL, kNothing},
        {"SIGUSR1 leaves the hidden temporary files", {SIGUSR1}, kEarly, {}, -SIGUSR1, kNothing},
        {"SIGKILL before the run leaves the hidden temporary files",
         {SIGKILL},
         0,
         {},
         -SIGKILL,
         kNothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        TempDirectory dir;
        WriteData(dir.path() / "data");
        ChildProcess::Setup setup;
        setup.args = {TOVEL_BINARY};
        setup.args.insert(setup.args.end(), kQuickRun.begin(), kQuickRun.end());
        for (const char* arg : {"--record", "run.mkv", "--record-opl", "run.vgm"})
            setup.args.push_back(arg);
        setup.directory = dir.path();
        setup.ignoredSignals = c.ignored;
        const std::set<std::string> before = Entries(dir.path());
        ChildProcess tovel(setup);

        // Both outputs are open before the run; the recording grows from its first picture.
        bool reached = false;
        while (!reached && tovel.running()) {
            const std::vector<std::uintmax_t> open = OpenFilesIn(dir.path(), tovel.pid());
            reached = open.size() == 2 && std::ranges::max(open) >= c.recordedBytes;
            if (!reached) {
                tovel.Wait(0ms);
                std::this_thread::sleep_for(1ms);
            }
        }
        ASSERT_TRUE(reached) << "the run ended before the moment";
        for (const int signal : c.signals) {
            tovel.SignalAndWaitTaken(signal);
        }
        const std::optional<int> code = tovel.Wait(kRunLimit);
        ASSERT_TRUE(code.has_value()) << "the signal did not end the run";
        EXPECT_EQ(*code, c.code);

        std::set<std::string> expected = before;
        if (c.leaves != kNothing) {
            expected.insert("run.vgm");
            EXPECT_EQ(ReadVgm(dir.path() / "run.vgm").error, "");
        }
        // Before the first picture there is no recording; after it, a complete one.
        if (c.leaves == kBoth || (c.leaves == kVgm && fs::exists(dir.path() / "run.mkv"))) {
            expected.insert("run.mkv");
            EXPECT_EQ(CheckRecording(dir.path() / "run.mkv"), "");
        }
        EXPECT_EQ(Entries(dir.path()), expected) << "no temporary file";
    }
}

// The outputs' directory renamed while the run writes into it: the hidden temporary files
// of 449 MB stayed there, unnamed in the message.
TEST(OutputFiles, ADirectoryMovedDuringTheRunKeepsNoTemporary) {
    TempDirectory dir;
    WriteData(dir.path() / "data");
    fs::create_directory(dir.path() / "out");
    ChildProcess::Setup setup;
    setup.args = {TOVEL_BINARY};
    setup.args.insert(setup.args.end(), kQuickRun.begin(), kQuickRun.end());
    for (const char* arg : {"--record", "out/run.mkv", "--record-opl", "out/run.vgm"})
        setup.args.push_back(arg);
    setup.directory = dir.path();
    setup.errors = dir.path() / "data" / "errors.txt";
    ChildProcess tovel(setup);
    while (tovel.running() && OpenFilesIn(dir.path() / "out", tovel.pid()).size() < 2) {
        tovel.Wait(0ms);
        std::this_thread::sleep_for(1ms);
    }
    fs::rename(dir.path() / "out", dir.path() / "moved");
    const std::optional<int> code = tovel.Wait(kRunLimit);
    const std::string errors = ReadFile(setup.errors);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, pc::kExitCannotRecord) << errors;
    EXPECT_NE(errors.find("cannot write 'out/run.mkv': No such file or directory"),
              std::string::npos)
        << errors;
    EXPECT_EQ(Entries(dir.path() / "moved"), std::set<std::string>{}) << "no temporary file";
}

TEST(OutputFiles, ResourceLimitsEndWithTheirReasonAndNoTemporary) {
    struct Case {
        const char* fault;
        int resource;
        rlim_t limit;
        std::vector<std::string> arguments;  // after kQuickRun
        int code;
        const char* says;                // or one of several, split by '|'
        std::set<std::string> left;      // besides the data
        std::optional<uid_t> user = {};  // the run as this user, whom root's limits do not bind
    };
    const std::vector<Case> cases = {
        {"a file-size limit kills the program silently (SIGXFSZ) and leaves the temporary",
         RLIMIT_FSIZE,
         1 << 20,
         {"--record", "big.mkv", "--record-opl", "big.vgm"},
         pc::kExitCannotRecord,
         "cannot write 'big.mkv': writing failed: File too large",
         {"big.mkv.old", "big.vgm"}},
        {"a memory limit aborts the program with its temporary files left",
         RLIMIT_AS,
         rlim_t{300} << 20,
         {"--record", "huge.mkv", "--record-scale", "8"},
         pc::kExitOutOfMemory,
         // Where there are cores for more threads, a thread's stack may be what no longer fits.
         "tovel: out of memory|tovel: cannot start a thread",
         {"huge.mkv.old"}},
        {"x264's own allocation failure as its encoder opens ends as a library's error, with "
         "x264's own line",
         RLIMIT_AS,
         rlim_t{800} << 20,
         {"--record", "huge.mp4", "--record-height", "2160"},
         pc::kExitOutOfMemory,
         "tovel: out of memory",
         {"huge.mp4.old"}},
        {"a thread that cannot start said to be memory running out",
         RLIMIT_NPROC,
         1,
         {"--record", "threads.gif"},
         pc::kExitOutOfMemory,
         "tovel: cannot start a thread: Resource temporarily unavailable",
         {"threads.gif.old"},
         65534},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        if (kAddressSanitizer && c.resource == RLIMIT_AS) continue;  // its shadow memory needs more
        if (c.user && ::geteuid() != 0) continue;  // only root can run as another user
        TempDirectory dir;
        WriteData(dir.path() / "data");
        if (c.user)
            for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
                fs::permissions(entry.path(), fs::perms::all, fs::perm_options::add);
        if (c.user) fs::permissions(dir.path(), fs::perms::all, fs::perm_options::add);
        // An earlier file that stays as it was, under another name than the target's.
        WriteFile(dir.path() / *c.left.begin(), "old");
        ChildProcess::Setup setup;
        setup.args = {c.user ? ProgramAnotherUserReaches() : TOVEL_BINARY};
        setup.args.insert(setup.args.end(), kQuickRun.begin(), kQuickRun.end());
        setup.args.insert(setup.args.end(), c.arguments.begin(), c.arguments.end());
        setup.directory = dir.path();
        setup.errors = dir.path() / "data" / "errors.txt";
        setup.limits = {{c.resource, c.limit}};
        setup.user = c.user;
        // The leak checker runs on a thread of its own at the end, which a process limit of
        // one does not let start: its failure is not the program's.
        if (c.resource == RLIMIT_NPROC) setup.env = {{"ASAN_OPTIONS", "detect_leaks=0"}};
        ChildProcess tovel(setup);
        const std::optional<int> code = tovel.Wait(kRunLimit);
        const std::string errors = ReadFile(setup.errors);
        ASSERT_TRUE(code.has_value());
        EXPECT_EQ(*code, c.code) << errors;
        std::istringstream alternatives(c.says);
        bool said = false;
        for (std::string says; std::getline(alternatives, says, '|');)
            said = said || errors.find(says) != std::string::npos;
        EXPECT_TRUE(said) << errors;
        std::istringstream lines(errors);
        for (std::string line; std::getline(lines, line);)
            EXPECT_TRUE(line.starts_with("tovel: ")) << "a library's own line: " << line;
        std::set<std::string> expected = Entries(dir.path() / "data", "data");
        expected.insert("data");
        expected.insert(c.left.begin(), c.left.end());
        EXPECT_EQ(Entries(dir.path()), expected) << "no temporary file";
        EXPECT_EQ(ReadFile(dir.path() / *c.left.begin()), "old");
    }
}

// A file system of its own, a megabyte large, for the time of the test.
class SmallFileSystem {
  public:
    explicit SmallFileSystem(const fs::path& at) : at_(at) {
        fs::create_directories(at);
        mounted_ = ::mount("tovel-test", at.c_str(), "tmpfs", 0, "size=1m") == 0;
        if (!mounted_) why_ = std::strerror(errno);
    }
    ~SmallFileSystem() {
        if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }

  private:
    fs::path at_;
    bool mounted_ = false;
    std::string why_;
};

// Fills what is left of the file system at directory.
void FillUp(const fs::path& directory) {
    std::ofstream filler(directory / "filler", std::ios::binary);
    const std::string block(4096, 'f');
    while (filler.write(block.data(), block.size())) filler.flush();
}

TEST(OutputFiles, FullDiskEndsWithItsReasonAndKeepsTheEarlierFile) {
    TempDirectory dir;
    WriteData(dir.path() / "data");
    const fs::path disk = dir.path() / "disk";
    const SmallFileSystem small(disk);
    if (!small.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here: " << small.why();

    struct Case {
        const char* fault;
        std::string target;
        bool full;           // the disk is full before the run starts
        std::string beside;  // another output, off the disk, with an earlier file
    };
    const std::vector<Case> cases = {
        {"a recording that fills the disk", "full.mkv", false, ""},
        {"a VGM whose last write fails exits 0 and loses the old file", "full.vgm", true, ""},
        {"a recording that fills the disk replaces the complete VGM beside it and names only "
         "the recording",
         "full.mkv", false, "beside.vgm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        WriteFile(disk / c.target, "old");
        if (c.full) FillUp(disk);
        std::vector<std::string> arguments = kQuickRun;
        arguments.push_back(c.target.ends_with(".vgm") ? "--record-opl" : "--record");
        arguments.push_back((disk / c.target).string());
        if (!c.beside.empty()) {
            WriteFile(dir.path() / c.beside, "old");
            arguments.insert(arguments.end(), {"--record-opl", c.beside});
        }
        const RunResult run = RunTovel(dir.path(), arguments);
        ASSERT_TRUE(run.code.has_value());
        EXPECT_EQ(*run.code, pc::kExitCannotRecord) << run.errors;
        EXPECT_NE(run.errors.find("No space left on device"), std::string::npos) << run.errors;
        EXPECT_EQ(ReadFile(disk / c.target), "old");
        if (!c.beside.empty()) {
            EXPECT_EQ(ReadFile(dir.path() / c.beside), "old");
            EXPECT_NE(run.errors.find(c.target + "' and '" + c.beside + "' are kept as they were"),
                      std::string::npos)
                << run.errors;
            fs::remove(dir.path() / c.beside);
        }
        fs::remove(disk / "filler");
        std::set<std::string> left;
        for (const auto& entry : fs::directory_iterator(disk))
            left.insert(entry.path().filename().string());
        EXPECT_EQ(left, std::set<std::string>{c.target}) << "no temporary file";
        fs::remove(disk / c.target);
    }
}

// Runs that fail after the run has started (a data file missing fails it at the fourth
// picture, after the loading screen and some music), and a clip that starts after the end.
TEST(OutputFiles, AFailedRunReplacesNoFileAndNamesEveryOutput) {
    const auto failing = [](std::vector<std::string> earlier) {
        return [=](const fs::path& dir) {
            fs::remove(dir / "data" / "kzo-mupt.004");
            for (const std::string& name : earlier) WriteFile(dir / name, "old");
        };
    };
    struct Case {
        const char* fault;
        std::function<void(const fs::path&)> setup;
        std::vector<std::string> arguments;  // after kQuickRun
        int code;
        std::vector<std::string> says;  // on standard error, each
        std::vector<Expect> after;
    };
    const std::vector<Case> cases = {
        {"a run-time error turns earlier files into a clip of the loading screen",
         failing({"old.mkv", "old.vgm"}),
         {"--record", "old.mkv", "--record-opl", "old.vgm"},
         pc::kDosFileNotFound,
         {"Runtime error 2: open kzo-mupt.004: file not found\n",
          "tovel: the run failed: 'old.mkv' and 'old.vgm' are kept as they were\n"},
         {{"old.mkv", Expect::kBytes, "old"}, {"old.vgm", Expect::kBytes, "old"}}},
        {"a failed run's shorter recordings left without a word",
         failing({}),
         {"--record", "new.mkv", "--record-opl", "new.vgm"},
         pc::kDosFileNotFound,
         {"tovel: the run failed: 'new.mkv' and 'new.vgm' hold what it recorded\n"},
         {{"new.mkv", Expect::kRecording}, {"new.vgm", Expect::kVgm}}},
        {"a failed run replaces the one earlier file and says nothing of the other",
         failing({"old.vgm"}),
         {"--record", "new.mkv", "--record-opl", "old.vgm"},
         pc::kDosFileNotFound,
         {"tovel: the run failed: 'old.vgm' is kept as it was; 'new.mkv' holds what it "
          "recorded\n"},
         {{"old.vgm", Expect::kBytes, "old"}, {"new.mkv", Expect::kRecording}}},
        {"a clip that starts after the run's end exits 0 and replaces the VGM with an empty one",
         [](const fs::path& dir) { WriteFile(dir / "clip.vgm", "old"); },
         {"--from", "500", "--record", "clip.mkv", "--record-opl", "clip.vgm"},
         pc::kExitCannotRecord,
         {"tovel: nothing recorded to 'clip.mkv': the run ended at ",
          "tovel: nothing recorded to 'clip.vgm': the run ended at ",
          " s, before --from 500.00 s\n", "tovel: the run failed: 'clip.vgm' is kept as it was\n"},
         {{"clip.vgm", Expect::kBytes, "old"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        TempDirectory dir;
        WriteData(dir.path() / "data");
        c.setup(dir.path());
        std::set<std::string> expected = Entries(dir.path());
        std::vector<std::string> arguments = kQuickRun;
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const RunResult run = RunTovel(dir.path(), arguments);
        ASSERT_TRUE(run.code.has_value()) << "the run did not end";
        EXPECT_EQ(*run.code, c.code) << run.errors;
        for (const std::string& line : c.says)
            EXPECT_NE(run.errors.find(line), std::string::npos) << line << "\n" << run.errors;
        for (const Expect& e : c.after) {
            expected.insert(e.name);
            EXPECT_EQ(Check(dir.path(), e), "") << e.name;
        }
        EXPECT_EQ(Entries(dir.path()), expected) << "nothing else, no temporary file";
    }
}

// Waits until child has n files open in directory (its outputs, checked and created).
bool WaitForOpenFiles(ChildProcess& child, const fs::path& directory, std::size_t n) {
    while (child.running() && OpenFilesIn(directory, child.pid()).size() < n) {
        child.Wait(0ms);
        std::this_thread::sleep_for(1ms);
    }
    return child.running();
}

// A directory on the outputs' path swapped for a link elsewhere once the run has checked it
// and made its files: the run must write where it checked or nowhere.
TEST(OutputFiles, ADirectorySwappedDuringTheRunRedirectsNoOutput) {
    TempDirectory dir;
    WriteData(dir.path() / "data");
    const fs::path out = dir.path() / "user" / "out";
    fs::create_directories(out);
    fs::create_directory(dir.path() / "victim");
    for (const char* name : {"run.mkv", "run.vgm"}) {
        WriteFile(out / name, "old");
        WriteFile(dir.path() / "victim" / name, "victim's");
    }
    ChildProcess::Setup setup;
    setup.args = {TOVEL_BINARY};
    setup.args.insert(setup.args.end(), kQuickRun.begin(), kQuickRun.end());
    for (const char* arg : {"--record", "user/out/run.mkv", "--record-opl", "user/out/run.vgm"})
        setup.args.push_back(arg);
    setup.directory = dir.path();
    setup.errors = dir.path() / "data" / "errors.txt";
    ChildProcess tovel(setup);
    ASSERT_TRUE(WaitForOpenFiles(tovel, out, 2)) << "the run ended before its files were open";
    fs::rename(out, dir.path() / "user" / "moved");
    fs::create_directory_symlink("../victim", out);
    const std::optional<int> code = tovel.Wait(kRunLimit);
    const std::string errors = ReadFile(setup.errors);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, pc::kExitCannotRecord) << errors;
    EXPECT_NE(errors.find("cannot write 'user/out/run.mkv': its directory was moved or replaced "
                          "during the run"),
              std::string::npos)
        << errors;
    for (const char* name : {"run.mkv", "run.vgm"}) {
        EXPECT_EQ(ReadFile(dir.path() / "victim" / name), "victim's") << "written through the link";
        EXPECT_EQ(ReadFile(dir.path() / "user" / "moved" / name), "old");
    }
    const std::set<std::string> files = {"run.mkv", "run.vgm"};
    EXPECT_EQ(Entries(dir.path() / "victim"), files) << "no temporary file";
    EXPECT_EQ(Entries(dir.path() / "user" / "moved"), files) << "no temporary file";
}

// Where files cannot be unnamed (network and FAT file systems), a run killed outright
// leaves its files under their hidden names; the next run removes those, and only those.
TEST(OutputFiles, AKilledRunsTemporaryFilesGoWithTheNextRun) {
    if (!kCanHideUnnamedFiles) GTEST_SKIP() << "no filter for this architecture";
    constexpr uid_t kNobody = 65534;
    const bool root = ::geteuid() == 0;
    struct Case {
        const char* fault;
        std::function<void(const fs::path&)> plant;  // besides the killed run's files
        std::set<std::string> stays;                 // of what was planted
    };
    // Kept open and locked as a run still writing it keeps it, while the next run looks.
    int inUse = -1;
    const std::vector<Case> cases = {
        {"the killed run's hidden files stay for good", [](const fs::path&) {}, {}},
        {"another program's hidden file of a like name removed",
         [](const fs::path& dir) { WriteFile(dir / ".run.vgm.Ab12Cd", "rsync's"); },
         {".run.vgm.Ab12Cd"}},
        {"a file of a run still writing removed",
         [&](const fs::path& dir) {
             WriteFile(dir / ".other.vgm.tovel-Ab12Cd", "being written");
             inUse = ::open((dir / ".other.vgm.tovel-Ab12Cd").c_str(), O_RDONLY | O_CLOEXEC);
             ::flock(inUse, LOCK_EX);
         },
         {".other.vgm.tovel-Ab12Cd"}},
        {"another user's file of our name removed",
         [&](const fs::path& dir) {
             WriteFile(dir / ".their.vgm.tovel-Ab12Cd", "theirs");
             if (root) ::chown((dir / ".their.vgm.tovel-Ab12Cd").c_str(), kNobody, kNobody);
         },
         root ? std::set<std::string>{".their.vgm.tovel-Ab12Cd"} : std::set<std::string>{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        TempDirectory dir;
        WriteData(dir.path() / "data");
        const std::set<std::string> before = Entries(dir.path());
        ChildProcess::Setup setup;
        setup.args = {TOVEL_BINARY};
        setup.args.insert(setup.args.end(), kQuickRun.begin(), kQuickRun.end());
        for (const char* arg : {"--record", "run.mkv", "--record-opl", "run.vgm"})
            setup.args.push_back(arg);
        setup.directory = dir.path();
        setup.beforeExec = WithoutUnnamedFiles;
        {
            ChildProcess killed(setup);
            ASSERT_TRUE(WaitForOpenFiles(killed, dir.path(), 2)) << "the run ended early";
            killed.Signal(SIGKILL);
            ASSERT_EQ(killed.Wait(kRunLimit), -SIGKILL);
        }
        std::set<std::string> left = Entries(dir.path());
        for (const std::string& name : before) left.erase(name);
        ASSERT_EQ(left.size(), 2u) << "the killed run's two hidden files";
        c.plant(dir.path());
        setup.args = {TOVEL_BINARY};
        setup.args.insert(setup.args.end(), kQuickRun.begin(), kQuickRun.end());
        for (const char* arg : {"--record-opl", "next.vgm"}) setup.args.push_back(arg);
        setup.errors = dir.path() / "data" / "errors.txt";
        ChildProcess next(setup);
        const std::optional<int> code = next.Wait(kRunLimit);
        const std::string errors = ReadFile(setup.errors);
        fs::remove(setup.errors);
        EXPECT_EQ(code, pc::kExitOk) << errors;
        for (const std::string& name : left)
            EXPECT_NE(errors.find("removed '" + name + "', left by a run that was killed"),
                      std::string::npos)
                << errors;
        std::set<std::string> expected = before;
        expected.insert("next.vgm");
        expected.insert(c.stays.begin(), c.stays.end());
        EXPECT_EQ(Entries(dir.path()), expected);
        if (inUse >= 0) ::close(inUse);
        inUse = -1;
    }
}

}  // namespace
}  // namespace tovel::test
