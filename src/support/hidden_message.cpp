// The hidden message's lines, kept in the program image.
#include "support/hidden_message.h"

#include <string_view>

namespace tovel {
namespace {

constexpr std::size_t kMaxLineLength = kHiddenMessageSlotBytes - 1;

// Fails to compile for a line that would not fit its slot, is empty or is not printable
// ASCII.
consteval HiddenMessageSlot Slot(std::string_view line) {
    if (line.empty() || line.size() > kMaxLineLength) throw "a line must have 1 to 255 characters";
    HiddenMessageSlot slot{};
    slot[0] = static_cast<std::uint8_t>(line.size());
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] < ' ' || line[i] > '~') throw "a line must be printable ASCII";
        slot[i + 1] = static_cast<std::uint8_t>(line[i]);
    }
    return slot;
}

}  // namespace

// Kept in the image in one piece even when nothing seems to need it: the table is there
// for whoever reads the program file's bytes.
[[gnu::used]] constinit std::array<HiddenMessageSlot, kHiddenMessageLines> HiddenMessage = {
    Slot("The official Tovel one year demo, coded by Bitrot."),
    Slot("I'm glad that you found this text inside this exefile."),
    Slot("Course this text includes several facts about Tovel and these"),
    Slot("fact are so bad, that the other members wouldnt let me to"),
    Slot("tell about them."),
    Slot("Most demo groups are full of couch potatoes who just sit "),
    Slot("around eating crisps, and Tovel is sadly no exception to "),
    Slot("that rule..."),
    Slot(" "),
    Slot("The only members of Tovel I don't count as slackers are "),
    Slot("these few (the rest are lazy old sloths): "),
    Slot("Bitrot, Zak, Ilmo, Pete"),
    Slot("The rest of you can go and eat your socks!!"),
    Slot(" "),
    Slot("Interested in joining us? Email: bitrot@scenes.example"),
    Slot(" "),
    Slot(" "),
    Slot(" "),
    Slot(" "),
    Slot(" "),
    Slot(" "),
    Slot(" "),
    Slot(" "),
    Slot(" "),
};

void HiddenMessageStartup() {
    for (const HiddenMessageSlot& slot : HiddenMessage) {
        // Volatile reads: the copy has no effect, and the optimiser must still make it.
        const volatile std::uint8_t* bytes = slot.data();
        std::array<char, kMaxLineLength> line;
        const std::uint8_t length = bytes[0];
        for (std::size_t i = 0; i < length; ++i) line[i] = static_cast<char>(bytes[i + 1]);
    }
}

}  // namespace tovel
