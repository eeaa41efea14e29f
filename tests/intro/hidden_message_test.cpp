// The hidden message: its slots, its presence in the built executable in one piece, and
// that nothing of it ever reaches the console.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "harness/test_machine.h"
#include "intro/text_screens.h"
#include "support/hidden_message.h"

namespace tovel {
namespace {

std::string Line(std::size_t index) {
    const HiddenMessageSlot& slot = HiddenMessage[index];
    return std::string(slot.begin() + 1, slot.begin() + 1 + slot[0]);
}

TEST(HiddenMessage, SlotsHoldTheLinesAtTheirLengths) {
    // Line lengths 1 to 24; every line has its slot, none is empty.
    const std::vector<std::size_t> lengths = {50, 54, 61, 57, 16, 57, 57, 12, 1, 56, 42, 23,
                                              43, 1,  54, 1,  1,  1,  1,  1,  1, 1,  1,  1};
    // A fatal check, because the loop indexes lengths by the table's size and would read past its
    // end if the table had more than 24 slots.
    ASSERT_EQ(HiddenMessage.size(), lengths.size());
    const std::set<std::size_t> singleSpace = {9, 14, 16, 17, 18, 19, 20, 21, 22, 23, 24};
    const std::set<std::size_t> endWithSpace = {6, 7, 10, 11};
    for (std::size_t i = 0; i < HiddenMessage.size(); ++i) {
        const HiddenMessageSlot& slot = HiddenMessage[i];
        const std::size_t number = i + 1;
        EXPECT_EQ(slot[0], lengths[i]) << "line " << number;
        const std::string line = Line(i);
        EXPECT_TRUE(
            std::all_of(line.begin(), line.end(), [](char c) { return c >= ' ' && c <= '~'; }))
            << "line " << number << " is not printable ASCII";
        EXPECT_TRUE(
            std::all_of(slot.begin() + 1 + slot[0], slot.end(), [](auto b) { return b == 0; }))
            << "line " << number << " is not zero-filled";
        if (singleSpace.count(number)) {
            EXPECT_EQ(line, " ") << "line " << number;
        }
        if (endWithSpace.count(number)) {
            EXPECT_EQ(line.back(), ' ') << "line " << number;
        }
    }
    EXPECT_EQ(Line(1), "I'm glad that you found this text inside this exefile.");
    EXPECT_EQ(Line(2), "Course this text includes several facts about Tovel and these");
    EXPECT_EQ(Line(3), "fact are so bad, that the other members wouldnt let me to");
    EXPECT_EQ(Line(4), "tell about them.");
    EXPECT_NE(Line(0).find("Tovel"), std::string::npos) << "the signature names the group";
    EXPECT_NE(Line(14).find("Email: "), std::string::npos)
        << "the invitation ends with a mail address";
}

TEST(HiddenMessage, TheExecutableCarriesTheTableInOnePiece) {
    std::ifstream file(TOVEL_BINARY, std::ios::binary);
    ASSERT_TRUE(file) << TOVEL_BINARY;
    const std::string image{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};

    // Line 1 with its length byte fixes where the table starts; every other slot follows at
    // 256-byte steps, length byte, text and zero fill.
    const HiddenMessageSlot& first = HiddenMessage[0];
    const std::string firstSlotStart(first.begin(), first.begin() + 1 + first[0]);
    const std::size_t start = image.find(firstSlotStart);
    ASSERT_NE(start, std::string::npos) << "line 1 is not in the executable";
    // Keeps the loop's substr calls within the image, since a position past its end would throw.
    // With 24 slots of 256 bytes, 6144 bytes must follow from start.
    ASSERT_LE(start + HiddenMessage.size() * kHiddenMessageSlotBytes, image.size());
    for (std::size_t i = 0; i < HiddenMessage.size(); ++i) {
        const HiddenMessageSlot& slot = HiddenMessage[i];
        const std::string expected(slot.begin(), slot.end());
        EXPECT_EQ(image.substr(start + i * kHiddenMessageSlotBytes, kHiddenMessageSlotBytes),
                  expected)
            << "line " << i + 1 << " is not in its place in the executable";
    }
}

TEST(HiddenMessage, StartupShowsNothingAndNeitherScreenShowsTheMessage) {
    test::TestMachine tm;
    HiddenMessageStartup();
    // Both checks run before the screens do, so nothing the screens write or wait for can disturb
    // them.
    EXPECT_TRUE(tm.host.console().empty()) << "the start-up step writes nothing";
    EXPECT_EQ(tm.machine.now(), 0) << "the start-up step does not wait";
    LoadingScreen();
    ClosingMessage();
    const std::string& console = tm.host.console();
    for (std::size_t i = 0; i < HiddenMessage.size(); ++i) {
        const std::string line = Line(i);
        if (line == " ") continue;  // blanks are everywhere on a screen
        EXPECT_EQ(console.find(line), std::string::npos) << "line " << i + 1 << " was shown";
    }
}

}  // namespace
}  // namespace tovel
