// The GIF's blocks: header, loop, and per frame its changed rectangle and colours.
#include "recording/gif_blocks.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <utility>

#include "display/frame_image.h"
#include "recording/gif_lzw.h"

namespace recording {
namespace {

using display::kBytesPerPixel;  // the stage's bgr0

constexpr int kGifColours = 256;
constexpr int kLongestDelay = std::numeric_limits<std::uint16_t>::max();  // hundredths
constexpr int kSubBlockBytes = 255;
constexpr int kSmallestCodeSize = 2;
constexpr std::uint8_t kExtension = 0x21, kGraphicControl = 0xF9, kApplication = 0xFF;
constexpr std::uint8_t kImageSeparator = 0x2C, kTrailer = 0x3B;
constexpr std::uint8_t kEightBitColourResolution = 0x70;
constexpr std::uint8_t kLocalColourTable = 0x80;
constexpr std::uint8_t kDisposalKeep = 1 << 2;  // the next frame is drawn over this one
constexpr int kBlue = 0, kGreen = 1, kRed = 2;

using Colour = std::uint32_t;  // 0xRRGGBB

Colour ColourAt(const std::uint8_t* pixel) {
    return Colour{pixel[kRed]} << 16 | Colour{pixel[kGreen]} << 8 | pixel[kBlue];
}

int Distance(Colour a, Colour b) {
    int sum = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        sum += d * d;
    }
    return sum;
}

void Put16(std::vector<std::uint8_t>& out, int value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

struct Rectangle {
    int left = 0, top = 0, width = 0, height = 0;
};

// The colour table of a frame and each pixel's index in it. Exact for 256 colours or fewer,
// as every picture of mode 13h has; beyond that (a text screen scaled down) the 256
// commonest colours stay and each other one takes the nearest of them.
struct IndexedArea {
    std::vector<Colour> table;
    std::vector<std::uint8_t> indices;
    int bits = 1;  // the table holds 1 << bits entries
};

IndexedArea Index(const std::vector<Colour>& colours) {
    IndexedArea area;
    std::unordered_map<Colour, int> counts;
    for (Colour c : colours) ++counts[c];
    std::vector<std::pair<int, Colour>> byCount;
    for (const auto& [colour, count] : counts) byCount.emplace_back(-count, colour);
    std::sort(byCount.begin(), byCount.end());
    std::unordered_map<Colour, std::uint8_t> index;
    for (const auto& [count, colour] : byCount) {
        if (area.table.size() < kGifColours) {
            index[colour] = static_cast<std::uint8_t>(area.table.size());
            area.table.push_back(colour);
            continue;
        }
        const Colour wanted = colour;  // clang 14 captures no structured binding
        const auto nearest = std::min_element(
            area.table.begin(), area.table.end(),
            [&](Colour a, Colour b) { return Distance(a, wanted) < Distance(b, wanted); });
        index[colour] = static_cast<std::uint8_t>(nearest - area.table.begin());
    }
    area.indices.reserve(colours.size());
    for (Colour c : colours) area.indices.push_back(index[c]);
    while ((1u << area.bits) < area.table.size()) ++area.bits;
    return area;
}

// The rectangle of picture that differs from before; the whole picture without one, none
// where nothing changed.
Rectangle ChangedArea(int width, int height, const std::uint8_t* before,
                      const std::uint8_t* picture) {
    if (!before) return {0, 0, width, height};
    int left = width, right = -1, top = height, bottom = -1;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * kBytesPerPixel;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* a = picture + y * rowBytes;
        const std::uint8_t* b = before + y * rowBytes;
        if (std::memcmp(a, b, rowBytes) == 0) continue;
        top = std::min(top, y);
        bottom = y;
        for (int x = 0; x < width; ++x)
            if (std::memcmp(a + x * kBytesPerPixel, b + x * kBytesPerPixel, kBytesPerPixel) != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    }
    if (bottom < 0) return {};  // nothing changed
    return {left, top, right - left + 1, bottom - top + 1};
}

// One frame of the file: the rectangle of picture, held for hundredths.
void AppendImage(int width, const std::uint8_t* picture, const Rectangle& area, int hundredths,
                 std::vector<std::uint8_t>& bytes) {
    bytes.insert(bytes.end(), {kExtension, kGraphicControl, 4, kDisposalKeep});
    Put16(bytes, hundredths);
    bytes.insert(bytes.end(), {0, 0});  // no transparent colour; end of the block

    std::vector<Colour> colours;
    colours.reserve(static_cast<std::size_t>(area.width) * area.height);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * kBytesPerPixel;
    for (int y = area.top; y < area.top + area.height; ++y) {
        const std::uint8_t* row =
            picture + y * rowBytes + static_cast<std::size_t>(area.left) * kBytesPerPixel;
        for (int x = 0; x < area.width; ++x) colours.push_back(ColourAt(row + x * kBytesPerPixel));
    }
    const IndexedArea indexed = Index(colours);

    bytes.push_back(kImageSeparator);
    Put16(bytes, area.left);
    Put16(bytes, area.top);
    Put16(bytes, area.width);
    Put16(bytes, area.height);
    bytes.push_back(static_cast<std::uint8_t>(kLocalColourTable | (indexed.bits - 1)));
    for (int i = 0; i < (1 << indexed.bits); ++i) {
        const Colour c = i < static_cast<int>(indexed.table.size()) ? indexed.table[i] : 0;
        bytes.insert(bytes.end(),
                     {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                      static_cast<std::uint8_t>(c)});
    }
    const int codeSize = std::max(kSmallestCodeSize, indexed.bits);
    bytes.push_back(static_cast<std::uint8_t>(codeSize));
    const std::vector<std::uint8_t> data = GifLzwEncode(indexed.indices, codeSize);
    for (std::size_t at = 0; at < data.size(); at += kSubBlockBytes) {
        const std::size_t n = std::min<std::size_t>(kSubBlockBytes, data.size() - at);
        bytes.push_back(static_cast<std::uint8_t>(n));
        bytes.insert(bytes.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                     data.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
    bytes.push_back(0);
}

}  // namespace

void AppendGifHeader(int width, int height, std::vector<std::uint8_t>& bytes) {
    const char kSignature[] = "GIF89a";
    bytes.insert(bytes.end(), kSignature, kSignature + 6);
    Put16(bytes, width);
    Put16(bytes, height);
    bytes.insert(bytes.end(), {kEightBitColourResolution, 0, 0});  // no global colour table
    // Loops for ever, as GIFs do.
    const char kLooping[] = "NETSCAPE2.0";
    bytes.insert(bytes.end(), {kExtension, kApplication, 11});
    bytes.insert(bytes.end(), kLooping, kLooping + 11);
    bytes.insert(bytes.end(), {3, 1, 0, 0, 0});
}

void AppendGifFrame(int width, int height, const GifFrame& frame,
                    std::vector<std::uint8_t>& bytes) {
    const std::uint8_t* picture = frame.picture->data();
    Rectangle area =
        ChangedArea(width, height, frame.before ? frame.before->data() : nullptr, picture);
    if (area.width == 0) area = {0, 0, 1, 1};  // a frame needs a pixel to hold its delay
    // A delay longer than a frame can hold continues in one-pixel frames that show the same.
    for (std::int64_t hundredths = frame.hundredths; hundredths > 0;) {
        const int now = static_cast<int>(std::min<std::int64_t>(hundredths, kLongestDelay));
        AppendImage(width, picture, area, now, bytes);
        hundredths -= now;
        area = {0, 0, 1, 1};
    }
}

void AppendGifTrailer(std::vector<std::uint8_t>& bytes) {
    bytes.push_back(kTrailer);
}

}  // namespace recording
