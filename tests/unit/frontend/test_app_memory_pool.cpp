// Sizing the memory pool when the whole request cannot be had.
#include <gtest/gtest.h>

#include <cstdint>

#include "frontend/app/kesmo_app.h"

namespace {
// A heap that grants blocks up to a limit and remembers the last size asked for.
struct FakeHeap {
    std::int64_t limit;
    std::int64_t lastTry = 0;
    int tries = 0;
};

bool fakeAlloc(std::int64_t bytes, void* context) {
    auto* heap = static_cast<FakeHeap*>(context);
    heap->lastTry = bytes;
    ++heap->tries;
    return bytes <= heap->limit;
}
}  // namespace

TEST(AppMemoryPool, WholeRequestWhenItFits) {
    FakeHeap heap{1 << 30};
    EXPECT_EQ(SizeMemoryPool(256 * 1048576LL, fakeAlloc, &heap), 256 * 1048576LL);
    EXPECT_EQ(heap.tries, 2);  // the probe and the request
}

TEST(AppMemoryPool, BisectionTakesLastProbeLessReserve) {
    for (std::int64_t limit : {30000000LL, 1234567LL, 99999999LL}) {
        FakeHeap heap{limit};
        const std::int64_t size = SizeMemoryPool(100000000LL + 3, fakeAlloc, &heap);
        SCOPED_TRACE(limit);
        std::int64_t expected = heap.lastTry - 512000;
        expected -= expected % 8;
        EXPECT_EQ(size, expected);
        EXPECT_EQ(size % 8, 0);
        EXPECT_LE(size, limit);
        EXPECT_GT(size, limit - 512000 - 10000 - 8);
    }
}

TEST(AppMemoryPool, NoPool) {
    FakeHeap none{63999};
    EXPECT_EQ(SizeMemoryPool(1000000, fakeAlloc, &none), 0);
    EXPECT_EQ(none.tries, 1);
    // The bisection ends below the reserve.
    FakeHeap small{500000};
    EXPECT_EQ(SizeMemoryPool(100000000, fakeAlloc, &small), 0);
    // A request too close to the probe size makes no bisection try.
    FakeHeap close{65000};
    EXPECT_EQ(SizeMemoryPool(70000, fakeAlloc, &close), 0);
}

TEST(AppMemoryPool, AllocHeapGivesZeroedBlock) {
    void* pool = nullptr;
    const std::int64_t size = AllocHeap(nullptr, 1048576, &pool);
    ASSERT_EQ(size, 1048576);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(static_cast<unsigned char*>(pool)[size - 1], 0);
    std::free(pool);
}
