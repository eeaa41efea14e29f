// scripts/lib/with-xvfb, the X server of the benches and the window's tests: the command
// runs with DISPLAY on a server that takes connections, and however the helper ends (the
// command's end, a signal, killed outright, a stopped server, a served display whose user
// goes) no server and no command is left behind.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "e2e/child_process.h"

namespace tovel::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const char kHelper[] = TOVEL_SOURCE_DIR "/scripts/lib/with-xvfb";
constexpr int kCommandExit = 3;

// A process that has ended, whether or not its parent has taken its status yet.
bool Ended(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    const std::size_t end = text.rfind(')');
    return end == std::string::npos || text.compare(end + 2, 1, "Z") == 0;
}

// Waits for the end of pid; a server goes as soon as it has been told to, but a loaded
// machine may take its time.
bool EndsSoon(pid_t pid) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!Ended(pid)) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

class WithXvfbTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* program : {"Xvfb", "xdotool", "setpriv"})
            if (!HaveProgram(program)) GTEST_SKIP() << program << " is not installed";
        work_ = fs::temp_directory_path() / ("tovel-with-xvfb-" + std::to_string(::getpid()));
        fs::remove_all(work_);
        fs::create_directories(work_);
    }
    void TearDown() override {
        if (!work_.empty()) fs::remove_all(work_);
    }
    fs::path work_;
};

TEST_F(WithXvfbTest, LeavesNoServerOrCommandBehind) {
    enum class End { kCommandEnds, kTerm, kKilled, kServerStopped };
    struct Case {
        const char* fault;
        End end;
    };
    const Case cases[] = {
        {"the server outlives a command that ends", End::kCommandEnds},
        {"a helper ended by SIGTERM leaves its server or command running", End::kTerm},
        {"a helper killed outright leaves its server or command running", End::kKilled},
        {"a stopped server is left behind, never taking its TERM", End::kServerStopped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        const fs::path seen = work_ / "seen";
        fs::remove(seen);
        // The command says who it is and where, only once its display answers.
        const std::string command =
            "xdotool getdisplaygeometry >/dev/null || exit 9; "
            "echo \"$$ $XVFB_PID $DISPLAY\" >seen.part && mv seen.part seen; " +
            std::string(c.end == End::kCommandEnds ? "exit " + std::to_string(kCommandExit)
                                                   : "exec sleep 60");
        ChildProcess::Setup setup;
        setup.args = {kHelper, "--screen", "640x480x24", "sh", "-c", command};
        setup.directory = work_;
        setup.errors = work_ / "errors.txt";
        ChildProcess helper(setup);
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!fs::exists(seen) && helper.running() &&
               std::chrono::steady_clock::now() < deadline) {
            helper.Wait(0ms);
            std::this_thread::sleep_for(10ms);
        }
        std::ifstream in(seen);
        pid_t commandPid = 0;
        pid_t serverPid = 0;
        std::string display;
        ASSERT_TRUE(in >> commandPid >> serverPid >> display)
            << "the command never saw its display answer: "
            << std::ifstream(work_ / "errors.txt").rdbuf();

        std::optional<int> code;
        switch (c.end) {
            case End::kCommandEnds:
                code = helper.Wait(20s);
                EXPECT_EQ(code, kCommandExit) << "the helper's status is not its command's";
                break;
            case End::kServerStopped:
                ::kill(serverPid, SIGSTOP);
                [[fallthrough]];
            case End::kTerm:
                helper.Signal(SIGTERM);
                code = helper.Wait(20s);
                EXPECT_EQ(code, 128 + SIGTERM) << "the helper does not end with its command";
                break;
            case End::kKilled:
                helper.Signal(SIGKILL);
                helper.Wait(20s);
                break;
        }
        EXPECT_TRUE(EndsSoon(serverPid)) << "the server is left running";
        EXPECT_TRUE(EndsSoon(commandPid)) << "the command is left running";
        if (!Ended(serverPid)) ::kill(serverPid, SIGKILL);
        if (!Ended(commandPid)) ::kill(commandPid, SIGKILL);
    }
}

TEST_F(WithXvfbTest, AServedDisplayEndsWhenItsUserGoes) {
    std::string display;
    pid_t serverPid = 0;
    {
        VirtualDisplay served;
        display = served.name();
        serverPid = served.serverPid();
        ASSERT_FALSE(display.empty()) << "Xvfb did not start";
        EXPECT_TRUE(
            std::system(
                ("DISPLAY=" + display + " xdotool getdisplaygeometry >/dev/null").c_str()) == 0)
            << "the served display does not answer";
    }
    EXPECT_TRUE(Ended(serverPid)) << "the server outlives the display's user";
}

}  // namespace
}  // namespace tovel::test
