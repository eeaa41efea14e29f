// Programs that the end-to-end tests start: a child with its own environment, working
// directory and output files, waited for with a time limit, and ended only by its own id.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace tovel::test {

inline bool HaveProgram(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

class ChildProcess {
  public:
    struct Setup {
        std::vector<std::string> args;                         // args[0] is the program
        std::vector<std::pair<std::string, std::string>> env;  // set on top of ours
        std::vector<std::string> unsetEnv;
        std::filesystem::path directory = ".";
        std::filesystem::path output = "/dev/null";  // standard output
        std::filesystem::path errors = "/dev/null";  // standard error
        enum class Output { File, AppendedFile, Closed, ReaderGone };
        // Or the file appended to (>>), no standard output, or a pipe nobody reads.
        Output outputKind = Output::File;
        std::optional<uid_t> user;        // the child runs as this user (and its group) instead
        std::vector<int> ignoredSignals;  // as nohup or a script's background job leaves them
        std::vector<std::pair<int, rlim_t>> limits;  // setrlimit's resources, as ulimit sets them
        int inputPipe = -1;   // standard input from this descriptor rather than /dev/null
        int outputPipe = -1;  // standard output to this descriptor rather than output
        // Called in the child just before exec (async-signal-safe calls only); false ends it.
        bool (*beforeExec)() = nullptr;
    };

    explicit ChildProcess(const Setup& setup) {
        pid_ = ::fork();
        if (pid_ != 0) return;
        // The child: only async-signal-safe work until exec, apart from building args.
        ::setpgid(0, 0);  // its own group: a terminal's Ctrl+C is not for it
        const int out =
            ::open(setup.output.c_str(),
                   O_WRONLY | O_CREAT |
                       (setup.outputKind == Setup::Output::AppendedFile ? O_APPEND : O_TRUNC),
                   0644);
        const int err = ::open(setup.errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int in = ::open("/dev/null", O_RDONLY);
        if (out < 0 || err < 0 || in < 0 || ::chdir(setup.directory.c_str()) != 0) ::_exit(127);
        ::dup2(setup.inputPipe >= 0 ? setup.inputPipe : in, 0);
        ::dup2(setup.outputPipe >= 0 ? setup.outputPipe : out, 1);
        ::dup2(err, 2);
        if (setup.outputKind == Setup::Output::Closed) {
            ::close(1);
        } else if (setup.outputKind == Setup::Output::ReaderGone) {
            int fds[2];
            if (::pipe(fds) != 0) ::_exit(127);
            ::close(fds[0]);
            ::dup2(fds[1], 1);
            ::close(fds[1]);
        }
        // Signals as a shell would leave them, whatever the test runner does with its own.
        for (const int signal : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXFSZ})
            ::signal(signal, SIG_DFL);
        for (const int signal : setup.ignoredSignals) ::signal(signal, SIG_IGN);
        if (setup.user && (::setgroups(0, nullptr) != 0 || ::setgid(*setup.user) != 0 ||
                           ::setuid(*setup.user) != 0))
            ::_exit(127);
        for (const auto& [resource, value] : setup.limits) {
            const rlimit limit{value, value};
            if (::setrlimit(resource, &limit) != 0) ::_exit(127);
        }
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        for (const auto& [name, value] : setup.env) ::setenv(name.c_str(), value.c_str(), 1);
        for (const auto& name : setup.unsetEnv) ::unsetenv(name.c_str());
        std::vector<char*> argv;
        for (const auto& arg : setup.args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        if (setup.beforeExec && !setup.beforeExec()) ::_exit(127);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }

    // A child still running is asked to end (so that Xvfb removes its lock file), then
    // killed.
    ~ChildProcess() {
        if (!running()) return;
        ::kill(pid_, SIGTERM);
        if (!Wait(std::chrono::seconds(3))) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    bool running() const { return pid_ > 0 && !status_; }

    // The exit code, or nullopt when the child is still running at the limit (or was
    // ended by a signal: then -signal).
    std::optional<int> Wait(std::chrono::milliseconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (running()) {
            int status = 0;
            const pid_t done = ::waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
                break;
            }
            if (std::chrono::steady_clock::now() >= until) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return status_;
    }

    void Signal(int signal) {
        if (running()) ::kill(pid_, signal);
    }

    // Signals the child and waits until the signal has been taken (it is no longer pending),
    // so that one sent after it is not merged into it however loaded the machine is. The
    // child must not be blocking the signal.
    void SignalAndWaitTaken(int signal) {
        Signal(signal);
        while (running() && Pending(signal)) {
            Wait(std::chrono::milliseconds(0));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

  private:
    // True while signal waits for the child, process-wide or on one of its threads.
    bool Pending(int signal) const {
        const std::string base = "/proc/" + std::to_string(pid_);
        const auto pendingIn = [signal](const std::filesystem::path& status) {
            std::ifstream in(status);
            std::string line;
            while (std::getline(in, line)) {
                if (!line.starts_with("ShdPnd:") && !line.starts_with("SigPnd:")) continue;
                const unsigned long long mask =
                    std::stoull(line.substr(line.find(':') + 1), nullptr, 16);
                if (mask & (1ULL << (signal - 1))) return true;
            }
            return false;
        };
        std::error_code ec;
        for (const auto& task : std::filesystem::directory_iterator(base + "/task", ec))
            if (pendingIn(task.path() / "status")) return true;
        return pendingIn(base + "/status");
    }

    pid_t pid_ = -1;
    std::optional<int> status_;
};

// An X server of its own (scripts/lib/with-xvfb), taking connections, for the life of the
// object: the helper stops it when its standard input ends, which is also when the test
// process ends however it does.
class VirtualDisplay {
  public:
    VirtualDisplay() {
        int input[2];
        int output[2];
        if (::pipe2(input, O_CLOEXEC) != 0) return;
        if (::pipe2(output, O_CLOEXEC) != 0) {
            ::close(input[0]);
            ::close(input[1]);
            return;
        }
        ChildProcess::Setup setup;
        setup.args = {TOVEL_SOURCE_DIR "/scripts/lib/with-xvfb", "--screen", "1600x1200x24",
                      "--serve"};
        setup.inputPipe = input[0];
        setup.outputPipe = output[1];
        helper_.emplace(setup);
        ::close(input[0]);
        ::close(output[1]);
        helperInput_ = input[1];
        // "DISPLAY PID" on one line, then the end of the helper's output.
        std::string line;
        char c = 0;
        while (::read(output[0], &c, 1) == 1 && c != '\n') line += c;
        ::close(output[0]);
        const std::size_t space = line.find(' ');
        if (space == std::string::npos) return;
        name_ = line.substr(0, space);
        serverPid_ = std::stoi(line.substr(space + 1));
    }
    ~VirtualDisplay() {
        if (helperInput_ >= 0) ::close(helperInput_);
        if (helper_) helper_->Wait(std::chrono::seconds(10));  // then ChildProcess ends it
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // Empty when the server did not start.
    const std::string& name() const { return name_; }
    pid_t serverPid() const { return serverPid_; }

    // SIGKILL: the server gone, as when it crashes; SIGSTOP: a server that answers nobody.
    void SignalServer(int signal) {
        if (serverPid_ > 0) ::kill(serverPid_, signal);
    }

  private:
    std::optional<ChildProcess> helper_;
    int helperInput_ = -1;
    std::string name_;
    pid_t serverPid_ = -1;
};

}  // namespace tovel::test
