// The program's heap: limit, fault injection, statistics.
#include <cstring>

#include "core_fixture.h"

namespace {

using HeapTest = PcTest;

TEST_F(HeapTest, StatisticsFollowAllocationsAndFrees) {
    void* a = pc_malloc(100);
    void* b = pc_calloc(10, 30);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    PcHeapStats s = pc_heap_stats();
    // The figures count requested bytes, 100 + 10 * 30 = 400, so any bookkeeping overhead per
    // block must stay out of them.
    EXPECT_EQ(s.bytes_in_use, 400u);
    EXPECT_EQ(s.blocks_in_use, 2u);
    EXPECT_EQ(s.allocations, 2u);
    EXPECT_EQ(s.failures, 0u);
    const auto* bytes = static_cast<const uint8_t*>(b);
    for (int i = 0; i < 300; ++i) ASSERT_EQ(bytes[i], 0) << "calloc must clear, byte " << i;
    pc_free(a);
    // Freeing null must leave the counters alone; the block count below drops only for a.
    pc_free(nullptr);
    s = pc_heap_stats();
    EXPECT_EQ(s.bytes_in_use, 300u);
    EXPECT_EQ(s.blocks_in_use, 1u);
    pc_free(b);
    EXPECT_EQ(pc_heap_stats().bytes_in_use, 0u);
}

TEST_F(HeapTest, LimitRefusesWhatWouldPassIt) {
    pc_heap_set_limit(1000);
    void* a = pc_malloc(600);
    ASSERT_NE(a, nullptr);
    // 600 + 401 = 1001, one byte past the limit. The refusal must not use up room, or the next 400
    // would not fit.
    EXPECT_EQ(pc_malloc(401), nullptr);
    void* b = pc_malloc(400);  // exactly up to the limit
    EXPECT_NE(b, nullptr);
    EXPECT_EQ(pc_malloc(1), nullptr);
    EXPECT_EQ(pc_heap_stats().failures, 2u);
    pc_free(a);
    void* c = pc_malloc(1);
    EXPECT_NE(c, nullptr) << "freeing makes room again";
    // With 401 bytes in use, a plain sum would wrap round to 400 and slip under the limit.
    EXPECT_EQ(pc_malloc(SIZE_MAX), nullptr);
    pc_free(b);
    pc_free(c);
}

TEST_F(HeapTest, NthAndFromFailuresCountFromNow) {
    // Allocated before the fault is armed, so it must not count towards the 2 below.
    void* keep = pc_malloc(1);
    // Fails a single allocation: b is refused, c succeeds again.
    pc_heap_fail_nth(2);
    void* a = pc_malloc(8);
    void* b = pc_malloc(8);
    void* c = pc_malloc(8);
    EXPECT_NE(a, nullptr);
    EXPECT_EQ(b, nullptr);
    EXPECT_NE(c, nullptr);

    // Fails the second allocation and those after it, with malloc and calloc sharing one count,
    // until 0 switches it off.
    pc_heap_fail_from(2);
    void* d = pc_malloc(8);
    EXPECT_NE(d, nullptr);
    EXPECT_EQ(pc_malloc(8), nullptr);
    EXPECT_EQ(pc_calloc(1, 8), nullptr);
    pc_heap_fail_from(0);
    void* e = pc_malloc(8);
    EXPECT_NE(e, nullptr);
    EXPECT_EQ(pc_heap_stats().failures, 3u);
    for (void* p : {keep, a, c, d, e}) pc_free(p);
}

TEST_F(HeapTest, CallocOverflowFailsInsteadOfWrapping) {
    EXPECT_EQ(pc_calloc(SIZE_MAX / 2, 4), nullptr);
    PcHeapStats s = pc_heap_stats();
    EXPECT_EQ(s.failures, 1u);
    // A refused request still counts as an allocation, so this counts attempts.
    EXPECT_EQ(s.allocations, 1u);
}

TEST_F(HeapTest, ZeroSizedBlocksAreDistinctAndFreeable) {
    void* a = pc_malloc(0);
    void* b = pc_malloc(0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    pc_free(a);
    pc_free(b);
    EXPECT_EQ(pc_heap_stats().blocks_in_use, 0u);
}

TEST_F(HeapTest, BlocksFromBeforeInitFreeWithoutUpsettingTheNewCount) {
    void* old = pc_malloc(64);
    // Starts the statistics afresh while old is still held. Subtracting its 64 bytes from the new
    // 16 would wrap the unsigned count.
    boot();
    void* now = pc_malloc(16);
    pc_free(old);
    PcHeapStats s = pc_heap_stats();
    EXPECT_EQ(s.bytes_in_use, 16u);
    EXPECT_EQ(s.blocks_in_use, 1u);
    pc_free(now);
}

TEST_F(HeapTest, BlocksAreAlignedForAnyType) {
    for (std::size_t n : {1u, 3u, 17u, 100u}) {
        void* p = pc_malloc(n);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(std::max_align_t), 0u);
        pc_free(p);
    }
}

}  // namespace
