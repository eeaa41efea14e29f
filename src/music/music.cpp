#include "music/music.h"

#include <cstdint>
#include <string>

#include "platform/pc.h"

namespace tovel {
namespace {

// The module's block and its length as a 16-bit count; 0 means no module is loaded.
std::uint8_t* moduleBlock = nullptr;
std::uint16_t moduleLength = 0;
bool playing = false;

constexpr std::uint32_t kLargestModule = 0xFFFF;

}  // namespace

void MusicStartup() {
    moduleBlock = nullptr;
    moduleLength = 0;
    playing = false;
}

bool MusicLoad(std::string_view fileName) {
    const pc::DosResult opened = pc::FileOpen(fileName);
    if (!opened.ok()) return false;
    const auto file = static_cast<pc::FileHandle>(opened.value);
    const std::uint32_t size = pc::CheckedFileStep(pc::FileSize(file), "size of", fileName);
    // Longer files do not fit the 16-bit count; they count as not loaded.
    if (size == 0 || size > kLargestModule || size > pc::MaxAvail()) {
        pc::CheckedFileStep(pc::FileClose(file), "close", fileName);
        return false;
    }
    const auto length = static_cast<std::uint16_t>(size);
    std::uint8_t* block = pc::GetMem(length);
    const std::uint32_t got =
        pc::CheckedFileStep(pc::FileRead(file, {block, length}), "read", fileName);
    if (got < length)
        pc::RunError(pc::kRunErrorReadPastEnd, "read " + std::string(fileName) + ": " +
                                                   std::string(pc::DosErrorText(100)));
    pc::CheckedFileStep(pc::FileClose(file), "close", fileName);
    moduleBlock = block;
    moduleLength = length;
    return true;
}

void MusicStart() {
    if (moduleLength == 0) return;
    MusicStop();
    playing = true;
}

void MusicFadeOut() {}

void MusicStop() {
    if (!playing) return;
    playing = false;
}

void MusicFree() {
    if (moduleLength == 0) return;
    pc::FreeMem(moduleBlock, moduleLength);
    moduleBlock = nullptr;
    moduleLength = 0;
}

}  // namespace tovel
