// Any file given to the PCX loader either loads, with the scratch block given back, or
// ends the program with run-time error 100; nothing outside the scratch block, the picture
// and the palette is ever read or written (they lie between poisoned guard blocks).
#include <sanitizer/asan_interface.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "gfx/pcx.h"
#include "hosts/headless/headless_host.h"
#include "machine/machine.h"
#include "machine/program_end.h"

namespace {

constexpr const char* kFileName = "fuzz.pcx";
constexpr std::uint32_t kGuardBytes = 256;
constexpr int kGuards = 4;
constexpr std::size_t kCallerBlocks = kGuards + 2;  // and the picture and the palette
constexpr std::uint32_t kHeapBytes = 2 * pc::kScreenBytes + pc::kDacBytes + kGuards * kGuardBytes;
constexpr int kFirstHandle = 5;

std::filesystem::path InputDirectory() {
    // In memory where there is such a place: the file is written anew for every input.
    const std::filesystem::path shm = "/dev/shm";
    std::string pattern =
        (std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path()) /
        "tovel-fuzz-XXXXXX";
    if (!::mkdtemp(pattern.data())) std::abort();
    static std::filesystem::path made = pattern;
    std::atexit([] { std::filesystem::remove_all(made); });
    return made;
}

// One machine for every input, with the loader's blocks laid out between guards: the
// picture, the palette and the hole that the scratch block takes (the first that fits).
struct Bench {
    Bench()
        : directory(InputDirectory()),
          machine(host, pc::MachineConfig{.dataDirectory = directory, .heapBytes = kHeapBytes}) {
        guards[0] = Guard();
        picture = tovel::TakePictureBuffer().data();
        guards[1] = Guard();
        palette = tovel::TakePalette().data();
        guards[2] = Guard();
        hole = pc::GetMem(pc::kScreenBytes);
        guards[3] = Guard();
        pc::FreeMem(hole, pc::kScreenBytes);
    }
    static std::uint8_t* Guard() {
        std::uint8_t* guard = pc::GetMem(kGuardBytes);
        ASAN_POISON_MEMORY_REGION(guard, kGuardBytes);
        return guard;
    }
    // A run-time error leaves the file open and the scratch block taken.
    void CleanUpAfterError() {
        machine.heap().GiveBack(hole, pc::kScreenBytes);
        for (int i = 0; i < pc::DosFiles::kMaxOpenFiles; ++i)
            machine.files().Close(kFirstHandle + i);
    }

    std::filesystem::path directory;
    hosts::HeadlessHost host{hosts::HeadlessHost::Settings{.echoConsole = false}};
    pc::Machine machine;
    std::uint8_t* guards[kGuards] = {};
    std::uint8_t* picture = nullptr;
    std::uint8_t* palette = nullptr;
    std::uint8_t* hole = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Bench& bench = *new Bench;
    std::ofstream(bench.directory / kFileName, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    try {
        tovel::LoadPcx(kFileName, tovel::Palette(bench.palette, pc::kDacBytes),
                       tovel::PictureBuffer(bench.picture, pc::kScreenBytes));
        if (bench.machine.heap().TakenBlocks() != kCallerBlocks) std::abort();
        if (bench.machine.files().OpenCount() != 0) std::abort();
    } catch (const pc::ProgramEnd& end) {
        if (end.code != pc::kRunErrorReadPastEnd) std::abort();
        bench.CleanUpAfterError();
    }
    return 0;
}
