// Encodes small PCX files in memory for the loader's tests.
#include "harness/pcx_fixture.h"

#include <unistd.h>
#include <atomic>
#include <fstream>
#include <iterator>

#include "gfx/pcx.h"

namespace tovel::test {
namespace {
// Builds PCX files byte by byte and gives tests a place to put them. EncodePcx joins the header,
// the run-length coded rows, the marker and the palette in that order, and WritePcx stores the
// result through WriteFile. TempDirectory supplies a directory that disappears with its object.
constexpr int kWidth = pc::kScreenWidth;
constexpr int kHeight = pc::kScreenHeight;
}  // namespace

std::vector<std::uint8_t> PcxHeader() {
    std::vector<std::uint8_t> file(kPcxHeaderBytes, 0);
    file[0] = 10;  // ZSoft
    file[1] = 5;   // version
    file[2] = 1;   // run-length encoded
    file[3] = 8;   // bits per pixel
    // The last column and row are stored, not the size, low byte first: 319 is 0x013F, so 0x3F
    // then 1. The last row, 199, fits its low byte and the high one stays zero.
    file[8] = (kWidth - 1) & 0xFF;
    file[9] = (kWidth - 1) >> 8;
    file[10] = kHeight - 1;
    file[65] = 1;  // planes
    file[66] = kWidth & 0xFF;
    file[67] = kWidth >> 8;
    return file;
}

// The image must hold at least kWidth * kHeight bytes, as the indexing is not checked.
std::vector<std::uint8_t> EncodePcxRows(const PixelImage& pixels) {
    std::vector<std::uint8_t> file;
    for (int y = 0; y < kHeight; ++y) {
        int x = 0;
        while (x < kWidth) {
            const std::uint8_t v = pixels[y * kWidth + x];
            int run = 1;
            while (x + run < kWidth && run < kPcxLongestRun && pixels[y * kWidth + x + run] == v)
                ++run;
            // A lone value with the run flags set would read as a run count, so it is written as a
            // run of one: 200 becomes 193, 200.
            if (run > 1 || v >= kPcxRunFlags) {
                file.push_back(static_cast<std::uint8_t>(kPcxRunFlags | run));
                file.push_back(v);
            } else {
                file.push_back(v);
            }
            x += run;
        }
    }
    return file;
}

std::vector<std::uint8_t> EncodePcx(const PixelImage& pixels, const Palette8& palette) {
    std::vector<std::uint8_t> file = PcxHeader();
    const std::vector<std::uint8_t> rows = EncodePcxRows(pixels);
    file.insert(file.end(), rows.begin(), rows.end());
    file.push_back(kPcxPaletteMarker);
    file.insert(file.end(), palette.begin(), palette.end());
    return file;
}

void WritePcx(const std::filesystem::path& path, const PixelImage& pixels,
              const Palette8& palette) {
    WriteFile(path, EncodePcx(pixels, palette));
}

void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    // The stream is a temporary, so the file is closed before the function returns and can be
    // opened at once.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

std::map<std::string, std::string> DirectoryEntries(const std::filesystem::path& dir) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::string& what = entries[entry.path().filename().string()];
        if (entry.is_symlink()) {
            what = "-> " + std::filesystem::read_symlink(entry.path()).string();
        } else {
            std::ifstream in(entry.path(), std::ios::binary);
            what.assign(std::istreambuf_iterator<char>(in), {});
        }
    }
    return entries;
}

TempDirectory::TempDirectory() {
    static std::atomic<int> counter{0};
    // The process id separates test programs running at the same time, the counter separates
    // objects within one program.
    path_ = std::filesystem::temp_directory_path() /
            ("tovel-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
}

TempDirectory::~TempDirectory() {
    std::error_code ec;
    // The overload with an error code reports file system errors without throwing, which a
    // destructor must not do.
    std::filesystem::remove_all(path_, ec);
}

}  // namespace tovel::test
