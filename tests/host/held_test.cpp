// The holder: what it holds is given back once, by whichever owner has it last, and a
// global's slot gives back only when told to. The simulated heap and events count what
// is live; a block given back twice would be freed twice (the sanitizers see it).
#include "tests/support/expect.h"

#include "host/held.h"

#include <utility>

namespace {

TEST(Held, GivesBackOnceWhereverItMoves) {
    sim::Reset();
    const sim::World& world = sim::TheWorld();
    {
        Held<HeapBlock> first = NewHeapBlock(sizeof(int));
        Held<HeapBlock> second = NewHeapBlock(sizeof(int));
        ASSERT_TRUE(first && second);
        EXPECT_EQ(2, world.liveAllocations);
        second = std::move(first);  // second's own block goes back, first's moves in
        EXPECT_FALSE(first);
        EXPECT_EQ(1, world.liveAllocations);
        Held<HeapBlock> third(std::move(second));
        EXPECT_FALSE(second);
        EXPECT_EQ(1, world.liveAllocations);
        Held<HeapBlock>& same = third;
        third = std::move(same);  // onto itself: kept
        EXPECT_TRUE(third);
        EXPECT_EQ(1, world.liveAllocations);
    }
    EXPECT_EQ(0, world.liveAllocations);
    {
        Held<HeapBlock> taken = NewHeapBlock(sizeof(int));
        void* block = taken.Take();  // given up, not given back
        EXPECT_EQ(1, world.liveAllocations);
        Held<HeapBlock> again(block);
    }
    EXPECT_EQ(0, world.liveAllocations);
    sim::Reset();
}

// For an out parameter: the old block goes back before the call fills the slot, so a
// holder handed to two calls in turn keeps only the second's.
TEST(Held, PutGivesBackWhatWasHeldBeforeTheCallFillsIt) {
    sim::Reset();
    const sim::World& world = sim::TheWorld();
    {
        Held<HeapBlock> block = NewHeapBlock(sizeof(int));
        void** out = block.Put();
        EXPECT_FALSE(block);
        EXPECT_EQ(0, world.liveAllocations);
        *out = HeapAlloc(GetProcessHeap(), 0, sizeof(int));
        EXPECT_TRUE(block);
        *block.PutVoid() = HeapAlloc(GetProcessHeap(), 0, sizeof(int));
        EXPECT_EQ(1, world.liveAllocations);
    }
    EXPECT_EQ(0, world.liveAllocations);
    sim::Reset();
}

TEST(Held, AGlobalsSlotGivesBackWhenToldAndWhenItTakesAnother) {
    sim::Reset();
    const sim::World& world = sim::TheWorld();
    static HeldSlot<KernelObject> slot;  // zero, as a global at load
    EXPECT_FALSE(slot);
    slot.Hold(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    EXPECT_EQ(1, world.liveEventHandles);
    slot.Hold(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    EXPECT_EQ(1, world.liveEventHandles);
    slot.Release();
    EXPECT_FALSE(slot);
    EXPECT_EQ(0, world.liveEventHandles);
    slot.Release();  // nothing held: nothing given back
    EXPECT_EQ(0, world.liveEventHandles);
    sim::Reset();
}

}  // namespace
