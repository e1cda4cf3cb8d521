// A fresh PC for each video test, and short ways to call the video BIOS.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "pc/host.h"
#include "pc/internal.h"
#include "frakt/pc/pc.h"
#include "pc/bios/video.h"

// Starts a colour PC before each test and shuts it down after, and wraps video BIOS calls so that
// tests can speak of cells and pixels. The manual clock and the empty environment keep host time
// and settings out of the results. The wrappers fill the registers for interrupt 10h, while
// screen() and the bda helpers read the outcome from the snapshot and the BIOS data area.
class VideoTest : public ::testing::Test {
protected:
    void SetUp() override { boot(PcAdapter::Color); }
    void TearDown() override { pc_shutdown(); }

    void boot(PcAdapter adapter) {
        PcConfig config;
        config.adapter = adapter;
        config.manual_clock = true;
        config.getenv = [](const char*) -> const char* { return nullptr; };
        std::string error;
        ASSERT_TRUE(pc_init(config, error)) << error;
    }

    static Regs bios(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
        return pc_call(0x10, ax, bx, cx, dx);
    }
    static void set_mode(uint8_t mode) { bios(mode); }
    static void cursor_to(uint8_t page, uint8_t col, uint8_t row) {
        // The page goes in BH, the row in DH and the column in DL: column 2, row 1 gives DX =
        // 0102h.
        bios(0x0200, static_cast<uint16_t>(page << 8), 0, static_cast<uint16_t>(row << 8 | col));
    }
    static void put_pixel(uint16_t x, uint16_t y, uint8_t colour) { bios(0x0C00 | colour, 0, x, y); }
    static uint8_t get_pixel(uint16_t x, uint16_t y) { return bios(0x0D00, 0, x, y).al(); }
    static PcScreen screen() {
        PcScreen s;
        pc_screen_snapshot(s);
        return s;
    }
    static uint16_t bda_word(uint16_t off) { return pc_peekw(0x40, off); }
    static uint8_t bda_byte(uint16_t off) { return pc_peekb(0x40, off); }
};
