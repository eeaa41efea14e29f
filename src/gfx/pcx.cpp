// Reads a PCX file through DOS calls into a scratch heap block and decodes it row by row.
#include "gfx/pcx.h"

#include <algorithm>
#include <string>

namespace tovel {
namespace {

constexpr std::uint32_t kScratchBytes = kPcxLargestFileBytes - kPcxHeaderBytes;
constexpr int kMarkerBytes = 1;

// A picture file that breaks the loader's limits ends the program like a short read,
// with what is wrong in the message.
[[noreturn]] void BadPicture(std::string_view fileName, const std::string& what) {
    pc::RunError(pc::kRunErrorReadPastEnd, "load " + std::string(fileName) + ": " + what);
}

// Reads everything after the header into the scratch block; returns the bytes read.
std::uint32_t ReadImageData(std::string_view fileName, std::uint8_t* scratch) {
    const auto file =
        static_cast<pc::FileHandle>(pc::CheckedFileStep(pc::FileOpen(fileName), "open", fileName));
    pc::CheckedFileStep(pc::FileSeek(file, kPcxHeaderBytes), "seek", fileName);
    const std::uint64_t size = pc::CheckedFileStep(pc::FileSize(file), "size of", fileName);
    if (size > kPcxLargestFileBytes)
        BadPicture(fileName, "the file has " + std::to_string(size) + " bytes, more than the " +
                                 std::to_string(kPcxLargestFileBytes) + " a picture may have");
    // A file shorter than its header has nothing after it to deliver: a short read.
    if (size < kPcxHeaderBytes) pc::ShortRead(fileName);
    const auto wanted = static_cast<std::uint32_t>(size - kPcxHeaderBytes);
    pc::CheckedBlockRead(file, std::span<std::uint8_t>(scratch, wanted), fileName);
    pc::CheckedFileStep(pc::FileClose(file), "close", fileName);
    return wanted;
}

// Decodes 200 rows, each on its own: a run that would pass the row's end is cut there.
// Returns the position after the last code of the last row.
std::uint32_t DecodeImage(std::string_view fileName, const std::uint8_t* data, std::uint32_t length,
                          PictureBuffer picture) {
    const auto endsIn = [&](int row) {
        BadPicture(fileName, "the image data ends in row " + std::to_string(row) + " of " +
                                 std::to_string(pc::kScreenHeight));
    };
    std::uint32_t s = 0;
    for (int row = 0; row < pc::kScreenHeight; ++row) {
        std::uint8_t* const line = picture.data() + row * pc::kScreenWidth;
        int x = 0;
        while (x < pc::kScreenWidth) {
            if (s >= length) endsIn(row);
            const std::uint8_t code = data[s];
            if (code < kPcxRunFlags) {
                line[x++] = code;
                s += 1;
                continue;
            }
            if (s + 1 >= length) endsIn(row);
            const int count = std::min(code & kPcxRunCountMask, pc::kScreenWidth - x);
            std::fill_n(line + x, count, data[s + 1]);
            x += count;
            s += 2;
        }
    }
    return s;
}

}  // namespace

void LoadPcx(std::string_view fileName, Palette palette, PictureBuffer picture) {
    std::uint8_t* const scratch = pc::GetMem(kScratchBytes);
    const std::uint32_t length = ReadImageData(fileName, scratch);

    const std::uint32_t paletteAt = DecodeImage(fileName, scratch, length, picture) + kMarkerBytes;
    if (paletteAt + pc::kDacBytes > length)
        BadPicture(fileName, "the palette ends " +
                                 std::to_string(paletteAt + pc::kDacBytes - length) +
                                 " bytes beyond the end of the file");
    std::transform(
        scratch + paletteAt, scratch + paletteAt + pc::kDacBytes, palette.begin(),
        [](std::uint8_t value) { return static_cast<std::uint8_t>(value >> kPcxPaletteShift); });

    pc::FreeMem(scratch, kScratchBytes);
}

}  // namespace tovel
