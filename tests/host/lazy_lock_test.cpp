// The lock that sets itself up on first use, and the simulated platform's checks of how
// locks are used: a thread leaves only a lock it holds, runs code meant for under the
// lock only with it, and never holds two locks at once.
#include "tests/support/expect.h"

#include "host/lazy_lock.h"

namespace {

struct Contenders {
    LazyLock lock = {};  // zero, as a global is at load
    int inside = 0;
    int mostInside = 0;
    int entered = 0;
};

DWORD WINAPI EnterHoldAndLeave(void* parameter) {
    Contenders& c = *static_cast<Contenders*>(parameter);
    EnterLazyLock(c.lock);
    ExpectHeld(c.lock);
    c.mostInside = ++c.inside > c.mostInside ? c.inside : c.mostInside;
    ::Sleep(50);  // the other threads run meanwhile, and must wait
    --c.inside;
    ++c.entered;
    LeaveLazyLock(c.lock);
    return 0;
}

TEST(LazyLock, FirstUsersAtOnceSetItUpOnceAndEnterOneAtATime) {
    sim::Reset();
    Contenders contenders;
    EXPECT_FALSE(LazyLockIsReady(contenders.lock));
    HANDLE threads[3];
    for (HANDLE& thread : threads) {
        DWORD ignored;
        thread = CreateThread(nullptr, 0, EnterHoldAndLeave, &contenders, 0, &ignored);
        ASSERT_NE(nullptr, thread);
    }
    for (HANDLE thread : threads) {
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 10000));
        CloseHandle(thread);
    }
    EXPECT_EQ(3, contenders.entered);
    EXPECT_EQ(1, contenders.mostInside);
    EXPECT_TRUE(LazyLockIsReady(contenders.lock));
    std::int64_t setUps = 0;
    for (sim::Call call : sim::TheWorld().calls) setUps += call == sim::Call::InitializeCriticalSection ? 1 : 0;
    EXPECT_EQ(1, setUps);
    sim::Reset();
}

TEST(LazyLockDeathTest, TheSimulatedPlatformStopsALockMisused) {
    struct Case {
        const char* name;
        void (*misuse)();
        const char* message;
    };
    const Case cases[] = {
        {"left without being held",
         [] {
             static LazyLock lock;
             EnterLazyLock(lock);
             LeaveLazyLock(lock);
             LeaveLazyLock(lock);
         },
         "does not hold the lock"},
        {"code for under the lock run without it",
         [] {
             static LazyLock lock;
             EnterLazyLock(lock);
             LeaveLazyLock(lock);
             ExpectHeld(lock);
         },
         "called without it"},
        {"a second lock taken while one is held",
         [] {
             static LazyLock first, second;
             EnterLazyLock(first);
             EnterLazyLock(first);  // the same one again is no nesting
             EnterLazyLock(second);
         },
         "enters another"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DEATH(c.misuse(), c.message);
    }
}

}  // namespace
