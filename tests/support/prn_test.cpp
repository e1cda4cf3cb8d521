// Printer output: the German mapping, the current port, statuses, and the
// wait box while the printer is not ready.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "harness/harness.h"
#include "frakt/pc/pc.h"
#include "frakt/base/cp437.h"
#include "frakt/support/prn.h"
#include "window/screen_check.h"

using frakt_test::Harness;
using frakt_test::Options;
using screen_check::Cells;
using screen_check::same_cells;

namespace fs = std::filesystem;

namespace {

// A folder for the printers' files, gone at the end.
struct PrinterFiles {
    fs::path dir;
    PrinterFiles() {
        dir = fs::temp_directory_path() / ("frakt-prn-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~PrinterFiles() { fs::remove_all(dir); }
    std::string path(int port) const { return (dir / ("lpt" + std::to_string(port) + ".prn")).string(); }
    std::string read(int port) const {
        std::ifstream in(path(port), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

}  // namespace

// G r ü ß e goes out as 47 72 7D 7E 65 with the mapping on, unchanged with
// it off; every mapped letter and the characters around them.
FRAKT_SCENARIO(Prn, GermanMapping) {
    PrinterFiles files;
    Options o;
    o.env["FRAKT_LPT1"] = files.path(1);
    Harness h(o);
    struct {
        const char* text;
        int map;
        const char* sent;
    } cases[] = {
        {"Grüße", 1, "\x47\x72\x7D\x7E\x65"},
        {"Grüße", 0, "Gr\x81\xE1" "e"},
        {"üäÄöÖÜß", 1, "}{[|\\]~"},
        {"{x}[y]", 1, "{x}[y]"},
        {"é", 1, "\x82"},
    };
    std::string expected;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string cp = utf8_to_cp437(c.text);
        EXPECT_EQ(prn_select(0), 0);
        EXPECT_EQ(prn_text(cp.c_str(), c.map), 0);
        expected += c.sent;
    }
    EXPECT_EQ(files.read(1), expected);
}

FRAKT_SCENARIO(Prn, MapCharFollowsTheSwitch) {
    Harness h;
    prn_text("", 1);
    EXPECT_EQ(prn_map_char(0x81), 0x7D);
    EXPECT_EQ(prn_map_char('A'), 'A');
    prn_text("", 0);
    EXPECT_EQ(prn_map_char(0x81), 0x81);
}

// Every status request makes its port the current one.
FRAKT_SCENARIO(Prn, CurrentPort) {
    PrinterFiles files;
    Options o;
    o.env["FRAKT_LPT1"] = files.path(1);
    o.env["FRAKT_LPT2"] = files.path(2);
    Harness h(o);
    EXPECT_EQ(prn_select(1), 0);
    EXPECT_EQ(prn_newline(), 0);
    EXPECT_EQ(prn_text("ab", 0), 0);
    EXPECT_EQ(prn_bios(PRN_STATUS, 0, 0), 0);
    EXPECT_EQ(prn_text("c", 0), 0);
    EXPECT_EQ(prn_bios(PRN_PRINT, 'd', 1), 0);  // printing does not change the port
    EXPECT_EQ(prn_newline(), 0);
    EXPECT_EQ(files.read(2), "\r\nabd");
    EXPECT_EQ(files.read(1), "c\r\n");
}

// An unmapped port times out; the status keeps only the error bits.
FRAKT_SCENARIO(Prn, Statuses) {
    Harness h;
    EXPECT_EQ(prn_select(2), PRN_TIME_OUT);
    EXPECT_EQ(prn_text("x", 0), PRN_TIME_OUT);
    EXPECT_EQ(prn_text("", 0), 0);  // nothing sent
    EXPECT_EQ(prn_newline(), PRN_TIME_OUT);
}

// The wait box: " Drucker streikt " while the port is not ready; Esc gives up
// (0), Enter tests again (and asks again while it still is not ready).
FRAKT_SCENARIO(Prn, WaitBoxUntilTheUserGivesUp) {
    Harness h;
    screen_check::fill_pattern();
    const Cells before = h.cells();
    int16_t ready = -1;
    h.start([&] { ready = prn_wait_ready(0); });
    // One line of 47 characters with Enter + Esc: W = 49 at x = 16.
    for (int round = 0; round < 2; ++round) {
        ASSERT_FALSE(h.done());
        EXPECT_EQ(h.text(32, 13, 17), " Drucker streikt ");
        EXPECT_EQ(h.text(18, 15, 47), " Bitte Drucker einschalten u. Papier einlegen! ");
        EXPECT_EQ(h.attr(18, 13), 0x0C);  // kind 0: the bar attribute
        if (round == 0) h.key("Enter");
    }
    h.key("Esc");
    ASSERT_TRUE(h.done());
    EXPECT_EQ(ready, 0);
    EXPECT_TRUE(same_cells(before, h.cells()));
}

FRAKT_SCENARIO(Prn, WaitReadyPrinterAsksNothing) {
    PrinterFiles files;
    Options o;
    o.env["FRAKT_LPT3"] = files.path(3);
    Harness h(o);
    int16_t ready = -1;
    h.start([&] { ready = prn_wait_ready(2); });
    ASSERT_TRUE(h.done());
    EXPECT_EQ(ready, 1);
    EXPECT_EQ(prn_text("z", 0), 0);  // on the port it made current
    EXPECT_EQ(files.read(3), "z");
}
