// A fresh PC for tests of the core, keyboard, clock and mouse services that
// call the services from the test's own thread (no program thread, no
// parking): input is queued first and the services apply it as they answer.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "pc/host.h"
#include "pc/internal.h"
#include "pc/bios/keynames.h"
#include "frakt/pc/pc.h"
#include "pc/testing.h"

class PcTest : public ::testing::Test {
protected:
    void SetUp() override { boot(); }
    void TearDown() override { pc_shutdown(); }

    void boot(PcAdapter adapter = PcAdapter::Color, bool mouse = true) {
        PcConfig config;
        config.adapter = adapter;
        config.mouse = mouse;
        config.manual_clock = true;
        config.getenv = [](const char*) -> const char* { return nullptr; };
        std::string error;
        pc_test_mode(false);  // services run on the test's thread: nothing parks
        ASSERT_TRUE(pc_init(config, error)) << error;
    }

    static Regs call(uint8_t vector, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
        return pc_call(vector, ax, bx, cx, dx);
    }
    static void post(std::initializer_list<HostInput> inputs) {
        for (const HostInput& in : inputs) pc_post_input(in);
    }
    static HostInput key(uint16_t word) { return pc_input_key(word); }
    static HostInput shift(uint8_t flags) { return pc_input_shift(flags); }
    static HostInput mouse(int16_t x, int16_t y, uint8_t buttons) { return pc_input_mouse(x, y, buttons); }
};
