// Whatever the registers hold, the video BIOS writes only video memory and its
// own fields of the BIOS data area, and keeps answering.
#include <cstring>
#include <vector>

#include "frakt/pc/pc.h"
#include "video_fixture.h"

namespace {

// Bytes of the 1 MiB outside A000:0000–BFFF:FFFF and outside 0040:0049–0040:0089.
bool outside_video(uint32_t linear) {
    // Both upper bounds are exclusive: 0xC0000 is already outside, and so is 0x48A, the byte after
    // 0040:0089.
    if (linear >= 0xA0000 && linear < 0xC0000) return false;
    if (linear >= 0x449 && linear < 0x48A) return false;
    return true;
}

}  // namespace

TEST_F(VideoTest, ArbitraryRegistersStayInsideVideoMemory) {
    const uint8_t modes[] = {0x00, 0x03, 0x04, 0x06, 0x07, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x12, 0x13};
    const uint16_t values[] = {0x0000, 0x0001, 0x007F, 0x0080, 0x00FF, 0x0100, 0x1850, 0x4F18,
                               0x7FFF, 0x8000, 0xFF00, 0xFFFE, 0xFFFF};
    uint8_t* memory = pc_mem(0, 0);
    std::vector<uint8_t> before(0x100000);
    uint32_t seed = 12345;
    // The fixed seed repeats the same sequence on every run. The index comes from bit 16 upwards
    // because the low bits of such a generator repeat after short periods.
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return values[(seed >> 16) % (sizeof values / sizeof values[0])];
    };
    for (uint8_t mode : modes) {
        SCOPED_TRACE(testing::Message() << "mode " << int(mode));
        set_mode(mode);
        // Neighbouring bytes get different values, so a stray write is likely to show. Addresses
        // below 0x500 keep their contents, since the BIOS data area there holds state the calls
        // rely on.
        for (uint32_t i = 0; i < 0x100000; ++i)
            if (outside_video(i) && i >= 0x500) memory[i] = static_cast<uint8_t>(i * 7 + 1);
        std::memcpy(before.data(), memory, before.size());
        for (int call = 0; call < 3000; ++call) {
            // Every function but 00h, so that the mode stays.
            static const uint8_t functions[] = {0x01, 0x02, 0x03, 0x05, 0x06, 0x07, 0x08, 0x09,
                                                0x0A, 0x0C, 0x0D, 0x0E, 0x0F, 0x12, 0x1A, 0x4F};
            // Advances the seed before the function is picked; the function comes from other bits
            // of the same seed, so the return value is not needed.
            next();
            const uint8_t function = functions[(seed >> 8) % sizeof functions];
            Regs r;
            r.ax = static_cast<uint16_t>(function << 8 | (next() & 0xFF));
            r.bx = next();
            r.cx = next();
            r.dx = next();
            pc_int(0x10, r);
        }
        EXPECT_EQ(bios(0x0F00).al(), mode);
        uint32_t changed = 0;
        // Counts the differing bytes but reports just the first four addresses, so a large overrun
        // does not flood the log.
        for (uint32_t i = 0; i < 0x100000; ++i)
            if (outside_video(i) && memory[i] != before[i] && ++changed < 5) ADD_FAILURE() << std::hex << i;
        EXPECT_EQ(changed, 0u);
        PcScreen s = screen();
        EXPECT_EQ(s.mode, mode);
    }
}
