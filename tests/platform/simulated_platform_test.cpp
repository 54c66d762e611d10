// The simulated platform's own calls where they hold rules of the system's that the
// library relies on.
#include "tests/support/expect.h"

namespace {

// Walks one module handle lookup through its flag combinations and checks the simulated world's
// reference count and pin mark after the calls. The three refused calls come first, so a handle or
// reference leaked by a failure would show before any success. The later checks build on one
// another: the count that the first successful lookup raises to 1 is the one that the final
// release brings back to 0.
TEST(SimulatedPlatform, GetModuleHandleExHonoursItsFlags) {
    sim::Reset();
    const sim::World& world = sim::TheWorld();
    // Static storage puts this variable in the module's own image, so its address can identify the
    // module.
    static int inTheLibrary;
    const WCHAR* address = reinterpret_cast<const WCHAR*>(&inTheLibrary);
    HMODULE module = nullptr;
    EXPECT_FALSE(GetModuleHandleExW(0, nullptr, &module)) << "by name: no module of this world has one";
    EXPECT_FALSE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, nullptr, &module));
    EXPECT_FALSE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN |
                                        GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                    address, &module));
    EXPECT_EQ(nullptr, module);
    EXPECT_EQ(0, world.libraryReferences);
    ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, address, &module));
    EXPECT_EQ(sim::LibraryModule(), module);
    EXPECT_EQ(1, world.libraryReferences);
    ASSERT_TRUE(GetModuleHandleExW(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, address, &module));
    EXPECT_EQ(1, world.libraryReferences);
    EXPECT_FALSE(world.libraryPinned);
    ASSERT_TRUE(
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN, address, &module));
    EXPECT_TRUE(world.libraryPinned);
    // The count was 1 before the pinning call, so reaching 0 here also shows that pinning took no
    // reference.
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_EQ(0, world.libraryReferences);
    sim::Reset();
}

}  // namespace
