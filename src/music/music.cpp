// The music wrapper: loads the module into a heap block and drives the player from the timer tick.
#include "music/music.h"

#include <cstdint>
#include <optional>

#include "machine/pc.h"
#include "music/hsc_player.h"
#include "music/opl_chip.h"

namespace tovel {
namespace {

// The AdLib card: a register index, then its value.
class OplPorts final : public OplChip {
  public:
    void Write(std::uint8_t reg, std::uint8_t value) override {
        pc::PortOut(pc::kPortOplIndex, reg);
        pc::PortOut(pc::kPortOplData, value);
    }
};

// The module's block and its length; 0 means no module is loaded. Like every global of
// the program, one per machine: a machine runs its program on a thread of its own.
thread_local std::uint8_t* moduleBlock = nullptr;
thread_local std::uint16_t moduleLength = 0;
thread_local OplPorts oplPorts;
thread_local std::optional<HscPlayer> player;  // engaged while playing
thread_local bool stopAtExitAdded = false;

}  // namespace

void MusicStartup() {
    moduleBlock = nullptr;
    moduleLength = 0;
    player.reset();
    stopAtExitAdded = false;
}

bool MusicLoad(std::string_view fileName) {
    const pc::DosResult opened = pc::FileOpen(fileName);
    if (!opened.ok()) return false;
    const auto file = static_cast<pc::FileHandle>(opened.value);
    const std::uint64_t size = pc::CheckedFileStep(pc::FileSize(file), "size of", fileName);
    // Too long for the count, too short to hold the instrument table and order list, or
    // more than the heap can give: no module, as for a missing file.
    if (size > kLargestModuleBytes || !HscPlayer::Playable(size) || size > pc::MaxAvail()) {
        pc::CheckedFileStep(pc::FileClose(file), "close", fileName);
        return false;
    }
    const auto length = static_cast<std::uint16_t>(size);
    std::uint8_t* block = pc::GetMem(length);
    pc::CheckedBlockRead(file, {block, length}, fileName);
    pc::CheckedFileStep(pc::FileClose(file), "close", fileName);
    moduleBlock = block;
    moduleLength = length;
    return true;
}

void MusicStart() {
    if (moduleLength == 0) return;
    MusicStop();
    if (!stopAtExitAdded) {
        // Every end of the program, early ones included, unhooks the player and silences
        // the chip.
        pc::AddExitProc(MusicStop);
        stopAtExitAdded = true;
    }
    player.emplace(std::span<const std::uint8_t>(moduleBlock, moduleLength), oplPorts);
    player->Start();
    pc::HookTimerTick([] {
        if (player) player->Tick();
    });
}

void MusicFadeOut() {
    if (player) player->FadeOut();
}

void MusicStop() {
    if (!player) return;
    pc::UnhookTimerTick();
    player->Stop();
    player.reset();
}

void MusicFree() {
    if (moduleLength == 0) return;
    MusicStop();  // the player reads the block; it must not outlive it
    pc::FreeMem(moduleBlock, moduleLength);
    moduleBlock = nullptr;
    moduleLength = 0;
}

}  // namespace tovel
