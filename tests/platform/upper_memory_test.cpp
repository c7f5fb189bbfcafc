#include "platform/upper_memory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "sim/harness.h"

namespace {

class UpperMemory : public ::testing::Test {
protected:
    void SetUp() override {
        ShutdownUpperMemory();
        testing::internal::CaptureStdout();
        InitUpperMemory();
        std::string out = testing::internal::GetCapturedStdout();
        ASSERT_NE(UpperMemoryBase, nullptr);
        char expected[64];
        std::snprintf(expected, sizeof expected, "Got /dev/mem at %p\n", static_cast<void*>(UpperMemoryBase));
        EXPECT_EQ(out, expected);
    }
    static uint8_t* Page(int page) { return UpperMemoryBase + page * 1024; }

    // UpperMalloc with its standard output captured into `out`.
    static void* Malloc(uint32_t size, std::string* out) {
        testing::internal::CaptureStdout();
        void* p = UpperMalloc(size);
        *out = testing::internal::GetCapturedStdout();
        return p;
    }
};

TEST_F(UpperMemory, RoundsUpToPagesAndFillsFromTheStart) {
    void* a = UpperMalloc(1024);
    void* b = UpperMalloc(1);
    void* c = UpperMalloc(1025);
    EXPECT_EQ(a, Page(0));
    EXPECT_EQ(b, Page(1));
    EXPECT_EQ(c, Page(2));
    EXPECT_EQ(GetUpperSize(a), 1024);
    EXPECT_EQ(GetUpperSize(c), 2048);
    EXPECT_EQ(GetUpperSize(Page(3)), 0);  // inside c's run
    EXPECT_EQ(UpperToPhysical(Page(1)), 0x02000400u);

    UpperFree(b);
    EXPECT_EQ(UpperMalloc(1000), Page(1));  // first fit reuses the hole
    EXPECT_EQ(UpperMalloc(2048), Page(4));  // too big for any hole before c's end
}

TEST_F(UpperMemory, SizeZeroAndOversizedRequestsFail) {
    std::string out;
    EXPECT_EQ(Malloc(0, &out), nullptr);
    EXPECT_EQ(out, "UpperMalloc out of mem!");
    EXPECT_EQ(Malloc(16385 * 1024, &out), nullptr);
    EXPECT_EQ(out, "UpperMalloc out of mem!");
}

TEST_F(UpperMemory, FreeStretchesAroundTheReservedRuns) {
    // Free after the start: 0-16383, 16896-17411, 17562-19971, 20122-22527,
    // 22560-32767. Each request takes the first stretch that holds it.
    struct Case {
        uint32_t pages;
        int firstPage;  // -1: fails
    } cases[] = {{16384, 0},    {10208, 22560}, {2410, 17562}, {2406, 20122},
                 {516, 16896},  {1, -1}};
    for (const Case& c : cases) {
        std::string out;
        void* p = Malloc(c.pages * 1024, &out);
        if (c.firstPage < 0) {
            EXPECT_EQ(p, nullptr) << c.pages;
        } else {
            EXPECT_EQ(p, Page(c.firstPage)) << c.pages;
            EXPECT_EQ(out, "") << c.pages;
        }
    }
    // The reserved runs are never handed out, not even after the rest is freed.
    UpperFree(Page(0));
    std::string out;
    EXPECT_EQ(Malloc(16385 * 1024, &out), nullptr);
    EXPECT_EQ(UpperToPhysical(Page(17412)), 0x03101000u);
    EXPECT_EQ(UpperToPhysical(Page(19972)), 0x03381000u);
}

TEST_F(UpperMemory, ReleasesAndSizeQueries) {
    void* a = UpperMalloc(3000);
    ASSERT_EQ(a, Page(0));

    // A pointer into the first page frees the run, with a warning.
    testing::internal::CaptureStderr();
    UpperFree(Page(0) + 5);
    char expected[64];
    std::snprintf(expected, sizeof expected, "delete error: %p\n", static_cast<void*>(Page(0) + 5));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), expected);
    EXPECT_EQ(GetUpperSize(a), 0);

    // Freeing twice changes nothing and says nothing.
    a = UpperMalloc(100);
    UpperFree(a);
    testing::internal::CaptureStderr();
    UpperFree(a);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(UpperMalloc(100), Page(0));

    // A pointer into a later page of a run frees nothing.
    void* b = UpperMalloc(4096);
    UpperFree(Page(2));
    EXPECT_EQ(GetUpperSize(b), 4096);
}

TEST_F(UpperMemory, ForeignPointersAreRefusedPointerWide) {
    void* a = UpperMalloc(1024);
    ASSERT_EQ(a, Page(0));
    // 4 GB past the pool where pointers are wider (a 32-bit offset would
    // alias page 0); twice the pool's size past it where they are 32 bits.
    const uintptr_t distance = sizeof(uintptr_t) > 4 ? static_cast<uintptr_t>(uint64_t{1} << 32)
                                                     : uintptr_t{2} * kUpperPoolSize;
    void* far = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(UpperMemoryBase) + distance);
    void* below = UpperMemoryBase - 1024;
    for (void* foreign : {far, below}) {
        char expected[128];
        testing::internal::CaptureStderr();
        UpperFree(foreign);
        std::snprintf(expected, sizeof expected, "UpperFree of not UpperMalloced mem: %p\n", foreign);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), expected);

        testing::internal::CaptureStderr();
        EXPECT_EQ(GetUpperSize(foreign), -1);
        std::snprintf(expected, sizeof expected, "GetUpperSize of not UpperMalloced mem: %p\n", foreign);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), expected);
    }
    EXPECT_EQ(GetUpperSize(a), 1024);
}

TEST_F(UpperMemory, CallocZeroesAndTheStartClearsTheTable) {
    uint8_t* p = static_cast<uint8_t*>(UpperMalloc(2000));
    p[0] = p[1999] = 0xAB;
    UpperFree(p);
    uint8_t* q = static_cast<uint8_t*>(UpperCalloc(2000));
    ASSERT_EQ(q, p);
    EXPECT_EQ(q[0], 0);
    EXPECT_EQ(q[1999], 0);

    // A second start while running does nothing; after a stop it starts afresh.
    InitUpperMemory();
    EXPECT_EQ(GetUpperSize(q), 2048);
    ShutdownUpperMemory();
    EXPECT_EQ(UpperMemoryBase, nullptr);
    EXPECT_EQ(UpperMalloc(1), nullptr);
    testing::internal::CaptureStdout();
    InitUpperMemory();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(GetUpperSize(q), 0);
}

TEST(UpperMemoryModule, LoadsTheModuleOrExitsWith42) {
    ShutdownUpperMemory();
    sim::SetMmuCache(false, true);
    testing::internal::CaptureStdout();
    InitUpperMemory();
    testing::internal::GetCapturedStdout();
    EXPECT_NE(UpperMemoryBase, nullptr);

    ShutdownUpperMemory();
    sim::SetMmuCache(false, false);
    EXPECT_EXIT(
        {
            InitUpperMemory();
            std::fflush(stdout);
        },
        testing::ExitedWithCode(42), "");
    sim::SetMmuCache(true, true);
}

}  // namespace
