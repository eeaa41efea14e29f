/*
 * Keeps a run's results in memory: the console text, the mode changes and one record per frame, in
 * the order of the calls. Pacing does nothing, so the host never holds machine time back. A frame
 * is compared with the last one hashed, and the hash is reused when both pixels and colour table
 * match. Held keys and the break request become events on the machine's own schedule.
 */
#include "platform/headless/headless_host.h"

#include <cstring>

#include "platform/console.h"

namespace pc {
namespace {

// 64-bit FNV-1a over 8-byte words: fast and stable across runs and machines.
std::uint64_t HashBytes(std::uint64_t hash, const std::uint8_t* data, std::size_t size) {
    constexpr std::uint64_t kPrime = 0x100000001b3ULL;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + i, 8);
        hash = (hash ^ word) * kPrime;
    }
    for (; i < size; ++i) hash = (hash ^ data[i]) * kPrime;
    return hash;
}

constexpr std::uint64_t kHashSeed = 0xcbf29ce484222325ULL;

}  // namespace

// The colour table's hash continues from that of the pixels, so a palette change alone makes a
// different frame.
std::uint64_t HashFrame(const FrameView& frame) {
    std::uint64_t hash = HashBytes(kHashSeed, frame.pixels.data(), frame.pixels.size());
    return HashBytes(hash, frame.dac->data(), frame.dac->size());
}

HeadlessHost::HeadlessHost() : HeadlessHost(Settings{}) {}
HeadlessHost::HeadlessHost(Settings settings) : settings_(settings) {}

void HeadlessHost::PaceTo(Machine& /*machine*/, Nanos /*t*/) {}

void HeadlessHost::ConsoleWrite(std::string_view text) {
    console_.append(text);
    if (settings_.echoConsole) ConsoleOut(text);
}

// Only the echo is cleared; console_ keeps the text of the earlier screens.
void HeadlessHost::ConsoleClear() {
    if (settings_.echoConsole) ConsoleClearTerminal();
}

void HeadlessHost::OnVideoMode(Nanos time, std::uint8_t mode) {
    modes_.emplace_back(time, mode);
}

void HeadlessHost::OnFrame(const FrameView& frame) {
    // Most frames repeat the one before; hash only what changed.
    const bool same =
        lastPixels_.size() == frame.pixels.size() &&
        std::memcmp(lastPixels_.data(), frame.pixels.data(), lastPixels_.size()) == 0 &&
        lastDac_ == *frame.dac;
    if (!same) {
        lastPixels_.assign(frame.pixels.begin(), frame.pixels.end());
        lastDac_ = *frame.dac;
        lastHash_ = HashFrame(frame);
    }
    // A repeated frame still gets its own record, with its own number and time.
    frames_.push_back({frame.number, frame.time, lastHash_});
}

namespace {

// The typematic repeat at time t; each one schedules the next, so that a hold of any
// length costs one pending event.
void ScheduleRepeat(Machine& machine, Nanos t, Nanos period, Nanos until) {
    // The end is exclusive, so no repeat falls together with the release.
    if (t >= until) return;
    machine.Schedule(t, [t, period, until](Machine& m) {
        m.keyboard().Press(kScanSpace, kAsciiSpace);
        ScheduleRepeat(m, t + period, period, until);
    });
}

}  // namespace

// A hold from 0 to 1 s presses at 0, repeats six times from 500 ms to about 959 ms, and releases
// at 1 s; one of 500 ms or less has no repeats.
void ScheduleKeyHold(Machine& machine, const KeyHold& hold) {
    machine.Schedule(hold.from, [](Machine& m) { m.keyboard().Press(kScanSpace, kAsciiSpace); });
    ScheduleRepeat(machine, hold.from + kTypematicDelay, FromSeconds(1.0 / kTypematicRateHz),
                   hold.to);
    machine.Schedule(hold.to, [](Machine& m) { m.keyboard().Release(kScanSpace); });
}

void ScheduleHeadlessInput(Machine& machine, const Options& options) {
    for (const KeyHold& hold : options.holds) ScheduleKeyHold(machine, hold);
    if (options.breakAt) machine.Schedule(*options.breakAt, [](Machine& m) { m.RequestBreak(); });
}

}  // namespace pc
