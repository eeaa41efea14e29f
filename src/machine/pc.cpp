// pc.h on top of the current machine.
#include "machine/pc.h"

#include "machine/machine.h"
#include "machine/program_end.h"

namespace pc {
namespace {
// Passes the program's PC calls on to the current machine, which is looked up afresh on every
// call, so nothing here keeps state between calls. File calls hand failures back as a DosResult,
// while the heap calls and the checked file helpers turn a failure into RunError. That throws a
// ProgramEnd, which unwinds through the callers to the entry.
Machine& M() {
    return Machine::Current();
}
}  // namespace

std::span<std::uint8_t, kScreenBytes> Screen() {
    return M().Screen();
}
void SetVideoMode(std::uint8_t mode) {
    M().SetVideoMode(mode);
}
void PortOut(std::uint16_t port, std::uint8_t value) {
    M().PortOut(port, value);
}
std::uint8_t PortIn(std::uint16_t port) {
    return M().PortIn(port);
}

TimeOfDay ReadClock() {
    return M().ReadClock();
}
void ReleaseTimeSlice() {
    M().ReleaseTimeSlice();
}
void HookTimerTick(std::function<void()> handler) {
    M().HookTimerTick(std::move(handler));
}
void UnhookTimerTick() {
    M().UnhookTimerTick();
}
bool TimerTickHooked() {
    return M().TimerTickHooked();
}

bool KeyPressed() {
    return M().KeyPressed();
}
std::uint16_t ReadKey() {
    return M().ReadKey();
}

DosResult FileOpen(std::string_view name) {
    return M().FileOpen(name);
}
DosResult FileSize(FileHandle file) {
    return M().files().Size(file);
}
DosResult FileSeek(FileHandle file, std::uint32_t offset) {
    return M().files().Seek(file, offset);
}
DosResult FileRead(FileHandle file, std::span<std::uint8_t> into) {
    return M().FileRead(file, into);
}
DosResult FileClose(FileHandle file) {
    return M().files().Close(file);
}

// Callers need no null check: when the heap finds no block, RunError throws and the return is not
// reached.
std::uint8_t* GetMem(std::uint32_t bytes) {
    std::uint8_t* block = M().heap().Take(bytes);
    if (!block)
        RunError(kRunErrorHeapOverflow,
                 "heap overflow: no free block of " + std::to_string(bytes) + " bytes");
    return block;
}

// The caller passes the size again along with the block; if the heap refuses the pair, the program
// ends with 204.
void FreeMem(std::uint8_t* block, std::uint32_t bytes) {
    if (!M().heap().GiveBack(block, bytes))
        RunError(kRunErrorInvalidPointer, "invalid pointer operation: a block of " +
                                              std::to_string(bytes) +
                                              " bytes given back that was not taken");
}

std::uint32_t MaxAvail() {
    return M().heap().LargestFree();
}

std::uint16_t Random(std::uint16_t n) {
    return M().random().Next(n);
}

void Write(std::string_view text) {
    M().Write(text);
}
// Empty text skips the first write, so a bare call sends just the line break.
void WriteLn(std::string_view text) {
    if (!text.empty()) M().Write(text);
    M().Write("\n");
}

void SceneStart(std::string_view name) {
    M().MarkScene(name);
}

// Being an exception, this runs the destructors of every frame it leaves. It must not escape a
// noexcept function or a destructor, which would terminate the process, and a catch-all on the way
// would swallow the program's end.
void RunError(int code, std::string what) {
    throw ProgramEnd{code, std::move(what)};
}

void AddExitProc(std::function<void()> proc) {
    M().AddExitProc(std::move(proc));
}

// Read past end is a run-time error code, not a DOS one, but shares this switch so that ShortRead
// can take its wording from here. Codes without a case, kDosReadFault among them, get the default
// text.
std::string_view DosErrorText(std::uint16_t error) {
    switch (error) {
        case kDosFileNotFound:
            return "file not found";
        case kDosPathNotFound:
            return "path not found";
        case kDosTooManyOpenFiles:
            return "too many open files";
        case kDosAccessDenied:
            return "access denied";
        case kRunErrorReadPastEnd:
            return "read past end of file";
        default:
            return "disk read error";
    }
}

// With error 2, operation "open" and file "A", the program ends with code 2 and the message "open
// A: file not found".
std::uint64_t CheckedFileStep(DosResult result, std::string_view operation, std::string_view file) {
    if (!result.ok())
        RunError(result.error, std::string(operation) + " " + std::string(file) + ": " +
                                   std::string(DosErrorText(result.error)));
    return result.value;
}

// A DOS error ends the program inside CheckedFileStep with its own code, so the comparison sees
// successful reads only: 100 bytes delivered for a span of 128 end it with 100. An empty span
// passes.
void CheckedBlockRead(FileHandle handle, std::span<std::uint8_t> into, std::string_view file) {
    if (CheckedFileStep(FileRead(handle, into), "read", file) < into.size()) ShortRead(file);
}

void ShortRead(std::string_view file) {
    RunError(kRunErrorReadPastEnd,
             "read " + std::string(file) + ": " + std::string(DosErrorText(kRunErrorReadPastEnd)));
}

}  // namespace pc
