// The chip alone in WebAssembly for the page's bench (bench/web_run.mjs): the same feed as
// bench/chip_alone's, paced from a worker of the bench's replay page, which asks it to
// render up to the sample pair the wall clock has reached, as the page's machine renders
// its sound; and a second chip of its own that renders a stretch flat out, when asked. The
// worker's thread CPU, read from /proc, is the chip's cost in the browser.
#include <emscripten.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "chip_feed.h"

namespace {

tovel::test::Vgm vgm;
std::unique_ptr<tovel::bench::ChipFeed> paced;
std::unique_ptr<tovel::bench::ChipFeed> flat;
std::vector<std::int16_t> out;

double RenderUntil(tovel::bench::ChipFeed& chip, double end) {
    const auto until = static_cast<std::int64_t>(end);
    const auto pairs = until - chip.rendered();
    if (pairs > 0) {
        out.resize(static_cast<std::size_t>(pairs) * sound::kSamplesPerPair);
        chip.RenderUntil(until, out);
    }
    return static_cast<double>(chip.rendered());
}

}  // namespace

extern "C" {

// Reads the run's writes from path in the module's file system; 0 where it cannot.
EMSCRIPTEN_KEEPALIVE int chip_open(const char* path) {
    vgm = tovel::test::ReadVgm(path);
    if (!vgm.error.empty()) return 0;
    paced = std::make_unique<tovel::bench::ChipFeed>(vgm);
    flat = std::make_unique<tovel::bench::ChipFeed>(vgm);
    return 1;
}

// The paced chip and the flat one: each renders up to sample pair end; the pairs it has
// rendered so far.
EMSCRIPTEN_KEEPALIVE double chip_render_until(double end) {
    return RenderUntil(*paced, end);
}

EMSCRIPTEN_KEEPALIVE double chip_flat_until(double end) {
    return RenderUntil(*flat, end);
}

}  // extern "C"
