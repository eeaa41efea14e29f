// The DOS-style heap: fixed capacity, first fit, 203 and 204.
#include <gtest/gtest.h>

#include <algorithm>

#include "harness/test_machine.h"

namespace pc {
namespace {

// Exercises the heap's bookkeeping directly through Take, GiveBack and LargestFree, then through
// GetMem and FreeMem in a running program. Direct calls report failure as a null pointer or false,
// while the same failures inside a program end it with a run error. A block must be given back
// with its own start address and the size that was asked for.
TEST(Heap, GivenBackBlocksCoalesceIntoTheLargestFreeBlock) {
    Heap heap(10'000);
    std::uint8_t* a = heap.Take(3000);
    std::uint8_t* b = heap.Take(3000);
    std::uint8_t* c = heap.Take(3000);
    ASSERT_TRUE(a && b && c);
    // Three blocks of 3,000 leave 10,000 - 9,000 = 1,000 at the end.
    EXPECT_EQ(heap.LargestFree(), 1000u);
    ASSERT_TRUE(heap.GiveBack(a, 3000));
    ASSERT_TRUE(heap.GiveBack(c, 3000));
    EXPECT_EQ(heap.LargestFree(), 4000u) << "c and the tail join; a stays apart";
    // The middle block touches free space on both sides, so all three pieces must join.
    ASSERT_TRUE(heap.GiveBack(b, 3000));
    EXPECT_EQ(heap.LargestFree(), 10'000u);
    EXPECT_EQ(heap.TakenBlocks(), 0u);
}

TEST(Heap, AFreeBlockOfExactlyTheSizeAskedForIsTaken) {
    Heap heap(10'000);
    std::uint8_t* first = heap.Take(3000);
    // This second block stays taken and keeps the hole from joining the tail, so the hole is
    // exactly 3,000 bytes.
    ASSERT_NE(heap.Take(3000), nullptr);
    ASSERT_TRUE(heap.GiveBack(first, 3000));
    EXPECT_EQ(heap.Take(3000), first) << "first fit passes over a hole of the very size";
    Heap whole(4096);
    EXPECT_NE(whole.Take(4096), nullptr) << "a heap of the size asked for is full";
}

TEST(Heap, EveryRequestGetsABlockOfItsOwn) {
    struct Case {
        const char* fault;
        std::uint32_t first, second;  // bytes asked for, in this order
    };
    const std::vector<Case> cases = {
        {"a zero-byte request shares its address with the next block", 0, 8},
        {"a request is rounded down, into the next block", 9, 8},
    };
    for (const Case& c : cases) {
        Heap heap(4096);
        std::uint8_t* a = heap.Take(c.first);
        std::uint8_t* b = heap.Take(c.second);
        ASSERT_TRUE(a && b) << c.fault;
        // A request for 0 bytes counts as 1 here, so the second block must start at a higher
        // address. After 9 bytes it may start at a + 9 at the earliest.
        EXPECT_GE(b, a + std::max(c.first, 1u)) << c.fault;
        EXPECT_TRUE(heap.GiveBack(a, c.first)) << c.fault;
        EXPECT_TRUE(heap.GiveBack(b, c.second)) << c.fault;
    }
}

TEST(Heap, WrongGiveBacksAreRefused) {
    struct Case {
        const char* fault;
        std::ptrdiff_t offset;
        std::uint32_t bytes;
    };
    const std::vector<Case> cases = {
        {"a pointer inside a block is taken for its start", 8, 768},
        {"a size other than the one taken is accepted", 0, 64},
        {"a pointer outside the heap is accepted", -100000, 768},
    };
    for (const Case& c : cases) {
        Heap heap(4096);
        std::uint8_t* block = heap.Take(768);
        EXPECT_FALSE(heap.GiveBack(block + c.offset, c.bytes)) << c.fault;
        // A refused call must leave the block taken, so the correct one still succeeds after it.
        EXPECT_TRUE(heap.GiveBack(block, 768)) << c.fault;
        EXPECT_FALSE(heap.GiveBack(block, 768)) << "a block given back twice";
    }
}

TEST(Heap, ExhaustionAndBadGiveBackEndTheProgram) {
    tovel::test::TestMachine tm(MachineConfig{.heapBytes = 100'000});
    EXPECT_EQ(tovel::test::RunProgram([] {
                  // The first 64,000 bytes fit into 100,000, but the remaining 36,000 cannot hold
                  // the second request.
                  GetMem(64'000);
                  GetMem(64'000);
              }).code,
              kRunErrorHeapOverflow);
    tovel::test::TestMachine tm2;
    EXPECT_EQ(tovel::test::RunProgram([] {
                  std::uint8_t* block = GetMem(768);
                  // The size is 777, which differs from 768 even when both are rounded up to a
                  // multiple of 8: 784 against 768.
                  FreeMem(block, 769 + 8);
              }).code,
              kRunErrorInvalidPointer);
}

TEST(Heap, DefaultCapacityHoldsTheLargestSceneWithTheModule) {
    // Two pictures, a palette and the loader's scratch block, beside a module of 64 KB.
    Heap heap;
    // Nothing is given back, so the heap must hold 65,535 + 3 * 64,000 + 768 = 258,303 bytes at
    // once.
    EXPECT_NE(heap.Take(65'535), nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_NE(heap.Take(64'000), nullptr);
    EXPECT_NE(heap.Take(768), nullptr);
}

}  // namespace
}  // namespace pc
