// The PC as the intro's code sees it: ports, the frame buffer, the clock, the keyboard,
// DOS files, the heap, the console and program exit. The system code (intro, gfx, support,
// music) reaches the machine through these calls only; the hosts, the outputs and the app
// drive the machine itself (machine.h). Which host runs behind them is not visible here.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace pc {

// --- VGA ---------------------------------------------------------------------------------
inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;
inline constexpr int kScreenBytes = kScreenWidth * kScreenHeight;
// The colour table (DAC): 256 colours of red, green and blue, 6 bits each.
inline constexpr int kDacEntries = 256;
inline constexpr int kDacComponents = 3;
inline constexpr int kDacBytes = kDacEntries * kDacComponents;
inline constexpr std::uint8_t kDacMaxValue = 63;
// A 6-bit DAC value as the 8-bit colour channel the display shows.
constexpr std::uint8_t Expand6To8(std::uint8_t v) {
    return static_cast<std::uint8_t>((v << 2) | (v >> 4));
}

inline constexpr std::uint8_t kModeGraphics = 0x13;  // 320x200, 256 colours
inline constexpr std::uint8_t kModeText = 0x03;      // 80x25 colour text

// The character generator of the text mode: 256 glyphs of 8 x 16 dots, a byte a row with
// the leftmost dot in bit 7, 16 bytes a glyph in code page 437's order.
inline constexpr int kTextGlyphWidth = 8;
inline constexpr int kTextGlyphHeight = 16;
inline constexpr int kTextGlyphCount = 256;
inline constexpr int kTextFontBytes = kTextGlyphCount * kTextGlyphHeight;

inline constexpr std::uint16_t kPortDacReadIndex = 0x3C7;
inline constexpr std::uint16_t kPortDacWriteIndex = 0x3C8;
inline constexpr std::uint16_t kPortDacData = 0x3C9;
inline constexpr std::uint16_t kPortInputStatus1 = 0x3DA;
inline constexpr std::uint8_t kStatusVerticalRetrace = 0x08;

inline constexpr std::uint16_t kPortKeyboardData = 0x60;
inline constexpr std::uint16_t kPortOplIndex = 0x388;
inline constexpr std::uint16_t kPortOplData = 0x389;

// The mode 13h frame buffer at A000:0000, written and read directly by the program.
std::span<std::uint8_t, kScreenBytes> Screen();

// BIOS video service, set mode (display memory cleared).
void SetVideoMode(std::uint8_t mode);

void PortOut(std::uint16_t port, std::uint8_t value);
std::uint8_t PortIn(std::uint16_t port);

// --- Clock -------------------------------------------------------------------------------
struct TimeOfDay {
    std::uint8_t hours = 0;
    std::uint8_t minutes = 0;
    std::uint8_t seconds = 0;
    std::uint8_t hundredths = 0;
};

TimeOfDay ReadClock();    // DOS get time
void ReleaseTimeSlice();  // multiplex idle call

// The timer-tick interrupt: the handler runs at every tick until unhooked.
void HookTimerTick(std::function<void()> handler);
void UnhookTimerTick();
bool TimerTickHooked();

// --- Keyboard (BIOS) ---------------------------------------------------------------------
bool KeyPressed();        // a keystroke is waiting
std::uint16_t ReadKey();  // takes one keystroke (scan code << 8 | character)

// --- DOS files ---------------------------------------------------------------------------
inline constexpr std::uint16_t kDosFileNotFound = 2;
inline constexpr std::uint16_t kDosPathNotFound = 3;
inline constexpr std::uint16_t kDosTooManyOpenFiles = 4;
inline constexpr std::uint16_t kDosAccessDenied = 5;
inline constexpr std::uint16_t kDosReadFault = 30;

using FileHandle = int;

struct DosResult {
    std::uint16_t error = 0;  // 0 on success, otherwise the DOS error code
    std::uint64_t value = 0;  // the handle, the size or the bytes read; sizes are never cut
    bool ok() const { return error == 0; }
};

// Opens an existing file for reading, by name in the data directory.
DosResult FileOpen(std::string_view name);
DosResult FileSize(FileHandle file);
DosResult FileSeek(FileHandle file, std::uint32_t offset);
DosResult FileRead(FileHandle file, std::span<std::uint8_t> into);
DosResult FileClose(FileHandle file);

// --- Heap --------------------------------------------------------------------------------
std::uint8_t* GetMem(std::uint32_t bytes);               // 203 when no block is free
void FreeMem(std::uint8_t* block, std::uint32_t bytes);  // 204 when given back wrongly
std::uint32_t MaxAvail();                                // the largest free block

// --- Random numbers ----------------------------------------------------------------------
// The next whole number 0..n-1 (0 when n is 0); every call advances the generator.
std::uint16_t Random(std::uint16_t n);

// --- Console -----------------------------------------------------------------------------
void Write(std::string_view text);
void WriteLn(std::string_view text = {});

// --- Scenes ------------------------------------------------------------------------------
// The program says where each of its scenes starts, for a player's chapters: the machine
// tells its observers, and nothing else happens (no machine time, no wait, nothing seen).
void SceneStart(std::string_view name);

// --- Program end -------------------------------------------------------------------------
inline constexpr int kExitOk = 0;
inline constexpr int kExitCtrlBreak = 255;
inline constexpr int kRunErrorReadPastEnd = 100;
inline constexpr int kRunErrorDivisionByZero = 200;
inline constexpr int kRunErrorHeapOverflow = 203;
inline constexpr int kRunErrorInvalidPointer = 204;

// Ends the program with a run-time error: "Runtime error N: what" and exit code N.
[[noreturn]] void RunError(int code, std::string what);

// Procedures run on every end of the program, normal or early, last added first.
void AddExitProc(std::function<void()> proc);

}  // namespace pc

namespace pc {

// What a DOS error code means, for messages.
std::string_view DosErrorText(std::uint16_t error);

// The run-time library's checked file step: on failure the program ends with the DOS
// error as its code, naming the operation and the file. Returns the result's value.
std::uint64_t CheckedFileStep(DosResult result, std::string_view operation, std::string_view file);

// A read that delivers fewer bytes than asked ends the program with 100, naming the file.
void CheckedBlockRead(FileHandle handle, std::span<std::uint8_t> into, std::string_view file);
[[noreturn]] void ShortRead(std::string_view file);

}  // namespace pc
