// The critical-error handler, raised through the PC's DOS (empty diskette
// drives, a failing device), and the fatal out-of-memory end.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "frakt/dialog/msg.h"
#include "harness/harness.h"
#include "frakt/pc/pc.h"
#include "frakt/support/err.h"
#include "frakt/support/path.h"
#include "window/screen_check.h"
#include "frakt/window/win.h"

using frakt_test::Harness;
using frakt_test::Options;
using screen_check::Cells;
using screen_check::same_cells;

namespace {

// The disk box: lines of 31 and 43 characters with Enter + Esc give W = 45 at
// x = 18, rows 11..18; the lines stand on rows 14 and 15 from column 20.
const std::string RETRY_LINE = "Mit <─┘ können Sie den Zugriff wiederholen.";

bool disk_box_shown(const Harness& h, char drive) {
    return h.text(18, 11, 1) == "┌" && h.text(35, 12, 11) == "Fatal Error" &&
           h.text(20, 14, 31) == std::string("Fehler bei Zugriff auf Drive ") + drive + ":" &&
           h.text(20, 15, 43) == RETRY_LINE;
}

}  // namespace

// --------------------------------------------------------- disk errors

struct DiskCase {
    const char* name;
    char drive;
    std::vector<std::string> keys;  // answered box after box
    int boxes;                      // boxes shown in all
};
// Printed by its name, not its address, so that the listed tests stay the
// same from run to run.
static void PrintTo(const DiskCase* c, std::ostream* os) { *os << c->name; }
const DiskCase DISK_CASES[] = {
    {"AGiveUp", 'A', {"Esc"}, 1},
    {"BGiveUp", 'B', {"Esc"}, 1},
    {"ARetryFailsAgainThenGiveUp", 'A', {"Enter", "Enter", "Esc"}, 3},
};
const DiskCase* g_disk = nullptr;

// Opening a file on an empty diskette drive asks; each retry fails again and
// asks again; giving up makes the open fail and the program goes on.
void disk_case_body() {
    const DiskCase& c = *g_disk;
    Harness h;
    screen_check::fill_pattern();
    const Cells before = h.cells();
    bool opened = true, went_on = false;
    const std::string name = std::string(1, c.drive) + ":\\BILD.DAT";
    h.start([&] {
        err_install_crit();
        PcFile* f = pc_fopen(name.c_str(), "rb");
        opened = f != nullptr;
        if (f) pc_fclose(f);
        went_on = true;
    });
    int boxes = 0;
    for (const std::string& key : c.keys) {
        ASSERT_FALSE(h.done());
        EXPECT_TRUE(disk_box_shown(h, c.drive)) << h.screen_text();
        ++boxes;
        h.key(key);
    }
    ASSERT_TRUE(h.done());
    EXPECT_EQ(boxes, c.boxes);
    EXPECT_FALSE(opened);
    EXPECT_TRUE(went_on);
    EXPECT_FALSE(h.exited());
    EXPECT_TRUE(same_cells(before, h.cells()));
}

class ErrDisk : public ::testing::TestWithParam<const DiskCase*> {};
TEST_P(ErrDisk, EmptyDiskette) {
    g_disk = GetParam();
    frakt_test::run_scenario(&disk_case_body);
}
std::vector<const DiskCase*> disk_cases() {
    std::vector<const DiskCase*> v;
    for (const DiskCase& c : DISK_CASES) v.push_back(&c);
    return v;
}
INSTANTIATE_TEST_SUITE_P(Drives, ErrDisk, ::testing::ValuesIn(disk_cases()),
                         [](const auto& info) { return std::string(info.param->name); });

// Inserting the diskette (the drive's folder appears) and retrying lets the
// interrupted open go through.
FRAKT_SCENARIO(ErrCrit, RetryAfterInsertingTheDiskette) {
    const std::filesystem::path disk =
        std::filesystem::temp_directory_path() / ("frakt-disk-" + std::to_string(::getpid()));
    std::filesystem::remove_all(disk);
    Options o;
    o.env["FRAKT_DRIVE_A"] = disk.string();
    Harness h(o);
    bool opened = false;
    h.start([&] {
        err_install_crit();
        PcFile* f = pc_fopen("A:\\BILD.DAT", "rb");
        opened = f != nullptr;
        if (f) pc_fclose(f);
    });
    ASSERT_FALSE(h.done());
    EXPECT_TRUE(disk_box_shown(h, 'A'));
    std::filesystem::create_directories(disk);
    { std::FILE* f = std::fopen((disk / "BILD.DAT").c_str(), "wb"); ASSERT_NE(f, nullptr); std::fclose(f); }
    h.key("Enter");
    ASSERT_TRUE(h.done());
    EXPECT_TRUE(opened);
    std::filesystem::remove_all(disk);
}

// A click on the Esc button gives up like the key.
FRAKT_SCENARIO(ErrCrit, GiveUpByClick) {
    Harness h;
    bool opened = true;
    h.start([&] {
        err_install_crit();
        PcFile* f = pc_fopen("B:\\X", "rb");
        opened = f != nullptr;
    });
    ASSERT_TRUE(disk_box_shown(h, 'B'));
    h.click(45, 17);  // the Esc button: columns 45..61
    ASSERT_TRUE(h.done());
    EXPECT_FALSE(opened);
}

// A device other than a disk cannot be retried: only Esc, and the call fails.
FRAKT_SCENARIO(ErrCrit, OtherDevice) {
    Harness h;
    bool ok = true;
    h.start([&] {
        err_install_crit();
        pc_dos_raise_crit_next(0x8000 | 0x3800, 0x000C);
        ok = dir_change("C:\\") == 1;
    });
    ASSERT_FALSE(h.done());
    // One line of 34 characters with Esc: W = 36 at x = 22, rows 12..18.
    EXPECT_EQ(h.text(24, 15, 34), "Nicht behebbarer Fehler, sorry ...");
    EXPECT_EQ(h.text(34, 13, 11), "Fatal Error");
    EXPECT_EQ(h.text(40, 17, 17), "< ESC = ABBRUCH >");
    EXPECT_EQ(h.screen_text().find("EINGABE"), std::string::npos);
    h.key("Enter");
    EXPECT_FALSE(h.done());
    h.key("Esc");
    ASSERT_TRUE(h.done());
    EXPECT_FALSE(ok);
    EXPECT_FALSE(h.exited());
}

// Until the handler is installed the PC's own handling fails the call
// without asking.
FRAKT_SCENARIO(ErrCrit, NotInstalledNoBox) {
    Harness h;
    bool opened = true;
    h.start([&] { opened = pc_fopen("A:\\BILD.DAT", "rb") != nullptr; });
    ASSERT_TRUE(h.done());
    EXPECT_FALSE(opened);
    EXPECT_EQ(h.screen_text().find("Fatal Error"), std::string::npos);
}

// In a graphics mode the box could not be seen (it is drawn into text
// memory), so the access fails at once instead of waiting for an invisible
// answer; back in text mode the box is asked again.
FRAKT_SCENARIO(ErrCrit, GraphicsModeFailsWithoutAnInvisibleBox) {
    Harness h;
    err_install_crit();
    for (uint8_t mode : {uint8_t(0x13), uint8_t(0x12), uint8_t(0x04)}) {
        SCOPED_TRACE(int(mode));
        bool opened = true;
        h.start([&] {
            Regs r;
            r.ax = mode;
            pc_int(0x10, r);
            opened = pc_fopen("A:\\BILD.DAT", "rb") != nullptr;
        });
        ASSERT_TRUE(h.done()) << "the handler waited for an answer nobody can see";
        EXPECT_FALSE(opened);
    }
    h.start([&] {
        Regs r;
        r.ax = 0x03;
        pc_int(0x10, r);
        (void)pc_fopen("A:\\BILD.DAT", "rb");
    });
    ASSERT_FALSE(h.done());
    EXPECT_TRUE(disk_box_shown(h, 'A'));
    h.key("Esc");
    EXPECT_TRUE(h.done());
}

// The handler itself: the drive letter from AL, retry only on Enter.
FRAKT_SCENARIO(ErrCrit, HandlerAnswers) {
    Harness h;
    struct {
        uint16_t ax;
        char drive;
        const char* key;
        int16_t answer;
    } cases[] = {
        {0x0002, 'C', "Enter", ERR_CRIT_RETRY},
        {0x1A03, 'D', "Esc", ERR_CRIT_FAIL},  // other bits of AH: still a disk
        {0x0000, 'A', "Enter", ERR_CRIT_RETRY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drive);
        int16_t answer = 0;
        h.start([&] { answer = err_crit_handler(0x02, c.ax, 0, 0); });
        ASSERT_FALSE(h.done());
        EXPECT_TRUE(disk_box_shown(h, c.drive));
        h.key(c.key);
        ASSERT_TRUE(h.done());
        EXPECT_EQ(answer, c.answer);
    }
    int16_t answer = 0;
    h.start([&] { answer = err_crit_handler(0x0C, 0x8001, 0, 0); });
    h.key("Esc");
    ASSERT_TRUE(h.done());
    EXPECT_EQ(answer, ERR_CRIT_FAIL);
}

// ------------------------------------------------------------ err_fatal

struct FatalCase {
    const char* name;
    bool click;
};
// Printed by its name, not its address, so that the listed tests stay the
// same from run to run.
static void PrintTo(const FatalCase* c, std::ostream* os) { *os << c->name; }
const FatalCase FATAL_CASES[] = {{"EscKey", false}, {"EscButton", true}};
const FatalCase* g_fatal = nullptr;

// Lines of 49, 48 and 27 characters with Esc: W = 51 at x = 15, rows 10..18;
// the Esc button in columns 48..64 of row 17.
void fatal_case_body() {
    Harness h;
    bool returned = false;
    h.start([&] {
        err_fatal();
        returned = true;
    });
    ASSERT_FALSE(h.done());
    EXPECT_EQ(h.text(28, 11, 24), " Kestrav Laufzeitfehler ");
    EXPECT_EQ(h.text(17, 13, 49), "Schwerer Laufzeitfehler der QUARNSTEDEL KESTRAVIX");
    EXPECT_EQ(h.text(17, 14, 48), "Es ist kein freier Speicherplatz mehr vorhanden!");
    EXPECT_EQ(h.text(17, 15, 27), "Ich beende das Programm ...");
    EXPECT_EQ(h.text(48, 17, 17), "< ESC = ABBRUCH >");
    EXPECT_EQ(h.attr(17, 13), 0x2F);
    h.key("Enter");
    EXPECT_FALSE(h.done());
    if (g_fatal->click)
        h.click(64, 17);
    else
        h.key("Esc");
    ASSERT_TRUE(h.done());
    EXPECT_TRUE(h.exited());
    EXPECT_EQ(h.exit_status(), 0);
    EXPECT_FALSE(returned);
}

class ErrFatal : public ::testing::TestWithParam<const FatalCase*> {};
TEST_P(ErrFatal, BoxThenExitStatusZero) {
    g_fatal = GetParam();
    frakt_test::run_scenario(&fatal_case_body);
}
std::vector<const FatalCase*> fatal_cases() {
    std::vector<const FatalCase*> v;
    for (const FatalCase& c : FATAL_CASES) v.push_back(&c);
    return v;
}
INSTANTIATE_TEST_SUITE_P(Ends, ErrFatal, ::testing::ValuesIn(fatal_cases()),
                         [](const auto& info) { return std::string(info.param->name); });
