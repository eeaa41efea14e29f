// What a user does at the PC's keyboard as data: key downs, ups and Ctrl-Break at machine
// times. Every host hands the machine its input this way (the window's keys, the page's, a
// played-back log, the command line's held keys), and every run's input can be written
// out and played again: the machine is deterministic, so the same input gives the same run.
// A held key's typematic repeat is the keyboard's own (Machine), not part of the input.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "machine/machine_time.h"

namespace pc {

enum class InputKind : std::uint8_t {
    kKeyDown,       // a key that makes a keystroke: its make code and the character
    kModifierDown,  // Shift, Ctrl, Alt or a lock key: its make code on port 60h only
    kBreakDown,     // Ctrl-Break (or Ctrl+C) at the keyboard: the key's make code and a break
    kKeyUp,         // any key let go: its release code
    kBreak,         // a break from outside the keyboard (--break-at): no key, no repeat
};

struct InputEvent {
    Nanos time = 0;
    InputKind kind = InputKind::kKeyDown;
    std::uint8_t scanCode = 0;   // 0 for kBreak
    std::uint8_t character = 0;  // for kKeyDown only
    bool operator==(const InputEvent&) const = default;
};

using InputLog = std::vector<InputEvent>;

// The PC keyboard's typematic repeat: a key held past the delay repeats at the rate, the
// last key pressed alone.
inline constexpr Nanos kTypematicDelay = 500'000'000;
inline constexpr double kTypematicRateHz = 10.9;

// The input log's text: a first line naming the format, then one event a line in time
// order, "SECONDS.NANOSECONDS KIND [SCAN [CHAR]]" with the scan code and character as two
// hexadecimal digits (docs/input-log.md). Blank lines and lines starting with '#' are
// ignored.
inline constexpr std::string_view kInputLogHeader = "tovel-input 1";
std::string FormatInputLog(const InputLog& log);
// false, with the line and its fault in error, when text is not such a log.
bool ParseInputLog(std::string_view text, InputLog& log, std::string& error);

}  // namespace pc
