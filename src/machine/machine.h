// The emulated PC behind pc.h: one machine for every host. The host supplies time pacing,
// console output and input; observers (the host, recorders, tests) see every displayed
// frame and every sound-chip write with its machine time.
//
// Time passes only where the program polls or reads the disk. A clock or status-port read
// costs no time of its own; where the program has read the same answer twice in a row with
// nothing between, it is in a loop that asks again for as long as the answer stays, so the
// third read jumps machine time to the moment that answer changes and returns the new one.
// A single repeat is not enough: the first read of a new wait repeats the last answer of
// the wait before it, and may be all that wait needs. (Three waits in a row whose middle
// one ends on its first read, with nothing between, would still look like one loop.) A
// keyboard-port read and a DOS open or read cost the time stated in MachineConfig.
// Computing takes no machine time, so a run is exact and as fast as the host lets it be.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "machine/dos_files.h"
#include "machine/heap.h"
#include "machine/input.h"
#include "machine/keyboard.h"
#include "machine/machine_time.h"
#include "machine/pc.h"
#include "machine/random.h"
#include "machine/text_screen.h"
#include "machine/vga.h"

namespace pc {

class LastFrame;
class Machine;

// What the display shows in one VGA frame: mode 13h's pixels through the colour table, or
// in text mode the text screen (whose cursor blinks with the frame number).
struct FrameView {
    std::int64_t number = 0;  // VGA frame since power-on
    Nanos time = 0;           // the start of its vertical sync, when it is shown
    std::uint8_t mode = kModeGraphics;
    std::span<const std::uint8_t, kScreenBytes> pixels;
    const Dac::Table* dac = nullptr;
    const TextScreen* text = nullptr;
    bool textMode() const { return mode != kModeGraphics; }
};

class MachineObserver {
  public:
    virtual ~MachineObserver() = default;
    virtual void OnFrame(const FrameView& /*frame*/) {}
    virtual void OnChipWrite(Nanos /*time*/, std::uint8_t /*reg*/, std::uint8_t /*value*/) {}
    // After every value written to the colour table's data port: values that are replaced
    // before the next displayed frame are seen here only.
    virtual void OnDacWrite(Nanos /*time*/, const Dac::Table& /*table*/) {}
    virtual void OnVideoMode(Nanos /*time*/, std::uint8_t /*mode*/) {}
    // A key down, up or Ctrl-Break taken, from the host or a played-back log (not the
    // keyboard's own typematic repeats): the run's input.
    virtual void OnInput(const InputEvent& /*event*/) {}
    // The program says a scene of its own starts here (pc::SceneStart).
    virtual void OnScene(Nanos /*time*/, std::string_view /*name*/) {}
    // A player's seek: this run goes from power-on to moment without pacing the host, and
    // plays from there. Told before the run's first step, every observer of it told.
    virtual void OnSeek(Nanos /*moment*/) {}
    // The program has ended: the display as it left it (the frame it would show next),
    // told just before OnPowerOff.
    virtual void OnFinalScreen(const FrameView& /*screen*/) {}
    virtual void OnPowerOff(Nanos /*time*/) {}  // the program has ended
};

// A player's seek asked for by the host (Machine::RequestSeek), thrown out of the program
// once the host's pace returns: the player runs a new machine to the moment.
struct SeekRequest {
    Nanos moment = 0;
};

class Host : public MachineObserver {
  public:
    // Machine time is about to reach t: a real-time host waits for it and delivers input.
    virtual void PaceTo(Machine& machine, Nanos t) = 0;
    virtual void ConsoleWrite(std::string_view text) = 0;
    // A mode set, into either mode, has cleared the text screen.
    virtual void ConsoleClear() = 0;
};

// A period hard disk as DOS reads the data files through it: opening a file costs an
// average access (seek, rotation and the directory look-up), and a read its bytes at the
// disk's sustained transfer rate.
struct DiskTiming {
    Nanos open = 0;
    std::int64_t bytesPerSecond = 0;  // 0: reads take no time
    Nanos ReadTime(std::uint32_t bytes) const {
        return bytesPerSecond > 0 ? static_cast<Nanos>(bytes) * kNanosPerSecond / bytesPerSecond
                                  : 0;
    }
};
inline constexpr DiskTiming kPeriodHardDisk{.open = 28'000'000, .bytesPerSecond = 1'000'000};

struct MachineConfig {
    std::filesystem::path dataDirectory = ".";
    std::uint32_t heapBytes = Heap::kDefaultCapacity;
    // The machine time one read of the keyboard data port takes, so that a loop that only
    // polls that port runs at a period PC's pace. The program's runner sets it.
    Nanos keyboardReadTime = 0;
    // What a DOS open and read cost in machine time.
    DiskTiming disk = kPeriodHardDisk;
};

class Machine {
  public:
    Machine(Host& host, MachineConfig config = {});
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    static Machine& Current();  // the machine that pc.h reaches

    void AddObserver(MachineObserver* observer);
    void RemoveObserver(MachineObserver* observer);

    // --- what pc.h calls -------------------------------------------------------------
    std::span<std::uint8_t, kScreenBytes> Screen() { return screen_; }
    void SetVideoMode(std::uint8_t mode);
    void PortOut(std::uint16_t port, std::uint8_t value);
    std::uint8_t PortIn(std::uint16_t port);
    TimeOfDay ReadClock();
    void ReleaseTimeSlice();
    void HookTimerTick(std::function<void()> handler);
    void UnhookTimerTick();
    bool TimerTickHooked() const { return static_cast<bool>(timerHook_); }
    DosResult FileOpen(std::string_view name);
    DosResult FileRead(FileHandle file, std::span<std::uint8_t> into);
    bool KeyPressed();
    std::uint16_t ReadKey();
    void Write(std::string_view text);
    // A line of DOS's own on the text screen (a run-time error), not on standard output,
    // which the entry gives its own line.
    void WriteDosLine(std::string_view text);
    void AddExitProc(std::function<void()> proc);
    // Tells the observers where a scene starts; no time passes and no polling count
    // starts again, so that no wait of the program changes.
    void MarkScene(std::string_view name);

    // --- what hosts and tests use ----------------------------------------------------
    Nanos now() const { return now_; }
    std::int64_t ticks() const { return ticks_; }
    std::uint8_t videoMode() const { return mode_; }
    const Dac& dac() const { return dac_; }
    const TextScreen& text() const { return text_; }
    // The frame the display shows next, as it stands now.
    FrameView View() const;
    const Keyboard& keyboard() const { return keyboard_; }
    Heap& heap() { return heap_; }
    DosFiles& files() { return files_; }
    RandomGenerator& random() { return random_; }
    const MachineConfig& config() const { return config_; }

    // Moves machine time forward to t, running every tick, frame and scheduled event on
    // the way in time order.
    void AdvanceTo(Nanos t);
    // A player's seek: the host is not paced before moment (headless, the run passes there
    // as fast as it can), and the observers are told (OnSeek). Before the run's first step.
    void PlayFrom(Nanos moment);
    Nanos playFrom() const { return playFrom_; }
    // From the host while it paces: once its pace returns, the program is left with a
    // SeekRequest for the player to catch.
    void RequestSeek(Nanos moment) { seekRequest_ = moment; }

    // Runs action at machine time t (input of a headless run, for example); an action
    // may schedule more.
    void Schedule(Nanos t, std::function<void(Machine&)> action);
    std::size_t scheduledEvents() const { return events_.size(); }

    // Input as the PC's keyboard and BIOS take it. A key that makes a keystroke enters
    // the queue; Shift, Ctrl, Alt and the lock keys only reach port 60h; Ctrl-Break (and
    // Ctrl+C) is a break, not a keystroke. A key held repeats as the keyboard's typematic
    // does (kTypematicDelay, kTypematicRateHz; a repeat of Ctrl-Break is one more break).
    //
    // Enter is a real-time host's: called while the host paces (Host::PaceTo), the input
    // happens at the time being paced to, before anything else there, just as the same
    // event scheduled by ScheduleInput would; elsewhere it is ignored.
    void Enter(InputKind kind, std::uint8_t scanCode, std::uint8_t character = 0);
    // Input at its own time: a played-back log, the command line's held keys.
    void ScheduleInput(const InputEvent& event);
    // What Enter has taken so far, in order.
    const InputLog& enteredInput() const { return entered_; }

    // Input at once, for tests and the machine's own use: a press does not repeat.
    void PressKey(std::uint8_t scanCode, std::uint8_t character);
    void PressShiftKey(std::uint8_t scanCode);
    void ReleaseKey(std::uint8_t scanCode);
    void PressCtrlBreak(std::uint8_t scanCode);

    // Whether the next clock tick falls at machine time t.
    bool TickAt(Nanos t) const { return t == TickTime(ticks_ + 1); }
    // Whether a real-time host may reach machine time t without waiting for it: t starts a
    // frame and no tick, and that frame shows nothing new (when the host shows no frame,
    // onShow null, or when it looks exactly like onShow, in either mode). Nothing runs
    // before it, so nothing seen or heard comes early, and whatever changes next waits
    // for its own time: held pictures cost a wake-up per clock tick, not per frame.
    bool FrameNeedsNoWait(Nanos t, const LastFrame* onShow) const;

    // Ctrl-Break, safe to call from a signal handler. The first is acted on at the next
    // text write or keystroke taken; a second one ends the program at the next call.
    void RequestBreak();
    void RequestImmediateBreak();
    bool ImmediateBreakRequested() const { return breakRequests_.load() >= 2; }
    bool BreakRequested() const { return breakRequests_.load() > 0; }

    // Runs the exit procedures once and tells the observers that the program has ended;
    // every observer hears it, and the first one that fails ends the program after all.
    void PowerOff();

    // Counts for tests and benchmarks: retraces waited out on the status port, and reads
    // of the keyboard port.
    std::int64_t retraceWaits() const { return retraceWaits_; }
    std::int64_t keyboardPortReads() const { return keyboardReads_; }

  private:
    enum class Poll { None, Clock, Status };

    void NoteActivity() {
        lastPoll_ = Poll::None;
        repeats_ = 0;
    }
    // Whether this read is the third in a row of the same answer, and so part of a loop.
    bool InPollingLoop(Poll poll, std::uint8_t answer) const {
        return lastPoll_ == poll && lastAnswer_ == answer && repeats_ >= 2;
    }
    void NotePoll(Poll poll, std::uint8_t answer);
    // The host paces to t; input it enters meanwhile happens at t.
    void Pace(Nanos t);
    void CheckImmediateBreak();
    void Apply(const InputEvent& event);
    // The key's press again (a typematic repeat).
    void Press(const InputEvent& down);
    void ScheduleRepeat(const InputEvent& down, Nanos at, std::uint64_t generation);
    [[noreturn]] void EndWithBreak();
    void PresentFrame(std::int64_t number);
    std::uint8_t StatusRegister() const;
    std::int64_t HundredthsSinceMidnight() const;

    Host& host_;
    MachineConfig config_;
    std::vector<MachineObserver*> observers_;

    Nanos now_ = 0;
    std::int64_t ticks_ = 0;
    std::int64_t nextFrame_ = 0;
    std::multimap<Nanos, std::function<void(Machine&)>> events_;

    std::uint8_t mode_ = kModeText;
    std::vector<std::uint8_t> screenMemory_;
    std::span<std::uint8_t, kScreenBytes> screen_;
    Dac dac_;
    TextScreen text_;
    std::uint8_t textAttribute_ = kLightGreyOnBlack;  // the console's colours
    std::uint8_t oplIndex_ = 0;

    Poll lastPoll_ = Poll::None;
    std::uint8_t lastAnswer_ = 0;
    int repeats_ = 0;  // reads in a row, up to the last, that gave lastAnswer_
    std::int64_t retraceWaits_ = 0;
    std::int64_t keyboardReads_ = 0;

    std::function<void()> timerHook_;
    Keyboard keyboard_;
    // The key that repeats, while held: each new press or its release starts another
    // generation, which ends the repeats of the one before.
    std::uint8_t typematicScanCode_ = 0;
    std::uint64_t typematicGeneration_ = 0;
    Nanos playFrom_ = 0;
    std::optional<Nanos> seekRequest_;
    bool pacing_ = false;
    Nanos pacingTo_ = 0;
    InputLog entered_;
    Heap heap_;
    DosFiles files_;
    RandomGenerator random_;
    std::vector<std::function<void()>> exitProcs_;
    bool poweredOff_ = false;

    std::atomic<int> breakRequests_{0};
    Machine* previous_ = nullptr;
};

}  // namespace pc
