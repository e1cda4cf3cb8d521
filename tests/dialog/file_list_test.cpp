// The file list of the file-selection dialog: what a directory reading lists
// and in which order, the bar's movement and the scroll marks, the
// first-letter jump, the limit of 150 entries, an empty list, and the
// directory line of a long path.
#include <filesystem>
#include <string>
#include <vector>

#include "dialog/file_fixture.h"
#include "dialog/file_list.h"
#include "harness/harness.h"
#include "frakt/support/path.h"
#include "window/screen_check.h"
#include "frakt/window/win.h"

using file_test::FileDialog;
using file_test::make_dir;
using frakt_test::Harness;
using screen_check::Cells;
using screen_check::same_cells;

namespace {

using Names = std::vector<std::string>;

struct ReadCase {
    const char* name;
    Names dirs;         // created below C:
    Names files;        // created below C:
    const char* start;  // the path the dialog opens with
    const char* mask;
    Names shown;        // the list's rows, top to bottom
    const char* dir;    // the directory line
};

const ReadCase READS[] = {
    {"the root: directories first, then the matching files, each sorted",
     {"zeta", "alpha", "mid"}, {"b.dat", "a.dat", "z.dat", "c.txt", "noext", "alpha/in.dat"}, "", "*.dat",
     {"[ALPHA]", "[MID]", "[ZETA]", "a.dat", "b.dat", "z.dat"}, "C:\\"},
    {"a subdirectory lists its parent first", {"alpha/inner"}, {"alpha/x.dat", "alpha/y.txt", "top.dat"},
     "\\alpha", "*.dat", {"[..]", "[INNER]", "x.dat"}, "C:\\ALPHA"},
    {"whole padded slots are compared, brackets included", {"a", "ab"}, {}, "", "*.dat", {"[AB]", "[A]"}, "C:\\"},
    {"upper-case host names are listed in lower case", {}, {"APFEL.DAT", "Birne.Dat"}, "", "*.dat",
     {"apfel.dat", "birne.dat"}, "C:\\"},
    {"the mask selects the files, never the directories", {"x.dat"}, {"y.dat", "z.txt"}, "", "*.txt",
     {"[X.DAT]", "z.txt"}, "C:\\"},
    {"nothing to list", {}, {"a.txt"}, "", "*.dat", {}, "C:\\"},
};

void make_tree(Harness& h, const Names& dirs, const Names& files) {
    for (const auto& d : dirs) make_dir(h, d);
    for (const auto& f : files) {
        std::filesystem::path p = h.host_path(f);
        std::filesystem::create_directories(p.parent_path());
        h.write_file(f, "x");
    }
}

// n files named "a.dat", "b.dat", ... in C:.
void make_letter_files(Harness& h, int n) {
    for (int i = 0; i < n; ++i) h.write_file(std::string(1, char('a' + i)) + ".dat", "x");
}

}  // namespace

FRAKT_SCENARIO(FileListRead, EntriesAndOrder) {
    for (const ReadCase& c : READS) {
        SCOPED_TRACE(c.name);
        Harness h;
        make_tree(h, c.dirs, c.files);
        FileDialog d(h, c.start, c.mask);
        d.start();
        ASSERT_FALSE(h.done());
        EXPECT_EQ(d.shown(), c.shown);
        EXPECT_EQ(d.dir_line(), c.dir);
        // Entries are blank-padded to 14 and keep the interior colour.
        for (std::size_t r = 0; r < c.shown.size(); ++r) {
            EXPECT_EQ(d.entry(static_cast<int>(r)), c.shown[r] + std::string(14 - c.shown[r].size(), ' '));
            EXPECT_EQ(h.attr(33, 11 + static_cast<int>(r)), win_colors[0][WIN_COLOR_INTERIOR]);
        }
        EXPECT_EQ(file_count, static_cast<int16_t>(c.shown.size()));
        h.key("Esc");
        ASSERT_TRUE(h.done());
        EXPECT_EQ(d.result, KEY_ESC);
    }
}

namespace {

struct MoveCase {
    const char* name;
    int files;         // a.dat, b.dat, ... in C:
    const char* keys;  // in the list, after Tab and Home
    char top;          // first letter of the entry in the first row
    int bar;           // row of the bar
    bool up, down;     // the marks
    int rows;          // entries shown
};

const MoveCase MOVES[] = {
    {"the start", 20, "", 'a', 0, false, true, 7},
    {"a page down", 20, "PgDn", 'a', 6, true, true, 7},
    {"two pages scroll by six", 20, "PgDn PgDn", 'g', 6, true, true, 7},
    {"three pages", 20, "PgDn PgDn PgDn", 'm', 6, true, true, 7},
    {"the fourth page stops on the last entry", 20, "PgDn PgDn PgDn PgDn", 's', 1, true, false, 2},
    {"a page up from the third page", 20, "PgDn PgDn PgDn PgUp", 'm', 0, true, true, 7},
    {"two pages up", 20, "PgDn PgDn PgDn PgUp PgUp", 'g', 0, true, true, 7},
    {"End shows the last entry alone", 20, "End", 't', 0, true, false, 1},
    {"Up from End scrolls back one", 20, "End Up", 's', 0, true, true, 2},
    {"Home after End", 20, "End Home", 'a', 0, false, true, 7},
    {"down past the bottom row scrolls", 20, "Down Down Down Down Down Down Down", 'b', 6, true, true, 7},
    {"up on the first entry stays", 20, "Up", 'a', 0, false, true, 7},
    {"down on the last of five returns to the first", 5, "Down Down Down Down Down", 'a', 0, false, true, 5},
    {"a page down in five entries returns to the first", 5, "PgDn", 'a', 0, false, true, 5},
    {"down to the last of five", 5, "Down Down Down Down", 'a', 4, true, false, 5},
};

}  // namespace

FRAKT_SCENARIO(FileListMove, BarAndMarks) {
    for (const MoveCase& c : MOVES) {
        SCOPED_TRACE(c.name);
        Harness h;
        make_letter_files(h, c.files);
        FileDialog d(h);
        d.start();
        h.keys("Tab Home");
        if (*c.keys) h.keys(c.keys);
        ASSERT_FALSE(h.done());
        EXPECT_EQ(d.entry(0)[0], c.top);
        EXPECT_EQ(d.bar_row(), c.bar);
        EXPECT_EQ(d.up_mark(), c.up);
        EXPECT_EQ(d.down_mark(), c.down);
        EXPECT_EQ(static_cast<int>(d.shown().size()), c.rows);
        // The bar's entry is the one Enter chooses.
        const std::string chosen = d.bar_entry();
        h.key("Enter");
        ASSERT_TRUE(h.done());
        EXPECT_EQ(d.result, KEY_ENTER);
        EXPECT_EQ(std::string(d.mask), chosen);
    }
}

// The bar keeps its row from one opening to the next, as far as the new
// list allows.
FRAKT_SCENARIO(FileListMove, BarRowOutlivesTheDialog) {
    Harness h;
    make_letter_files(h, 10);
    FileDialog d(h);
    d.start();
    h.keys("Tab Down Down Down Esc");
    ASSERT_TRUE(h.done());

    FileDialog again(h);
    again.start();
    h.key("Tab");
    EXPECT_EQ(again.bar_row(), 3);
    EXPECT_EQ(again.bar_entry(), "d.dat");
    h.key("Esc");

    // In a shorter list the rules bring the bar back to the first entry.
    std::filesystem::remove(h.host_path("j.dat"));
    for (char c = 'b'; c <= 'i'; ++c) std::filesystem::remove(h.host_path(std::string(1, c) + ".dat"));
    FileDialog shorter(h);
    shorter.start();
    h.key("Tab");
    EXPECT_EQ(shorter.shown(), (Names{"a.dat"}));
    EXPECT_EQ(shorter.bar_row(), 0);
    h.key("Esc");
}

namespace {

struct JumpCase {
    const char* name;
    const char* key;
    std::string top;  // the first row afterwards
};

const JumpCase JUMPS[] = {
    {"the first file with the letter comes to the first row", "b", "banane.dat"},
    {"a capital letter jumps alike", "K", "kirsche.dat"},
    {"a digit", "9", "9live.dat"},
    {"no file begins with it: nothing changes", "z", "[BILDER]"},
    {"a directory is never the target", "d", "[BILDER]"},
    {"keys outside digits and letters do nothing", "Space", "[BILDER]"},
};

}  // namespace

FRAKT_SCENARIO(FileListJump, FirstLetter) {
    for (const JumpCase& c : JUMPS) {
        SCOPED_TRACE(c.name);
        Harness h;
        make_tree(h, {"bilder", "daten"}, {"apfel.dat", "birne.dat", "banane.dat", "kirsche.dat", "9live.dat"});
        FileDialog d(h);
        d.start();
        h.keys("Tab Home Down");  // the bar on the second row
        h.key(c.key);
        EXPECT_EQ(file_test::trim_right(d.entry(0)), c.top);
        const bool jumped = c.top != "[BILDER]";
        EXPECT_EQ(d.bar_row(), jumped ? 0 : 1);
        h.key("Esc");
        ASSERT_TRUE(h.done());
    }
}

// Only the first 150 entries found are listed, directories first; the store
// is never written past its end.
FRAKT_SCENARIO(FileListLimit, AtMost150Entries) {
    struct Case {
        int dirs, files;
        int listed_dirs;
    } cases[] = {{0, 160, 0}, {148, 5, 148}, {155, 3, 150}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dirs) + " directories, " + std::to_string(c.files) + " files");
        Harness h;
        char name[16];
        for (int i = 0; i < c.dirs; ++i) {
            std::snprintf(name, sizeof name, "d%03d", i);
            make_dir(h, name);
        }
        for (int i = 0; i < c.files; ++i) {
            std::snprintf(name, sizeof name, "f%03d.dat", i);
            h.write_file(name, "x");
        }
        FileDialog d(h);
        d.start();
        ASSERT_FALSE(h.done());
        ASSERT_EQ(file_count, FILE_LIST_MAX);
        int dirs = 0;
        for (int i = 0; i < file_count; ++i) {
            const std::string slot = file_slot(i);
            if (slot[0] == '[') {
                ++dirs;
                EXPECT_EQ(dirs, i + 1) << "a directory behind a file at " << i;
            }
            if (i > 0 && (slot[0] == '[') == (file_slot(i - 1)[0] == '[')) {
                EXPECT_LT(std::string(file_slot(i - 1)), slot);
            }
        }
        EXPECT_EQ(dirs, c.listed_dirs);
        // End shows the 150th entry alone.
        h.keys("Tab End");
        EXPECT_EQ(d.shown(), (Names{file_test::trim_right(file_slot(FILE_LIST_MAX - 1))}));
        h.key("Esc");
        ASSERT_TRUE(h.done());
    }
}

// An empty list: the bar keys and End keep the bar on the first row, the
// marks stay off, and neither Enter, the Enter button nor a double click
// chooses anything.
FRAKT_SCENARIO(FileListEmpty, NothingToChoose) {
    Harness h;
    FileDialog d(h);
    d.start();
    h.keys("Tab End Down PgDn Up PgUp Home End");
    EXPECT_EQ(d.shown(), Names{});
    EXPECT_EQ(d.bar_row(), 0);
    EXPECT_FALSE(d.up_mark());
    EXPECT_FALSE(d.down_mark());
    EXPECT_EQ(file_top, 0);
    EXPECT_EQ(file_sel, 0);
    h.key("Enter");
    EXPECT_FALSE(h.done());
    h.click(20, 20);
    EXPECT_FALSE(h.done());
    h.set_ticks(1000);
    h.click(40, 11);
    h.set_ticks(1002);
    h.click(40, 11);
    EXPECT_FALSE(h.done());
    h.key("Esc");
    ASSERT_TRUE(h.done());
    EXPECT_EQ(d.result, KEY_ESC);
}

// A current directory longer than the line goes on to the dialog's last
// interior column and no further, and closing leaves nothing behind.
FRAKT_SCENARIO(FileListDirLine, LongPathIsCutAtTheFrame) {
    Harness h;
    const std::string dos = "\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF";
    make_dir(h, "AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE/FFFFFFFF");
    make_dir(h, "SHORT");
    screen_check::fill_pattern();
    const Cells before = h.cells();
    FileDialog d(h, dos);
    d.start();
    ASSERT_FALSE(h.done());
    const std::string full = "C:" + dos;  // 56 characters
    EXPECT_EQ(h.text(26, 8, 44), full.substr(0, 44));
    EXPECT_EQ(h.ch(70, 8), 0xB3);
    EXPECT_EQ(h.attr(70, 8), win_colors[0][WIN_COLOR_FRAME]);
    EXPECT_TRUE(screen_check::changes_within(before, h.cells(), 10, 3, 72, 22));
    h.key("Esc");
    ASSERT_TRUE(h.done());
    EXPECT_TRUE(same_cells(before, h.cells()));

    // A path of 40 characters or less is padded to 40.
    FileDialog d2(h, "\\short");
    d2.start();
    EXPECT_EQ(h.text(26, 8, 44), "C:\\SHORT" + std::string(36, ' '));
    h.key("Esc");
    ASSERT_TRUE(h.done());
    EXPECT_TRUE(same_cells(before, h.cells()));
}
