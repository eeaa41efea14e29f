// The Machine: time, display, keyboard, files, heap and program end, for every host.
#include "machine/machine.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "machine/frames.h"
#include "machine/program_end.h"

namespace pc {
namespace {

// One per thread: a player runs a machine of its own aside (app/player.h) while another
// waits in its pace, each with its program's globals.
thread_local Machine* current = nullptr;

// DOS turns the BIOS tick count into hundredths of a second since midnight.
constexpr std::int64_t kHundredthsNumerator = 5 * 65'536;
// The PC's timer runs at 1,193,180 Hz and ticks every 65,536 counts, so a tick is 100 * 65,536 /
// 1,193,180 hundredths, about 5.49; dividing both sides by 20 gives these two numbers.
constexpr std::int64_t kHundredthsDenominator = 59'659;
constexpr std::int64_t kHundredthsPerDay = 24LL * 60 * 60 * 100;

constexpr std::uint8_t kFloatingBus = 0xFF;

}  // namespace

Machine::Machine(Host& host, MachineConfig config)
    : host_(host),
      config_(std::move(config)),
      screenMemory_(kScreenBytes),
      screen_(screenMemory_.data(), kScreenBytes),
      heap_(config_.heapBytes),
      files_(config_.dataDirectory),
      previous_(current) {
    current = this;
    // The console writes in the colours it finds under the cursor, without blinking.
    textAttribute_ = text_.At(text_.cursorRow(), text_.cursorColumn()).attribute &
                     static_cast<std::uint8_t>(~kAttributeBlink);
    observers_.push_back(&host_);
}

Machine::~Machine() {
    // Machines nest: each puts back the one that was current before it, so they must be destroyed
    // in the reverse order of their creation.
    current = previous_;
}

Machine& Machine::Current() {
    if (!current) throw std::logic_error("no machine is running");
    return *current;
}

void Machine::AddObserver(MachineObserver* observer) {
    observers_.push_back(observer);
}

void Machine::RemoveObserver(MachineObserver* observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

// --- time ------------------------------------------------------------------------------

void Machine::Schedule(Nanos t, std::function<void(Machine&)> action) {
    // A time already past becomes now, so the clock never runs backwards. Events for the same time
    // run in the order they were scheduled, as the multimap keeps equal keys in order of
    // insertion.
    events_.emplace(std::max(t, now_), std::move(action));
}

void Machine::AdvanceTo(Nanos target) {
    CheckImmediateBreak();
    while (true) {
        const Nanos tickAt = TickTime(ticks_ + 1);
        const Nanos frameAt = VsyncStart(nextFrame_);
        const Nanos eventAt =
            events_.empty() ? std::numeric_limits<Nanos>::max() : events_.begin()->first;
        const Nanos next = std::min({tickAt, frameAt, eventAt});
        if (next > target) break;

        Pace(next);
        now_ = next;
        CheckImmediateBreak();
        if (eventAt == next) {
            auto action = std::move(events_.begin()->second);
            events_.erase(events_.begin());
            action(*this);
            CheckImmediateBreak();
        } else if (tickAt == next) {
            ++ticks_;
            if (timerHook_) {
                // The interrupt's port writes are not the program's: a busy loop it
                // interrupts is still the same busy loop.
                const Poll interrupted = lastPoll_;
                const int repeats = repeats_;
                timerHook_();
                lastPoll_ = interrupted;
                repeats_ = repeats;
            }
        } else {
            PresentFrame(nextFrame_);
            ++nextFrame_;
        }
    }
    if (target > now_) {
        Pace(target);
        now_ = target;
    }
}

void Machine::PlayFrom(Nanos moment) {
    playFrom_ = moment;
    for (MachineObserver* observer : observers_) observer->OnSeek(moment);
}

void Machine::Pace(Nanos t) {
    if (t < playFrom_) return;
    pacing_ = true;
    pacingTo_ = t;
    try {
        host_.PaceTo(*this, t);
    } catch (...) {
        pacing_ = false;
        throw;
    }
    pacing_ = false;
    if (seekRequest_) {
        const Nanos moment = *seekRequest_;
        seekRequest_.reset();
        throw SeekRequest{moment};
    }
}

FrameView Machine::View() const {
    return {nextFrame_, now_, mode_, screen_, &dac_.table(), &text_};
}

bool Machine::FrameNeedsNoWait(Nanos t, const LastFrame* onShow) const {
    if (TickAt(t) || !IsFrameStart(t)) return false;
    return !onShow || onShow->Same(View());
}

void Machine::PresentFrame(std::int64_t number) {
    FrameView frame = View();
    frame.number = number;
    for (MachineObserver* observer : observers_) observer->OnFrame(frame);
}

std::int64_t Machine::HundredthsSinceMidnight() const {
    // Multiplying first keeps the fraction until the division: 18 ticks give 98 hundredths and 19
    // give 104. The remainder starts the count again at midnight.
    return ticks_ * kHundredthsNumerator / kHundredthsDenominator % kHundredthsPerDay;
}

void Machine::NotePoll(Poll poll, std::uint8_t answer) {
    // A changed answer starts at 1, since this read is the first of its run. After 7 and 7 the
    // count is 2, and a third read about to give 7 jumps ahead.
    repeats_ = lastPoll_ == poll && lastAnswer_ == answer ? repeats_ + 1 : 1;
    lastPoll_ = poll;
    lastAnswer_ = answer;
}

TimeOfDay Machine::ReadClock() {
    // Comparing the hundredths alone is enough: a tick adds 5 or 6 of them, so their last two
    // digits differ after each tick.
    if (InPollingLoop(Poll::Clock, static_cast<std::uint8_t>(HundredthsSinceMidnight() % 100))) {
        AdvanceTo(TickTime(ticks_ + 1));  // the hundredths change at every tick
    }
    const std::int64_t sinceMidnight = HundredthsSinceMidnight();
    TimeOfDay time;
    time.hundredths = static_cast<std::uint8_t>(sinceMidnight % 100);
    time.seconds = static_cast<std::uint8_t>(sinceMidnight / 100 % 60);
    time.minutes = static_cast<std::uint8_t>(sinceMidnight / 6000 % 60);
    time.hours = static_cast<std::uint8_t>(sinceMidnight / 360000);
    NotePoll(Poll::Clock, time.hundredths);
    return time;
}

void Machine::ReleaseTimeSlice() {
    // Plain DOS returns at once; polling around it keeps counting as one busy loop.
    CheckImmediateBreak();
}

std::uint8_t Machine::StatusRegister() const {
    return InVsync(now_) ? kStatusVerticalRetrace : 0;
}

// --- display ---------------------------------------------------------------------------

void Machine::SetVideoMode(std::uint8_t mode) {
    NoteActivity();
    mode_ = mode;
    std::fill(screenMemory_.begin(), screenMemory_.end(), 0);
    dac_.Reset();
    if (mode == kModeText) text_.Clear();
    nextFrame_ = FramesStartedAt(now_);
    for (MachineObserver* observer : observers_) observer->OnVideoMode(now_, mode);
    host_.ConsoleClear();  // into either mode: the text screen is gone
}

void Machine::PortOut(std::uint16_t port, std::uint8_t value) {
    NoteActivity();
    switch (port) {
        case kPortDacWriteIndex:
            dac_.SetWriteIndex(value);
            break;
        case kPortDacReadIndex:
            dac_.SetReadIndex(value);
            break;
        case kPortDacData:
            dac_.WriteData(value);
            for (MachineObserver* observer : observers_) observer->OnDacWrite(now_, dac_.table());
            break;
        case kPortKeyboardData:
            keyboard_.WriteDataPort(value);
            break;
        case kPortOplIndex:
            oplIndex_ = value;
            break;
        case kPortOplData:
            for (MachineObserver* observer : observers_)
                observer->OnChipWrite(now_, oplIndex_, value);
            break;
        default:
            break;
    }
}

std::uint8_t Machine::PortIn(std::uint16_t port) {
    switch (port) {
        case kPortInputStatus1: {
            const std::uint8_t status = StatusRegister();
            if (InPollingLoop(Poll::Status, status)) {
                // The number of frames whose vertical sync has begun, and so the index of the next
                // one. With frames 0 to 4 begun it is 5: a wait inside the sync runs to the end of
                // frame 4's, a wait outside it to the start of frame 5's.
                const std::int64_t started = FramesStartedAt(now_);
                if (status & kStatusVerticalRetrace) {
                    AdvanceTo(VsyncEnd(started - 1));
                    ++retraceWaits_;
                } else {
                    AdvanceTo(VsyncStart(started));
                }
            }
            const std::uint8_t answer = StatusRegister();
            NotePoll(Poll::Status, answer);
            return answer;
        }
        case kPortDacData:
            NoteActivity();
            return dac_.ReadData();
        case kPortKeyboardData: {
            NoteActivity();
            ++keyboardReads_;
            // Time passes before the byte is taken, so a key event due within the read's duration
            // is already in the answer.
            AdvanceTo(now_ + config_.keyboardReadTime);
            return keyboard_.ReadDataPort();
        }
        default:
            NoteActivity();
            return kFloatingBus;
    }
}

// --- DOS files -------------------------------------------------------------------------

DosResult Machine::FileOpen(std::string_view name) {
    NoteActivity();
    const DosResult result = files_.Open(name);
    AdvanceTo(now_ + config_.disk.open);
    return result;
}

DosResult Machine::FileRead(FileHandle file, std::span<std::uint8_t> into) {
    NoteActivity();
    const DosResult result = files_.Read(file, into);
    // Charged by the count in the result, not by the size of the buffer: on the default disk
    // 64,000 bytes take 64 ms.
    AdvanceTo(now_ + config_.disk.ReadTime(result.value));
    return result;
}

// --- timer, keyboard, console ----------------------------------------------------------

void Machine::HookTimerTick(std::function<void()> handler) {
    NoteActivity();
    timerHook_ = std::move(handler);
}

void Machine::UnhookTimerTick() {
    NoteActivity();
    timerHook_ = nullptr;
}

bool Machine::KeyPressed() {
    NoteActivity();
    if (breakRequests_.load() > 0) EndWithBreak();
    return keyboard_.KeyWaiting();
}

std::uint16_t Machine::ReadKey() {
    NoteActivity();
    if (breakRequests_.load() > 0) EndWithBreak();
    // With no key waiting the BIOS waits for one, looking at every clock tick: the same
    // wait whether the keys come from a real-time host or were scheduled.
    while (!keyboard_.KeyWaiting()) {
        AdvanceTo(TickTime(ticks_ + 1));
        if (breakRequests_.load() > 0) EndWithBreak();
    }
    return keyboard_.TakeKey();
}

void Machine::Write(std::string_view text) {
    NoteActivity();
    if (breakRequests_.load() > 0) EndWithBreak();
    text_.Write(text, textAttribute_);
    host_.ConsoleWrite(text);
}

void Machine::WriteDosLine(std::string_view text) {
    text_.Write(text, textAttribute_);
    text_.Write("\n", textAttribute_);
}

void Machine::AddExitProc(std::function<void()> proc) {
    exitProcs_.push_back(std::move(proc));
}

void Machine::MarkScene(std::string_view name) {
    for (MachineObserver* observer : observers_) observer->OnScene(now_, name);
}

void Machine::Enter(InputKind kind, std::uint8_t scanCode, std::uint8_t character) {
    if (!pacing_) return;
    const InputEvent event{pacingTo_, kind, scanCode,
                           kind == InputKind::kKeyDown ? character : std::uint8_t{0}};
    entered_.push_back(event);
    Apply(event);
}

void Machine::ScheduleInput(const InputEvent& event) {
    Schedule(event.time, [event](Machine& m) { m.Apply(event); });
}

void Machine::Apply(const InputEvent& event) {
    if (event.kind == InputKind::kKeyUp) {
        ReleaseKey(event.scanCode);
        if (event.scanCode == typematicScanCode_) ++typematicGeneration_;
    } else if (event.kind == InputKind::kBreak) {
        RequestBreak();
    } else {
        Press(event);
        typematicScanCode_ = event.scanCode;
        ScheduleRepeat(event, event.time + kTypematicDelay, ++typematicGeneration_);
    }
    for (MachineObserver* observer : observers_) observer->OnInput(event);
}

void Machine::Press(const InputEvent& down) {
    switch (down.kind) {
        case InputKind::kKeyDown:
            PressKey(down.scanCode, down.character);
            break;
        case InputKind::kModifierDown:
            PressShiftKey(down.scanCode);
            break;
        case InputKind::kBreakDown:
            PressCtrlBreak(down.scanCode);
            break;
        case InputKind::kKeyUp:
        case InputKind::kBreak:
            break;
    }
}

// Each repeat schedules the next, so that a hold of any length costs one pending event.
void Machine::ScheduleRepeat(const InputEvent& down, Nanos at, std::uint64_t generation) {
    Schedule(at, [down, at, generation](Machine& m) {
        if (m.typematicGeneration_ != generation) return;
        m.Press(down);
        m.ScheduleRepeat(down, at + FromSeconds(1.0 / kTypematicRateHz), generation);
    });
}

void Machine::PressKey(std::uint8_t scanCode, std::uint8_t character) {
    keyboard_.Press(scanCode, character);
}

void Machine::PressShiftKey(std::uint8_t scanCode) {
    keyboard_.WriteDataPort(scanCode);
}

void Machine::ReleaseKey(std::uint8_t scanCode) {
    keyboard_.Release(scanCode);
}

void Machine::PressCtrlBreak(std::uint8_t scanCode) {
    keyboard_.WriteDataPort(scanCode);
    RequestBreak();
}

void Machine::RequestBreak() {
    breakRequests_.fetch_add(1);
}

void Machine::RequestImmediateBreak() {
    // Adding 2 reaches the immediate threshold in one step, whatever the count was.
    breakRequests_.fetch_add(2);
}

void Machine::CheckImmediateBreak() {
    if (ImmediateBreakRequested()) EndWithBreak();
}

void Machine::EndWithBreak() {
    keyboard_.DiscardKeys();
    // Cleared before the throw, so that exit procedures can write text or let time pass without
    // being ended by the same break.
    breakRequests_.store(0);
    constexpr std::string_view kBreakEcho = "^C\n";
    text_.Write(kBreakEcho, textAttribute_);
    host_.ConsoleWrite(kBreakEcho);
    throw ProgramEnd{kExitCtrlBreak, {}};
}

void Machine::PowerOff() {
    if (poweredOff_) return;
    // Set before anything runs, so an exit procedure that gets here again returns at once.
    poweredOff_ = true;
    while (!exitProcs_.empty()) {
        auto proc = std::move(exitProcs_.back());
        // The last one added runs first. It leaves the list before its call, so it may add
        // another, which then runs next.
        exitProcs_.pop_back();
        proc();
    }
    std::optional<ProgramEnd> failed;
    // Taken after the exit procedures, so the final screen includes what they changed.
    const FrameView screen = View();
    for (MachineObserver* observer : observers_) {
        try {
            observer->OnFinalScreen(screen);
        } catch (const ProgramEnd& end) {
            if (!failed) failed = end;
        }
    }
    for (MachineObserver* observer : observers_) {
        try {
            observer->OnPowerOff(now_);
        } catch (const ProgramEnd& end) {
            if (!failed) failed = end;  // the other outputs are still completed
        }
    }
    if (failed) throw *failed;
}

}  // namespace pc
