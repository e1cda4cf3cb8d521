// txt_pad takes its temporary buffer from the PC's heap.
#include "frakt/support/txt.h"

#include <cstring>
#include <string>

#include "harness/harness.h"

using frakt_test::Harness;

FRAKT_SCENARIO(TxtPad, AppendsBlanksThroughTheHeap) {
    Harness h;
    struct Case { int n; std::size_t added; bool null; };
    // The count acts through its low byte, so 300 appends 300 - 256 = 44 blanks and 256 appends
    // none. A count of -3 makes the call return null with the text unchanged.
    const Case cases[] = {
        {3, 3, false}, {300, 44, false}, {256, 0, false}, {0, 0, false}, {-3, 0, true},
    };
    for (const Case& c : cases) {
        char buf[400] = "ab";
        const PcHeapStats before = pc_heap_stats();
        char* r = txt_pad(buf, c.n);
        EXPECT_EQ(r, c.null ? nullptr : buf) << c.n;
        EXPECT_EQ(std::string(buf), "ab" + std::string(c.added, ' ')) << c.n;
        // The temporary buffer is given back.
        EXPECT_EQ(pc_heap_stats().blocks_in_use, before.blocks_in_use) << c.n;
    }
}

FRAKT_SCENARIO(TxtPad, FailedAllocationLeavesTheStringAlone) {
    Harness h;
    char buf[16] = "name";
    const unsigned long failures = pc_heap_stats().failures;
    // Arms a failure for the next allocation alone: the first txt_pad gets no buffer and must
    // return null before touching buf, and the call after it succeeds without anything being
    // reset.
    pc_heap_fail_nth(1);
    EXPECT_EQ(txt_pad(buf, 5), nullptr);
    EXPECT_STREQ(buf, "name");
    EXPECT_EQ(pc_heap_stats().failures, failures + 1);
    // The next one works again.
    EXPECT_EQ(txt_pad(buf, 2), buf);
    EXPECT_STREQ(buf, "name  ");
}
