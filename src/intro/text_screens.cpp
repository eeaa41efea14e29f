// The loading line and the closing text, written through the console.
#include "intro/text_screens.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "machine/pc.h"
#include "support/justify.h"
#include "support/timing.h"

namespace tovel {
namespace {

constexpr std::string_view kBanner = "Tovel 1 Year Demo -- Tovel 1996";
constexpr std::string_view kLoading = "Loading";
constexpr int kLoadingDots = 20;
constexpr std::uint16_t kDotPauseRangeMs = 200;  // each pause is drawn from 0..199 ms

constexpr std::uint8_t kClosingWidth = 79;

struct ClosingRow {
    std::string_view text;
    bool centred;
};

// Rows 1 to 20 of the closing text: a centred block, then the address block whose text
// starts in column 25.
constexpr std::array<ClosingRow, 20> kClosingRows = {{
    {"Tovel: One Year Birthday Intro by Bitrot", true},
    {"Tovel: founded 3 March 1995", true},
    {"---", true},
    {"We're going to give away a c00l Tovel", true},
    {"T-shirt with the signatures of all Tovel members!", true},
    {"To have a chance of getting this awesome one-time-only", true},
    {"prize all you've gotta do is to send us a postcard", true},
    {"of your very own hometown and tell us what you like", true},
    {"about our productions! And remember - include your", true},
    {"address if you want to receive the prize...", true},
    {"", false},
    {"The chance of winning the T-shirt is 1/(all the guys who sent a card)", true},
    {"", false},
    {"Just send your card to:", false},
    {"                        Tovel", false},
    {"                        Harbour Road 17", false},
    {"                        LX-0421 Lindholm", false},
    {"                        Valdora, Europe, Earth, Sun", false},
    {"                        email: tovel@scenes.example", false},
    {"                        FAX Partyline: +99 555 123456", false},
}};

}  // namespace

void LoadingScreen() {
    pc::WriteLn(kBanner);
    pc::Write(kLoading);
    for (int dot = 0; dot < kLoadingDots; ++dot) {
        pc::Write(".");  // the console shows each write at once
        DelayMs(pc::Random(kDotPauseRangeMs));
    }
}

void ClosingMessage() {
    for (const ClosingRow& row : kClosingRows) {
        if (row.centred)
            pc::WriteLn(Justify(row.text, kClosingWidth, 'c'));
        else
            pc::WriteLn(row.text);
    }
}

}  // namespace tovel
