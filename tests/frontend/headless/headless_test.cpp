// The headless front end: its script is fed one key name each time the PC
// waits, the program is ended when the script has run out, and the last text
// screen is printed when it closes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "frontend/frontend.h"
#include "harness/harness.h"
#include "pc/bios/keys.h"
#include "frakt/pc/pc.h"

using frakt_test::Harness;

namespace {

void put(int col, int row, const char* s) {
    for (int i = 0; s[i]; ++i) pc_pokeb(0xB800, uint16_t((row * 80 + col + i) * 2), uint8_t(s[i]));
}

}  // namespace

TEST(Headless, RefusesAScriptWithAnUnknownKeyName) {
    auto fe = frontend_headless_create("Alt+D Bogus e");
    std::string error;
    EXPECT_FALSE(fe->open(error));
    EXPECT_NE(error.find("Bogus"), std::string::npos) << error;
    EXPECT_NE(error.find("FRAKT_SCRIPT"), std::string::npos) << error;
}

// A program on the PC with the headless front end: it writes every key it
// reads; the script's keys arrive in order, then the program is ended.
FRAKT_SCENARIO(Headless, FeedsTheScriptWhenTheProgramWaitsThenEndsIt) {
    Harness h;
    pc_test_mode(false);  // the front end, not the test, answers the waits
    auto fe = frontend_headless_create("a Alt+B F1 Enter");
    std::string error;
    ASSERT_TRUE(fe->open(error)) << error;
    pc_set_frontend(fe.get());
    std::vector<uint16_t> keys;
    std::vector<uint8_t> shifts;
    int status = pc_run([&] {
        put(0, 0, "Ende gut");
        for (;;) {
            Regs r;
            r.ax = 0x0200;
            pc_int(0x16, r);
            if (shifts.empty() || shifts.back() != r.al()) shifts.push_back(r.al());
            r.ax = 0x0B00;
            pc_int(0x21, r);
            if (r.al() == 0xFF) {
                r.ax = 0;
                pc_int(0x16, r);
                keys.push_back(r.ax);
            }
        }
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(keys, (std::vector<uint16_t>{0x1E61, 0x3000, 0x3B00, 0x1C0D}));
    EXPECT_EQ(shifts, (std::vector<uint8_t>{0, PC_SHIFT_ALT, 0}));
    ::testing::internal::CaptureStdout();
    pc_present_now();
    fe->close();
    std::string out = ::testing::internal::GetCapturedStdout();
    pc_set_frontend(nullptr);
    ASSERT_GE(out.size(), 9u);
    EXPECT_EQ(out.substr(0, 9), "Ende gut\n");
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 25);
}
