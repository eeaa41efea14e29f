// The reveal and the wipe, a pass or a step per vertical retrace.
#include "gfx/transitions.h"

#include <algorithm>

#include "gfx/screen.h"

namespace tovel {
namespace {

using Picture = std::span<const std::uint8_t, pc::kScreenBytes>;

// The reveal: eight passes over every fourth line, alternating rows and columns, with a
// retrace wait after the first line of a pass and after every eighth one.
struct RevealPass {
    bool rows;
    int offset;
};
constexpr RevealPass kRevealPasses[] = {{true, 0}, {false, 0}, {true, 2}, {false, 2},
                                        {true, 1}, {false, 1}, {true, 3}, {false, 3}};
constexpr int kRevealLineStep = 4;
constexpr int kLinesPerRevealWait = 8;

void CopyRow(Picture picture, int y) {
    const auto start = static_cast<std::ptrdiff_t>(y) * pc::kScreenWidth;
    std::copy_n(picture.begin() + start, pc::kScreenWidth, pc::Screen().begin() + start);
}

void CopyColumn(Picture picture, int x) {
    auto screen = pc::Screen();
    for (int y = 0; y < pc::kScreenHeight; ++y)
        screen[y * pc::kScreenWidth + x] = picture[y * pc::kScreenWidth + x];
}

// The wipe: 10x10 blocks, sixteen steps of five block rows by eight block columns.
constexpr int kBlockSize = 10;
constexpr int kWipeGroup = 4;  // a step takes every fourth block row and column
constexpr int kBlockRowsPerStep = 5;
constexpr int kBlockColumnsPerStep = 8;
constexpr int kWaitsPerWipeStep = 2;

void CopyBlock(Picture picture, int left, int top) {
    auto screen = pc::Screen();
    for (int x = left; x < left + kBlockSize; ++x)
        for (int y = top; y < top + kBlockSize; ++y)
            screen[y * pc::kScreenWidth + x] = picture[y * pc::kScreenWidth + x];
}

}  // namespace

void InterlaceReveal(Picture picture) {
    for (const RevealPass& pass : kRevealPasses) {
        const int lines = (pass.rows ? pc::kScreenHeight : pc::kScreenWidth) / kRevealLineStep;
        for (int k = 0; k < lines; ++k) {
            const int line = kRevealLineStep * k + pass.offset;
            if (pass.rows)
                CopyRow(picture, line);
            else
                CopyColumn(picture, line);
            if (k % kLinesPerRevealWait == 0) WaitRetrace();
        }
    }
}

void BlockWipe(Picture picture) {
    for (int a = 0; a < kWipeGroup; ++a) {
        for (int b = 0; b < kWipeGroup; ++b) {
            for (int wait = 0; wait < kWaitsPerWipeStep; ++wait) WaitRetrace();
            for (int c = 0; c < kBlockRowsPerStep; ++c) {
                const int top = kBlockSize * (b + kWipeGroup * c);
                for (int d = 0; d < kBlockColumnsPerStep; ++d) {
                    int left = kBlockSize * (a + b + kWipeGroup * d);
                    if (left >= pc::kScreenWidth) left -= pc::kScreenWidth;
                    CopyBlock(picture, left, top);
                }
            }
        }
    }
}

}  // namespace tovel
