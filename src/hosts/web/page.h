// What the web host hands to the page's script (page.js) and asks of it. Everything the
// page shows carries its machine time: the page holds it back until the sound being heard
// reaches that time, so that picture, text and sound stay together.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "machine/machine_time.h"

namespace hosts::page {

// The page's sound worklet reports a hash of every whole block of this many sample pairs it
// played, which the page's tests compare with the native program's.
inline constexpr int kSoundBlockPairs = 4096;

// Machine time that the sound stream has reached since the intro started (the page's
// clock: the audio context's, or the wall clock where there is no sound).
pc::Nanos HeardTime();

void ConsoleWrite(pc::Nanos time, std::string_view text);
void ConsoleClear(pc::Nanos time);
void VideoMode(pc::Nanos time, std::uint8_t mode);
// The part of a frame where it differs from the frame sent before it, in its pixels; the
// whole frame where that one had another size.
struct Changed {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// A VGA frame that looks different from the one before (no other is sent), its RGBA
// valid during the call: the page redraws only what changed, and the compositor then
// scales and copies only that part to the screen.
void Frame(pc::Nanos time, std::int64_t number, std::span<const std::uint8_t> rgba,
           const Changed& changed);
// The screen the program left as it goes on after the end, its cursor and characters
// blinking: each of its looks over one blink cycle (kTextBlinkCycleFrames from its own frame
// on), sent after it, with the frame it first shows in; RGBA valid during the call.
void FinalLook(std::int64_t number, std::span<const std::uint8_t> rgba);
// Interleaved stereo samples of the chip from sample pair firstPair on, at the chip's own rate.
void Sound(std::int64_t firstPair, std::span<const std::int16_t> samples);
// A scene of the intro's starts.
void Scene(pc::Nanos time, std::string_view name);
// A seek's run has started: what was sent before is the run before's. Arrived: the moment
// is reached, its frame sent; the sound from it on follows.
void Seeking(pc::Nanos moment);
void Arrived(pc::Nanos moment);
// The program has ended with this exit code; message is the run-time error line or empty.
void Ended(int code, std::string_view message);

}  // namespace hosts::page
