// The file-selection dialog: its layout, what typing into the field does
// (files, directories, masks, drives), choosing in the list, the focus, double
// clicks against the PC clock, cancelling back to the drive and directory of
// the opening, masks it refuses, help, the critical-error box for an empty
// diskette drive, running out of memory, and loading a saved picture through
// the whole program.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dialog/file_fixture.h"
#include "dialog/file_list.h"
#include "frakt/dialog/file_select.h"
#include "frakt/dialog/help.h"
#include "frakt/dialog/inp.h"
#include "harness/harness.h"
#include "frakt/input/evt.h"
#include "frakt/menu/menu.h"
#include "pc/testing.h"
#include "frakt/base/cp437.h"
#include "frakt/support/path.h"
#include "window/screen_check.h"
#include "frakt/window/win.h"

using file_test::FileDialog;
using file_test::make_dir;
using file_test::trim_right;
using frakt_test::Harness;
using frakt_test::Options;
using screen_check::Cells;
using screen_check::same_cells;

namespace {

using Names = std::vector<std::string>;

std::string current_dir() {
    char buf[96];
    path_current(buf);
    return buf;
}

// C: with a subdirectory and a few files; A: (when mapped) with one picture.
void make_tree(Harness& h) {
    make_dir(h, "sub/deep");
    h.write_file("sub/x.dat", "x");
    h.write_file("bild.dat", "b");
    h.write_file("notes.txt", "n");
    h.write_file("readme", "r");
}

std::filesystem::path fresh_host_dir(const std::string& tag) {
    return std::filesystem::temp_directory_path() / ("frakt-dlg2-" + tag + "-" + std::to_string(::getpid()));
}

void touch(const std::filesystem::path& p) {
    if (std::FILE* f = std::fopen(p.c_str(), "wb")) std::fclose(f);
}

bool text_shown(const Harness& h, const std::string& utf8) {
    return h.screen_text().find(utf8) != std::string::npos;
}

}  // namespace

// ------------------------------------------------------------------ layout

FRAKT_SCENARIO(FileSelectLayout, DialogAndListWindows) {
    Harness h;
    screen_check::fill_pattern();
    const Cells before = h.cells();
    FileDialog d(h);
    d.start();
    ASSERT_FALSE(h.done());

    const uint8_t interior = win_colors[0][WIN_COLOR_INTERIOR];
    // The dialog's frame over columns 10..70, rows 3..21, with its title.
    EXPECT_EQ(h.ch(10, 3), 0xDA);
    EXPECT_EQ(h.ch(70, 3), 0xBF);
    EXPECT_EQ(h.ch(10, 21), 0xC0);
    EXPECT_EQ(h.ch(70, 21), 0xD9);
    EXPECT_EQ(h.text(30, 3, 19), " Grafikdatei laden ");
    // Texts, field and buttons.
    struct Text {
        int col, row;
        std::string text;
    } texts[] = {
        {14, 6, "Dateien:"},
        {26, 6, "["},
        {67, 6, "]"},
        {19, 8, "in:"},
        {26, 8, "C:\\" + std::string(37, ' ')},
        {17, 20, "< <─┘ = Eingabe >"},
        {36, 20, "< ESC = Abbruch >"},
        {55, 20, "< F1 = Hilfe >"},
    };
    for (const Text& t : texts) {
        const int cells = static_cast<int>(utf8_to_cp437(t.text).size());
        EXPECT_EQ(h.text(t.col, t.row, cells), t.text) << t.col << "," << t.row;
        EXPECT_EQ(h.attr(t.col, t.row), interior) << t.col << "," << t.row;
    }
    // The field shows the mask highlighted until the first key.
    EXPECT_EQ(h.text(27, 6, 40), "*.dat" + std::string(35, ' '));
    for (int c = 27; c <= 66; ++c) EXPECT_EQ(h.attr(c, 6), menu_colors[0][MC_PAD_SELECTED]) << c;
    // The divider on row 19.
    for (int c = 11; c <= 69; ++c) EXPECT_EQ(h.ch(c, 19), 0xC4) << c;
    // The list window over columns 31..48, rows 10..18.
    EXPECT_EQ(h.ch(31, 10), 0xDA);
    EXPECT_EQ(h.ch(48, 10), 0xBF);
    EXPECT_EQ(h.ch(31, 18), 0xC0);
    EXPECT_EQ(h.ch(48, 18), 0xD9);
    for (int r = 11; r <= 17; ++r) EXPECT_EQ(h.ch(31, r), 0xB3);
    // The shadow: two columns right of the frame and the row below it.
    for (int r = 4; r <= 21; ++r) EXPECT_EQ(h.attr(71, r), WIN_SHADOW_ATTR) << r;
    for (int c = 12; c <= 72; ++c) EXPECT_EQ(h.attr(c, 22), WIN_SHADOW_ATTR) << c;
    EXPECT_TRUE(screen_check::changes_within(before, h.cells(), 10, 3, 72, 22));
    EXPECT_FALSE(h.cursor_hidden());
    EXPECT_EQ(h.cursor_row(), 6);
    EXPECT_EQ(h.cursor_col(), 27);

    h.key("Esc");
    ASSERT_TRUE(h.done());
    EXPECT_EQ(d.result, KEY_ESC);
    EXPECT_TRUE(same_cells(before, h.cells()));
    EXPECT_EQ(win_stack, nullptr);
    EXPECT_EQ(file_list, nullptr);
    EXPECT_TRUE(d.guards_intact());
}

// ------------------------------------------------------------ typing

namespace {

struct TypeCase {
    const char* name;
    const char* start;  // the caller's path
    Names typed;        // each followed by Enter
    bool done;
    // done: the results
    std::string path, mask;
    // both: the current directory afterwards (the list's while open)
    std::string cwd;
    // still open: the field, the first rows of the list
    std::string field;
    Names shown;
};

const TypeCase TYPED[] = {
    {"a file name that does not exist", "", {"neu.dat"}, true, "C:\\neu.dat", "neu.dat", "C:\\", "", {}},
    {"a file name in a subdirectory", "\\sub", {"neu.dat"}, true, "C:\\SUB\\neu.dat", "neu.dat", "C:\\SUB", "", {}},
    {"an existing file", "", {"bild.dat"}, true, "C:\\bild.dat", "bild.dat", "C:\\", "", {}},
    {"an existing name without extension", "", {"readme"}, true, "C:\\readme", "readme", "C:\\", "", {}},
    {"a full path", "", {"c:\\sub\\x.dat"}, true, "C:\\SUB\\x.dat", "x.dat", "C:\\SUB", "", {}},
    {"a subdirectory by its name", "", {"sub"}, false, "", "", "C:\\SUB", "*.dat", {"[..]", "[DEEP]", "x.dat"}},
    {"a subdirectory with a backslash", "", {"sub\\"}, false, "", "", "C:\\SUB", "*.dat", {"[..]", "[DEEP]", "x.dat"}},
    {"two levels down", "", {"sub", "deep"}, false, "", "", "C:\\SUB\\DEEP", "*.dat", {"[..]"}},
    {"up with ..", "\\sub", {".."}, false, "", "", "C:\\", "*.dat", {"[SUB]", "bild.dat"}},
    {"a mask", "", {"*.txt"}, false, "", "", "C:\\", "*.txt", {"[SUB]", "notes.txt"}},
    {"a mask, then a file", "", {"*.txt", "notes.txt"}, true, "C:\\notes.txt", "notes.txt", "C:\\", "", {}},
    {"a directory that does not exist", "", {"\\nosuch\\a.dat"}, false, "", "", "C:\\", "", {"[SUB]", "bild.dat"}},
    {"the caller's path is applied at opening", "\\sub\\", {}, false, "", "", "C:\\SUB", "*.dat",
     {"[..]", "[DEEP]", "x.dat"}},
    {"another drive", "", {"a:"}, false, "", "", "A:\\", "*.dat", {"disk.dat"}},
    // A drive that does not exist: alone it changes nothing and the list is
    // read again; whatever follows it is refused, never looked up on the
    // current drive.
    {"a drive that does not exist", "\\sub", {"q:"}, false, "", "", "C:\\SUB", "*.dat", {"[..]", "[DEEP]", "x.dat"}},
    {"a name after a drive that does not exist", "", {"q:bild.dat"}, false, "", "", "C:\\", "", {"[SUB]", "bild.dat"}},
    {"a folder after a drive that does not exist", "", {"q:\\sub"}, false, "", "", "C:\\", "", {"[SUB]", "bild.dat"}},
    {"another drive, then a file there", "", {"a:", "neu.dat"}, true, "A:\\neu.dat", "neu.dat", "A:\\", "", {}},
};

}  // namespace

// Each typed text is confirmed by the Enter key and, alike, by a click on
// the Enter button: the button takes the field's text too, so that a drive,
// `..` or a folder typed there is entered, never loaded as a picture.
FRAKT_SCENARIO(FileSelectTyping, FieldNavigation) {
    const std::filesystem::path a_dir = fresh_host_dir("a");
    std::filesystem::create_directories(a_dir);
    touch(a_dir / "disk.dat");
    for (const bool button : {false, true}) {
        for (const TypeCase& c : TYPED) {
            SCOPED_TRACE(std::string(c.name) + (button ? ", by the Enter button" : ", by the Enter key"));
            Options o;
            o.env["FRAKT_DRIVE_A"] = a_dir.string();
            Harness h(o);
            make_tree(h);
            FileDialog d(h, c.start);
            d.start();
            for (const std::string& t : c.typed) {
                ASSERT_FALSE(h.done());
                h.type(t);
                if (button) h.click(20, 20);
                else h.key("Enter");
            }
            ASSERT_EQ(h.done(), c.done);
            if (c.done) {
                EXPECT_EQ(d.result, KEY_ENTER);
                EXPECT_EQ(std::string(d.path), c.path);
                EXPECT_EQ(std::string(d.mask), c.mask);
                EXPECT_EQ(win_stack, nullptr);
            } else {
                EXPECT_EQ(d.dir_line(), c.cwd);
                EXPECT_EQ(d.field(), c.field);
                Names shown = d.shown();
                if (shown.size() > c.shown.size()) shown.resize(c.shown.size());
                EXPECT_EQ(shown, c.shown);
                h.key("Esc");
                ASSERT_TRUE(h.done());
                EXPECT_EQ(d.result, KEY_ESC);
            }
            EXPECT_TRUE(d.guards_intact());
            if (c.done) {
                EXPECT_EQ(current_dir(), c.cwd);
            }
        }
    }
    std::filesystem::remove_all(a_dir);
}

// The Enter button confirms the field's text as the Enter key does, also
// after the field has been used to change directories.
FRAKT_SCENARIO(FileSelectTyping, EnterButtonConfirmsTheField) {
    Harness h;
    make_tree(h);
    FileDialog d(h, "\\sub");
    d.start();
    h.type("deep");
    h.key("Enter");
    ASSERT_EQ(d.dir_line(), "C:\\SUB\\DEEP");
    h.type("neu.dat");
    h.click(20, 20);
    ASSERT_TRUE(h.done());
    EXPECT_EQ(d.result, KEY_ENTER);
    EXPECT_EQ(std::string(d.path), "C:\\SUB\\DEEP\\neu.dat");
    EXPECT_EQ(std::string(d.mask), "neu.dat");
}

// ------------------------------------------------------------ the list

FRAKT_SCENARIO(FileSelectList, ChoosingEntries) {
    Harness h;
    make_tree(h);
    FileDialog d(h);
    d.start();
    // [SUB] bild.dat: Enter on the directory enters it and the list keeps
    // the focus.
    h.keys("Tab Home Enter");
    ASSERT_FALSE(h.done());
    EXPECT_EQ(d.dir_line(), "C:\\SUB");
    EXPECT_EQ(d.shown(), (Names{"[..]", "[DEEP]", "x.dat"}));
    EXPECT_TRUE(h.cursor_hidden());
    EXPECT_EQ(d.bar_row(), 0);
    // [..] goes back up.
    h.key("Enter");
    EXPECT_EQ(d.dir_line(), "C:\\");
    // A file ends the dialog with its full path and its name.
    h.keys("Home Down Enter");
    ASSERT_TRUE(h.done());
    EXPECT_EQ(d.result, KEY_ENTER);
    EXPECT_EQ(std::string(d.path), "C:\\bild.dat");
    EXPECT_EQ(std::string(d.mask), "bild.dat");

    // In a subdirectory the path gets a backslash between; the directory of
    // the chosen file stays current.
    FileDialog again(h, "\\sub");
    again.start();
    h.keys("Tab Home End Enter");
    ASSERT_TRUE(h.done());
    EXPECT_EQ(std::string(again.path), "C:\\SUB\\x.dat");
    EXPECT_EQ(std::string(again.mask), "x.dat");
    EXPECT_EQ(current_dir(), "C:\\SUB");
}

// Tab and Shift+Tab move the focus; the bar is highlighted only while the
// list has it; clicks on the field, the entries and the arrows move it too.
FRAKT_SCENARIO(FileSelectList, Focus) {
    Harness h;
    for (char c = 'a'; c <= 'j'; ++c) h.write_file(std::string(1, c) + ".dat", "x");
    FileDialog d(h);
    d.start();
    const uint8_t on = static_cast<uint8_t>(menu_colors[0][MC_PAD_SELECTED]);
    const uint8_t off = static_cast<uint8_t>(menu_colors[0][MC_PAD]);
    EXPECT_EQ(d.bar_row(), -1);
    EXPECT_EQ(h.attr(32, 11), win_colors[0][WIN_COLOR_INTERIOR]);

    h.keys("Tab Home Down");
    EXPECT_EQ(file_focus, 0);
    EXPECT_EQ(d.bar_row(), 1);
    EXPECT_TRUE(h.cursor_hidden());
    // The field is no longer highlighted.
    EXPECT_EQ(h.attr(27, 6), win_colors[0][WIN_COLOR_INTERIOR]);

    h.key("Shift+Tab");
    EXPECT_EQ(file_focus, 1);
    EXPECT_EQ(d.bar_row(), -1);
    for (int c = 32; c <= 47; ++c) EXPECT_EQ(h.attr(c, 12), off) << c;
    EXPECT_FALSE(h.cursor_hidden());
    EXPECT_EQ(h.cursor_row(), 6);

    // A click on an entry while the field has the focus: the list takes it
    // with the bar there.
    h.click(40, 15);
    EXPECT_EQ(file_focus, 0);
    EXPECT_EQ(d.bar_row(), 4);
    // A press on the field gives the focus back; the release places the
    // editor's cursor there.
    h.click(30, 6);
    EXPECT_EQ(file_focus, 1);
    EXPECT_EQ(h.cursor_col(), 30);
    // The down arrow from the field: the list with the bar one row further.
    h.click(41, 10);
    EXPECT_EQ(file_focus, 0);
    EXPECT_EQ(d.bar_row(), 5);
    // The arrows from the list.
    h.click(44, 10);
    h.click(44, 10);
    EXPECT_EQ(d.bar_row(), 3);
    h.click(41, 10);
    EXPECT_EQ(d.bar_row(), 4);
    EXPECT_EQ(h.attr(32, 15), on);
    // Outside everything: nothing (long after the click that placed the
    // bar, or it would be a double click on the bar's row).
    h.advance_ticks(100);
    h.click(12, 15);
    EXPECT_EQ(d.bar_row(), 4);
    EXPECT_FALSE(h.done());
    h.key("Esc");
    ASSERT_TRUE(h.done());
    EXPECT_EQ(d.result, KEY_ESC);
}

// A monochrome display without a mouse: the bar takes the monochrome row of
// the menu colours, and the keys alone do everything.
FRAKT_SCENARIO(FileSelectList, MonochromeWithoutMouse) {
    Options o;
    o.adapter = PcAdapter::Mono;
    o.mouse = false;
    Harness h(o);
    h.write_file("a.dat", "x");
    h.write_file("b.dat", "x");
    FileDialog d(h);
    d.start();
    EXPECT_EQ(h.attr(27, 6), menu_colors[1][MC_PAD_SELECTED]);
    h.keys("Tab Home Down");
    for (int c = 32; c <= 47; ++c) EXPECT_EQ(h.attr(c, 12), menu_colors[1][MC_PAD_SELECTED]) << c;
    h.key("Tab");
    for (int c = 32; c <= 47; ++c) EXPECT_EQ(h.attr(c, 12), menu_colors[1][MC_PAD]) << c;
    h.keys("Tab Enter");
    ASSERT_TRUE(h.done());
    EXPECT_EQ(std::string(d.path), "C:\\b.dat");
}

namespace {

struct ClickCase {
    const char* name;
    bool from_field;  // the first click comes while the field has the focus
    int first_row, second_row;
    uint32_t gap;     // clock ticks between the clicks
    bool done;        // a file was chosen
    std::string after;  // done: the path; open: the directory line
};

// The list in C: is [SUB] (row 11), a.dat (12), b.dat (13).
const ClickCase CLICKS[] = {
    {"a quick double click on a file chooses it", false, 13, 13, 5, true, "C:\\b.dat"},
    {"seven ticks is still a double click", false, 13, 13, 7, true, "C:\\b.dat"},
    {"eight ticks only selects", false, 13, 13, 8, false, "C:\\"},
    {"slow clicks only select", false, 12, 12, 30, false, "C:\\"},
    {"quick clicks on two entries only select", false, 12, 13, 2, false, "C:\\"},
    {"a double click on a directory enters it", false, 11, 11, 3, false, "C:\\SUB"},
    // The click that takes the focus from the field only places the bar;
    // a double click is two clicks in the list.
    {"a click from the field and a quick one in the list only select", true, 12, 12, 4, false, "C:\\"},
};

}  // namespace

FRAKT_SCENARIO(FileSelectList, DoubleClicks) {
    for (const ClickCase& c : CLICKS) {
        SCOPED_TRACE(c.name);
        // The event layer's memory of the button, as at the program's start:
        // the case before may have ended on a press whose release nobody read.
        evt_mouse_row = evt_mouse_col = evt_mouse_left = 0;
        Harness h;
        make_dir(h, "sub");
        h.write_file("a.dat", "x");
        h.write_file("b.dat", "x");
        FileDialog d(h);
        d.start();
        if (!c.from_field) h.keys("Tab Home");
        h.set_ticks(5000);
        h.click(40, c.first_row);
        h.advance_ticks(c.gap);
        h.click(40, c.second_row);
        ASSERT_EQ(h.done(), c.done);
        if (c.done) {
            EXPECT_EQ(d.result, KEY_ENTER);
            EXPECT_EQ(std::string(d.path), c.after);
        } else {
            EXPECT_EQ(d.dir_line(), c.after);
            if (c.after == "C:\\") {
                EXPECT_EQ(d.bar_row(), c.second_row - 11);
            }
            h.key("Esc");
            ASSERT_TRUE(h.done());
        }
    }
}

// ------------------------------------------------------------ cancelling

FRAKT_SCENARIO(FileSelectCancel, RestoresDriveAndDirectory) {
    const std::filesystem::path a_dir = fresh_host_dir("cancel");
    std::filesystem::create_directories(a_dir / "INNER");
    struct Case {
        const char* name;
        const char* cancel;  // keys, or "button"
    } cases[] = {{"Esc in the field", "Esc"}, {"Esc in the list", "Tab Esc"}, {"the Esc button", "button"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Options o;
        o.env["FRAKT_DRIVE_A"] = a_dir.string();
        Harness h(o);
        make_tree(h);
        ASSERT_EQ(dir_change("\\SUB"), 1);
        screen_check::fill_pattern();
        const Cells before = h.cells();
        FileDialog d(h);
        d.start();
        for (const char* t : {"..", "c:\\sub\\deep", "a:", "inner"}) {
            h.type(t);
            h.key("Enter");
        }
        ASSERT_EQ(d.dir_line(), "A:\\INNER");
        if (std::string(c.cancel) == "button")
            h.click(40, 20);
        else
            h.keys(c.cancel);
        ASSERT_TRUE(h.done());
        EXPECT_EQ(d.result, KEY_ESC);
        EXPECT_EQ(drv_get_current(), 2);
        EXPECT_EQ(current_dir(), "C:\\SUB");
        EXPECT_TRUE(same_cells(before, h.cells()));
        EXPECT_EQ(win_stack, nullptr);
    }
    std::filesystem::remove_all(a_dir);
}

// ------------------------------------------------------------ masks

// Masks with characters DOS could take for a drive, a device or a switch,
// and the empty mask, list all files, also whenever the field is emptied.
FRAKT_SCENARIO(FileSelectMask, RefusedAndEmptyMasksListAllFiles) {
    const char* bad[] = {"", "a:b", "{x}", "[x]", "x|y", "x;y", "a+b", "a/b", "<x", ">x", "\"x", "x=y", "*.d}"};
    Harness h;
    make_tree(h);
    for (const char* m : bad) {
        SCOPED_TRACE(m);
        FileDialog d(h, "", m);
        d.start();
        ASSERT_FALSE(h.done());
        EXPECT_EQ(d.field(), "*.*");
        EXPECT_EQ(d.shown(), (Names{"[SUB]", "bild.dat", "notes.txt", "readme"}));
        // Emptying the field later lists all files as well.
        h.type("sub");
        h.key("Enter");
        EXPECT_EQ(d.field(), "*.*");
        h.key("Esc");
        ASSERT_TRUE(h.done());
    }
}

// A caller's mask longer than 14 characters is used as it is, but only its
// first 14 characters come back when the field is emptied.
FRAKT_SCENARIO(FileSelectMask, LongMaskIsCutForLater) {
    Harness h;
    make_tree(h);
    FileDialog d(h, "", "*abcdefghijklmnop.dat");
    d.start();
    EXPECT_EQ(d.field(), "*abcdefghijklmnop.dat");
    h.type("sub");
    h.key("Enter");
    EXPECT_EQ(d.field(), "*abcdefghijklm");
    EXPECT_EQ(std::string(file_default_mask), "*abcdefghijklm");
    h.key("Esc");
    ASSERT_TRUE(h.done());
}

// ------------------------------------------------------------ help

FRAKT_SCENARIO(FileSelectHelp, F1InFieldAndList) {
    Harness h;
    make_tree(h);
    struct Case {
        const char* name;
        const char* before;  // keys before F1
        bool button;
    } cases[] = {{"F1 in the field", "", false}, {"F1 in the list", "Tab", false}, {"the F1 button", "", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileDialog d(h);
        d.start();
        if (*c.before) h.keys(c.before);
        const Cells dialog = h.cells();
        if (c.button)
            h.click(60, 20);
        else
            h.key("F1");
        ASSERT_FALSE(h.done());
        EXPECT_EQ(h.text(14, 5, 2), "┌─");
        EXPECT_NE(h.row_text(5).find(" Hilfe für <Datei laden> "), std::string::npos);
        EXPECT_EQ(trim_right(h.text(17, 7, 57)), trim_right(cp437_to_utf8(FILE_SELECT_HELP[1])));
        // The last of the 36 lines comes after 23 steps down.
        for (int i = 0; i < 23; ++i) h.key("Down");
        EXPECT_EQ(trim_right(h.text(17, 18, 57)), " und Auswahlfeld hin und her.");
        h.key("Esc");
        ASSERT_FALSE(h.done());
        EXPECT_TRUE(same_cells(dialog, h.cells()));
        h.key("Esc");
        ASSERT_TRUE(h.done());
        EXPECT_EQ(d.result, KEY_ESC);
    }
    int n = 0;
    while (FILE_SELECT_HELP[n]) ++n;
    EXPECT_EQ(n, FILE_SELECT_HELP_COUNT);
}

// ------------------------------------------------------------ failures

// An empty diskette drive: the critical-error box; giving up lets the dialog
// go on with what it found, and a retry after the diskette is in lists it.
FRAKT_SCENARIO(FileSelectFailure, EmptyDisketteDrive) {
    const std::filesystem::path a_dir = fresh_host_dir("empty");
    std::filesystem::remove_all(a_dir);
    Options o;
    o.env["FRAKT_DRIVE_A"] = a_dir.string();
    Harness h(o);
    make_tree(h);
    FileDialog d(h);
    d.start();
    EXPECT_EQ(crit_installed, 1);
    h.type("a:");
    h.key("Enter");
    ASSERT_TRUE(text_shown(h, "Fatal Error"));
    ASSERT_TRUE(text_shown(h, "Fehler bei Zugriff auf Drive A:"));
    ASSERT_TRUE(text_shown(h, "Mit <─┘ können Sie den Zugriff wiederholen."));
    int boxes = 0;
    while (text_shown(h, "Fatal Error") && boxes < 10) {
        h.key("Esc");
        ++boxes;
    }
    EXPECT_LT(boxes, 10);
    ASSERT_FALSE(h.done());
    EXPECT_EQ(d.shown(), Names{});
    EXPECT_EQ(d.dir_line(), "A:\\");
    EXPECT_EQ(d.field(), "*.dat");

    // Retry once the folder is there.
    h.type("a:");
    h.key("Enter");
    ASSERT_TRUE(text_shown(h, "Fehler bei Zugriff auf Drive A:"));
    std::filesystem::create_directories(a_dir);
    touch(a_dir / "disk.dat");
    h.key("Enter");
    EXPECT_FALSE(text_shown(h, "Fatal Error"));
    EXPECT_EQ(d.shown(), Names{"disk.dat"});
    EXPECT_EQ(d.dir_line(), "A:\\");
    h.keys("Tab Enter");
    ASSERT_TRUE(h.done());
    EXPECT_EQ(d.result, KEY_ENTER);
    EXPECT_EQ(std::string(d.path), "A:\\disk.dat");
    std::filesystem::remove_all(a_dir);
}

FRAKT_SCENARIO(FileSelectFailure, NoMemoryForTheList) {
    Harness h;
    FileDialog d(h);
    pc_heap_fail_nth(1);
    d.start();
    ASSERT_FALSE(h.done());
    EXPECT_TRUE(text_shown(h, "Es ist kein freier Speicherplatz mehr vorhanden!"));
    h.key("Esc");
    ASSERT_TRUE(h.done());
    EXPECT_TRUE(h.exited());
    EXPECT_EQ(h.exit_status(), 0);
}

// ------------------------------------------------------------ the program

// Draw, save the picture as bild.dat, load it back by name and from the list.
FRAKT_SCENARIO(FileSelectProgram, SaveAndLoadRoundTrip) {
    Harness h;
    h.start_program();
    h.keys("Alt+B z");
    ASSERT_EQ(h.video_mode(), 19);
    const std::vector<uint8_t> drawn = h.framebuffer();
    h.key("Enter");
    ASSERT_EQ(h.video_mode(), 3);
    const Cells desk = h.cells();

    h.keys("Alt+D s");
    h.type("bild.dat");
    h.key("Enter");
    ASSERT_TRUE(h.file_exists("BILD.DAT") || h.file_exists("bild.dat"));

    h.keys("Alt+D l");
    ASSERT_NE(h.row_text(3).find(" Grafikdatei laden "), std::string::npos);
    EXPECT_EQ(trim_right(h.text(33, 11, 14)), "bild.dat");
    h.type("bild.dat");
    h.key("Enter");
    ASSERT_EQ(h.video_mode(), 19);
    EXPECT_EQ(h.framebuffer(), drawn);
    h.key("Enter");
    ASSERT_EQ(h.video_mode(), 3);
    EXPECT_TRUE(same_cells(desk, h.cells()));

    h.keys("Alt+D l");
    h.keys("Tab Home Enter");
    ASSERT_EQ(h.video_mode(), 19);
    EXPECT_EQ(h.framebuffer(), drawn);
    h.key("Enter");

    // Cancelled: nothing is loaded.
    h.keys("Alt+D l Esc");
    EXPECT_EQ(h.video_mode(), 3);
    EXPECT_TRUE(same_cells(desk, h.cells()));
    h.keys("Alt+D e");
    EXPECT_TRUE(h.exited());
    EXPECT_EQ(h.exit_status(), 0);
}
