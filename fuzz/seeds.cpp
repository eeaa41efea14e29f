// Writes the first inputs of each fuzz target's corpus, well-formed files made by the test
// harness's encoders, into every corpus folder that is still empty:
//   fuzz_seeds CORPUS_ROOT   (CORPUS_ROOT/pcx_fuzz, CORPUS_ROOT/hsc_fuzz)
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "gfx/pcx.h"
#include "harness/pcx_fixture.h"
#include "machine/pc.h"
#include "music/module_builder.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kLongerThanTheLoaderTakes = tovel::kPcxLargestFileBytes + 1;
constexpr std::uint8_t kPictureColour = 7;
constexpr std::uint8_t kSeedNote = 13;
constexpr std::uint8_t kSlideEffect =
    tovel::HscPlayer::kSlideUp << tovel::HscPlayer::kEffectKindShift | 1;

bool EmptyFolder(const fs::path& dir) {
    fs::create_directories(dir);
    return fs::is_empty(dir);
}

// A picture of one colour (rows of five runs of 63 and one of 5) with a grey palette, and
// the same padded to a byte longer than the loader takes.
void PcxSeeds(const fs::path& dir) {
    const tovel::test::PixelImage pixels(pc::kScreenBytes, kPictureColour);
    tovel::test::Palette8 grey;
    for (std::size_t i = 0; i < grey.size(); ++i) grey[i] = static_cast<std::uint8_t>(i / 3);
    Bytes file = tovel::test::EncodePcx(pixels, grey);
    tovel::test::WriteFile(dir / "seed.pcx", file);
    file.resize(kLongerThanTheLoaderTakes, 0);
    tovel::test::WriteFile(dir / "long.pcx", file);
}

// A module whose one pattern has a note and a slide on channel 0 in every row, and the
// benchmarks' busy module.
void HscSeeds(const fs::path& dir) {
    tovel::test::ModuleBuilder module;
    for (std::size_t row = 0; row < tovel::HscPlayer::kRowsPerPattern; ++row)
        module.Cell(0, row, 0, kSeedNote, kSlideEffect);
    tovel::test::WriteFile(dir / "seed.hsc", module.bytes);
    tovel::test::WriteFile(dir / "busy.hsc", tovel::test::BusyModule());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: fuzz_seeds CORPUS_ROOT\n", stderr);
        return 64;
    }
    const fs::path root = argv[1];
    if (EmptyFolder(root / "pcx_fuzz")) PcxSeeds(root / "pcx_fuzz");
    if (EmptyFolder(root / "hsc_fuzz")) HscSeeds(root / "hsc_fuzz");
    return 0;
}
