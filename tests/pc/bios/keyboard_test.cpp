// Keyboard BIOS (16h) and the DOS console input functions (21h 07h, 0Bh).
#include "pc/core_fixture.h"
#include "pc/bios/keys.h"

namespace {

using KeyboardTest = PcTest;

TEST_F(KeyboardTest, TestLeavesTheKeyAndReadRemovesIt) {
    Regs none = call(0x16, 0x0100);
    EXPECT_TRUE(none.carry) << "carry set stands for ZF set: no key";
    EXPECT_EQ(none.ax, 0);

    post({key(0x3B00), key(0x1E61)});  // F1, a
    for (int i = 0; i < 2; ++i) {      // testing twice sees the same key
        Regs t = call(0x16, 0x0100);
        EXPECT_FALSE(t.carry);
        EXPECT_EQ(t.ax, 0x3B00);
    }
    EXPECT_EQ(call(0x16, 0x0000).ax, 0x3B00);
    EXPECT_EQ(call(0x16, 0x0100).ax, 0x1E61);
    EXPECT_EQ(call(0x16, 0x1000).ax, 0x1E61);  // the enhanced read as well
    EXPECT_TRUE(call(0x16, 0x0100).carry);
}

TEST_F(KeyboardTest, DosStatusAndReadWithoutEcho) {
    EXPECT_EQ(call(0x21, 0x0B00).al(), 0x00);
    post({key(0x4800), key(0x1C0D)});  // Up, Enter
    EXPECT_EQ(call(0x21, 0x0B00).al(), 0xFF);
    // 07h removes the whole keystroke: an extended key gives 0 and leaves
    // nothing behind, so exactly one key is consumed per call.
    EXPECT_EQ(call(0x21, 0x0700).al(), 0x00);
    EXPECT_EQ(call(0x21, 0x0B00).al(), 0xFF);
    EXPECT_EQ(call(0x21, 0x0700).al(), 0x0D);
    EXPECT_EQ(call(0x21, 0x0B00).al(), 0x00);
}

TEST_F(KeyboardTest, ShiftFlagsFromTheBiosDataArea) {
    EXPECT_EQ(call(0x16, 0x0200).al(), 0);
    post({shift(PC_SHIFT_ALT | PC_SHIFT_LEFT)});
    EXPECT_EQ(call(0x16, 0x0200).al(), PC_SHIFT_ALT | PC_SHIFT_LEFT);
    EXPECT_EQ(pc_peekb(0x40, 0x17), PC_SHIFT_ALT | PC_SHIFT_LEFT);
    Regs ext = call(0x16, 0x12FF);
    EXPECT_EQ(ext.al(), PC_SHIFT_ALT | PC_SHIFT_LEFT);
}

TEST_F(KeyboardTest, RingLivesInTheBiosDataAreaAndHoldsFifteenKeys) {
    for (int i = 0; i < 15; ++i) ASSERT_TRUE(pc_kbd_ring_put(0x10, uint8_t('a' + i))) << i;
    EXPECT_FALSE(pc_kbd_ring_put(0x10, 'z')) << "one slot stays free: head = tail means empty";
    EXPECT_EQ(pc_kbd_ring_count(), 15);
    EXPECT_EQ(pc_peekw(0x40, 0x1E), 0x1061);  // the first key in the first slot
    EXPECT_EQ(pc_peekw(0x40, 0x1A), 0x1E);
    EXPECT_EQ(pc_peekw(0x40, 0x1C), 0x3C);
    // Reading and writing past the end of the buffer wraps to its start.
    for (int i = 0; i < 15; ++i) ASSERT_EQ(call(0x16, 0x0000).al(), 'a' + i);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(pc_kbd_ring_put(0x20, uint8_t('A' + i)));
    EXPECT_EQ(pc_peekw(0x40, 0x1C), 0x22);  // the tail wrapped: 3Ch, 1Eh, 20h, 22h
    for (int i = 0; i < 3; ++i) EXPECT_EQ(call(0x16, 0x0000).al(), 'A' + i);
    EXPECT_EQ(pc_kbd_ring_count(), 0);
}

TEST_F(KeyboardTest, StoreKeystrokeFeedsTheRing) {
    EXPECT_EQ(call(0x16, 0x0500, 0, 0x1E61).al(), 0);
    EXPECT_EQ(call(0x16, 0x0100).ax, 0x1E61);
    for (int i = 1; i < 15; ++i) call(0x16, 0x0500, 0, 0x1E61);
    EXPECT_EQ(call(0x16, 0x0500, 0, 0x1E61).al(), 1) << "full";
}

TEST_F(KeyboardTest, ScribbledRingPointersGiveAnEmptyRing) {
    pc_pokew(0x40, 0x1A, 0x1234);
    pc_pokew(0x40, 0x1C, 0x0003);
    EXPECT_TRUE(call(0x16, 0x0100).carry);
    EXPECT_EQ(call(0x21, 0x0B00).al(), 0);
    EXPECT_TRUE(pc_kbd_ring_put(0x1E, 'a'));
    EXPECT_EQ(call(0x16, 0x0000).ax, 0x1E61);
}

TEST_F(KeyboardTest, QueueHoldsWhatTheRingCannot) {
    // A paste of 40 keys: the ring takes 15, the queue the rest, and every key
    // arrives in order.
    for (int i = 0; i < 40; ++i) pc_post_input(key(uint16_t(0x1000 | (' ' + i))));
    call(0x21, 0x0B00);
    EXPECT_EQ(pc_kbd_ring_count(), 15);
    EXPECT_EQ(pc_input_queued(), 25u);
    for (int i = 0; i < 40; ++i) {
        ASSERT_EQ(call(0x21, 0x0B00).al(), 0xFF) << i;
        ASSERT_EQ(call(0x16, 0x0000).al(), ' ' + i);
    }
    EXPECT_EQ(call(0x21, 0x0B00).al(), 0);
}

TEST_F(KeyboardTest, CommandProcessorTakesRingKeysFirstThenQueuedOnes) {
    post({key(0x1E61)});
    call(0x21, 0x0B00);  // 'a' into the ring
    post({shift(PC_SHIFT_LEFT), key(0x3042), shift(0)});
    uint8_t scan, ch, flags;
    ASSERT_TRUE(pc_take_host_key(scan, ch, flags));
    EXPECT_EQ(ch, 'a');
    ASSERT_TRUE(pc_take_host_key(scan, ch, flags));
    EXPECT_EQ(scan, 0x30);
    EXPECT_EQ(ch, 'B');
    EXPECT_EQ(flags, PC_SHIFT_LEFT) << "shift changes before a key apply first";
    EXPECT_FALSE(pc_take_host_key(scan, ch, flags));
    EXPECT_EQ(pc_kbd_shift(), 0) << "changes after the last key still apply";
    EXPECT_EQ(pc_input_queued(), 0u);
}

}  // namespace
