// The file and shell commands of the "#Datei " pull-down, through the whole
// program: saving the work file under a new name (never replacing a file),
// the error box of a failed save, and the command shell.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "app/pic.h"
#include "harness/harness.h"
#include "harness/small_disk.h"
#include "pc/bios/keys.h"
#include "pc/testing.h"
#include "window/screen_check.h"

using frakt_test::Harness;
using frakt_test::Options;
using screen_check::Cells;
using screen_check::same_cells;

namespace {

const std::string PICTURE = std::string(1, '\x13') + std::string(64000, '\x2A');

bool error_box_shown(const Harness& h) {
    return h.text(32, 13, 15) == "Datei speichern" && h.text(25, 15, 32) == "Fehler beim Speichern der Datei " &&
           h.attr(25, 15) == 0x2F && h.text(39, 17, 17) == "< <─┘ = EINGABE >";
}

// Opens the save dialog from the menu and confirms the name typed.
void save_as(Harness& h, const std::string& name) {
    h.keys("Alt+D s");
    EXPECT_EQ(h.text(27, 8, 26), " Datei speichern unter... ");
    h.type(name);
    h.key("Enter");
}

std::string listing(const Harness& h) {
    std::string s;
    for (const auto& e : std::filesystem::recursive_directory_iterator(h.c_dir()))
        s += e.path().lexically_relative(h.c_dir()).string() + (e.is_directory() ? "/" : "") + " ";
    return s;
}

}  // namespace

FRAKT_SCENARIO(SaveCommand, RenamesTheWorkFile) {
    const struct {
        const char* name;
        const char* typed;
        const char* host;  // where the picture ends up
    } cases[] = {
        {"PlainName", "bild", "bild"},
        {"WithExtension", "Apfel.DAT", "apfel.dat"},
        {"IntoASubfolder", "sub\\bild.dat", "sub/bild.dat"},
        {"WithDrive", "C:bild", "bild"},
        {"WithDriveAndRoot", "c:\\sub\\x.dat", "sub/x.dat"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        std::filesystem::create_directory(h.host_path("sub"));
        h.write_file(PIC_WORK_FILE, PICTURE);
        h.start_program();
        const Cells desk = h.cells();
        save_as(h, c.typed);
        EXPECT_FALSE(error_box_shown(h));
        EXPECT_TRUE(same_cells(desk, h.cells()));
        EXPECT_FALSE(h.file_exists(PIC_WORK_FILE)) << listing(h);
        ASSERT_TRUE(h.file_exists(c.host)) << listing(h);
        EXPECT_EQ(h.read_file(c.host), PICTURE);
        h.keys("Alt+D e");
        EXPECT_TRUE(h.exited());
    }
}

// A save that cannot rename shows the error box; nothing is replaced, moved
// or lost.
FRAKT_SCENARIO(SaveCommand, FailedSavesShowTheErrorBox) {
    const struct {
        const char* name;
        bool work_file;
        const char* typed;
    } cases[] = {
        {"TargetExists", true, "ziel.dat"},
        {"TargetExistsOtherCase", true, "ZIEL.DAT"},
        {"TargetIsAFolder", true, "sub"},
        {"EmptyName", true, ""},
        {"NoWorkFile", false, "bild"},
        {"OtherDrive", true, "a:bild"},
        {"MissingFolder", true, "nix\\bild"},
        {"InvalidName", true, "a*b"},
        {"WorkFileItself", true, "fraktmp.dat"},
        {"PrinterDevice", true, "prn"},
        {"NullDevice", true, "nul"},
        {"DeviceWithExtension", true, "Con.dat"},
        {"DeviceInAFolder", true, "sub\\aux"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        std::filesystem::create_directory(h.host_path("sub"));
        h.write_file("ziel.dat", "alt");
        if (c.work_file) h.write_file(PIC_WORK_FILE, PICTURE);
        const std::string before = listing(h);
        h.start_program();
        const Cells desk = h.cells();
        save_as(h, c.typed);
        ASSERT_TRUE(error_box_shown(h)) << h.screen_text();
        // The name field is gone: no cursor may blink where it stood.
        EXPECT_TRUE(h.cursor_hidden()) << h.cursor_col() << "," << h.cursor_row();
        EXPECT_FALSE(h.done());
        h.key("Enter");
        EXPECT_TRUE(same_cells(desk, h.cells()));
        EXPECT_EQ(listing(h), before);
        EXPECT_EQ(h.read_file("ziel.dat"), "alt");
        if (c.work_file) {
            EXPECT_EQ(h.read_file(PIC_WORK_FILE), PICTURE);
        }
        h.keys("Alt+D e");
        EXPECT_TRUE(h.exited());
    }
}

// Only a picture file is saved: a folder or a pipe under the work file's
// name (which the drawing could not replace) stays where and what it is.
FRAKT_SCENARIO(SaveCommand, OnlyAFileUnderTheWorkFileNameIsSaved) {
    for (const bool folder : {true, false}) {
        SCOPED_TRACE(folder ? "folder" : "pipe");
        Harness h;
        if (folder) {
            std::filesystem::create_directory(h.host_path(PIC_WORK_FILE));
            h.write_file(std::string(PIC_WORK_FILE) + "/inhalt.txt", "mine");
        } else {
            ASSERT_EQ(::mkfifo(h.host_path(PIC_WORK_FILE).c_str(), 0600), 0);
        }
        h.start_program();
        h.keys("Alt+B z");
        ASSERT_EQ(h.video_mode(), 19);
        h.key("Enter");
        ASSERT_EQ(h.video_mode(), 3);
        const std::string before = listing(h);
        save_as(h, "bild.dat");
        EXPECT_TRUE(error_box_shown(h)) << h.screen_text();
        h.key("Enter");
        EXPECT_EQ(listing(h), before);
        if (folder) {
            EXPECT_EQ(h.read_file(std::string(PIC_WORK_FILE) + "/inhalt.txt"), "mine");
        }
        EXPECT_FALSE(h.file_exists("bild.dat"));
    }
}

// A folder swapped in under the work file's name while the save runs (as
// another program can, with an exchanging rename) is never renamed: the
// save names the file it found, never what stands under the name a moment
// later.
FRAKT_SCENARIO(SaveCommand, AFolderSwappedInIsNeverRenamed) {
    Harness h;
    const std::filesystem::path work = h.host_path(PIC_WORK_FILE), folder = h.host_path("ordner");
    h.start_program();
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        h.write_file(PIC_WORK_FILE, PICTURE);
        std::filesystem::create_directory(folder);
        h.write_file("ordner/inhalt.txt", "mine");
        std::atomic<bool> stop{false};
        std::thread swapper([&] {
            while (!stop.load()) ::renameat2(AT_FDCWD, work.c_str(), AT_FDCWD, folder.c_str(), RENAME_EXCHANGE);
        });
        // The field takes no digits.
        const std::string name = std::string("bild") + char('a' + round % 26) + char('a' + round / 26);
        save_as(h, name);
        stop = true;
        swapper.join();
        if (error_box_shown(h)) h.key("Enter");
        const std::filesystem::path saved = h.host_path(name);
        ASSERT_FALSE(std::filesystem::is_directory(saved)) << listing(h);
        if (std::filesystem::exists(saved)) {
            EXPECT_EQ(h.read_file(name), PICTURE);
        }
        // The folder is under one of its two names, whole.
        const std::filesystem::path now = std::filesystem::is_directory(folder) ? folder : work;
        ASSERT_TRUE(std::filesystem::is_directory(now)) << listing(h);
        EXPECT_EQ(h.read_file((now.filename() / "inhalt.txt").string()), "mine");
        for (const auto& p : {work, folder, saved}) std::filesystem::remove_all(p);
    }
    h.keys("Alt+D e");
    EXPECT_TRUE(h.exited());
}

// The folder a picture was loaded from is the current one. When another
// folder takes its place on the host, the next drawing and save act neither
// there, nor in the folder that moved away, nor anywhere else: both fail.
FRAKT_SCENARIO(SaveCommand, NothingGoesWhereTheCurrentFolderWas) {
    Harness h;
    std::filesystem::create_directory(h.host_path("bilder"));
    h.write_file("bilder/birne.dat", PICTURE);
    h.start_program();
    h.keys("Alt+D l");
    h.type("bilder\\birne.dat");
    h.key("Enter");
    ASSERT_EQ(h.video_mode(), 19);
    h.key("x");
    std::filesystem::rename(h.host_path("bilder"), h.host_path("alt"));
    std::filesystem::create_directory(h.host_path("bilder"));
    const std::string before = listing(h);
    h.keys("Alt+B z");
    ASSERT_EQ(h.video_mode(), 19);
    h.key("Enter");
    ASSERT_EQ(h.video_mode(), 3);
    EXPECT_EQ(listing(h), before);
    save_as(h, "bild");
    EXPECT_TRUE(error_box_shown(h)) << h.screen_text();
    h.key("Enter");
    EXPECT_EQ(listing(h), before);
    h.keys("Alt+D e");
    EXPECT_TRUE(h.exited());
}

// A drawing whose work file did not fit on the disk leaves none (and not
// the one before): the save shows its error box instead of storing an older
// picture.
FRAKT_SCENARIO(SaveCommand, AfterADrawingThatDidNotFitTheSaveFails) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("frakt-voll-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    frakt_test::SmallDisk disk;
    const bool mounted = disk.mount(dir, 96 * 1024);
    {
        std::ofstream(dir / PIC_WORK_FILE, std::ios::binary) << PICTURE;
    }
    if (!mounted) {
        ASSERT_TRUE(disk.limit_files(32768));
    }
    {
        Options o;
        o.c_dir = dir;
        Harness h(o);
        h.start_program();
        const Cells desk = h.cells();
        h.keys("Alt+B z");
        ASSERT_EQ(h.video_mode(), 19);
        h.key("Enter");
        ASSERT_EQ(h.video_mode(), 3);
        EXPECT_TRUE(same_cells(desk, h.cells())) << "the drawing tells nothing";
        EXPECT_FALSE(h.file_exists(PIC_WORK_FILE));
        save_as(h, "bild");
        EXPECT_TRUE(error_box_shown(h)) << h.screen_text();
        h.key("Enter");
        EXPECT_FALSE(h.file_exists("bild"));
        h.keys("Alt+D e");
        EXPECT_TRUE(h.exited());
    }
    disk.release();
    std::filesystem::remove_all(dir);
}

FRAKT_SCENARIO(SaveCommand, SecondSaveFailsUntilTheNextDrawing) {
    Harness h;
    h.start_program();
    h.keys("Alt+B z");
    ASSERT_EQ(h.video_mode(), 19);
    h.key("Enter");
    ASSERT_EQ(h.video_mode(), 3);
    const std::string drawn = h.read_file(PIC_WORK_FILE);
    ASSERT_EQ(drawn.size(), 64001u);
    save_as(h, "eins");
    EXPECT_FALSE(error_box_shown(h));
    save_as(h, "zwei");
    EXPECT_TRUE(error_box_shown(h));
    h.key("Enter");
    EXPECT_EQ(h.read_file("eins"), drawn);
    EXPECT_FALSE(h.file_exists("zwei"));
    // The name buffer starts empty every time.
    h.keys("Alt+D s");
    EXPECT_EQ(h.text(27, 11, 4), "    ");
    h.key("Esc");
    // The next drawing makes a new work file, which saves again.
    h.keys("Alt+B z Enter");
    save_as(h, "zwei");
    EXPECT_FALSE(error_box_shown(h));
    EXPECT_EQ(h.read_file("zwei"), drawn);
    EXPECT_FALSE(h.file_exists(PIC_WORK_FILE));
}

FRAKT_SCENARIO(SaveCommand, CancelTouchesNothing) {
    for (const char* how : {"Esc", "button"}) {
        SCOPED_TRACE(how);
        Harness h;
        h.write_file(PIC_WORK_FILE, PICTURE);
        h.start_program();
        const Cells desk = h.cells();
        h.keys("Alt+D s");
        h.type("bild");
        if (std::string(how) == "Esc")
            h.key("Esc");
        else
            h.click(40, 17);
        EXPECT_FALSE(error_box_shown(h));
        EXPECT_TRUE(same_cells(desk, h.cells()));
        EXPECT_EQ(h.read_file(PIC_WORK_FILE), PICTURE);
        EXPECT_FALSE(h.file_exists("bild"));
        h.keys("Alt+D e");
        EXPECT_TRUE(h.exited());
    }
}

// ------------------------------------------------------------ shell

namespace {

Options shell_options(const std::string& comspec) {
    Options o;
    o.env["COMSPEC"] = comspec;
    o.env["PS1"] = "$ ";
    return o;
}

}  // namespace

FRAKT_SCENARIO(ShellCommand, ExitComesBackToTheMenu) {
    Harness h(shell_options("/bin/sh"));
    h.start_program();
    const Cells desk = h.cells();
    const bool mouse = h.mouse_cursor_shown();
    const uint8_t start = h.cursor_start(), end = h.cursor_end();
    h.keys("Alt+D d");
    EXPECT_NE(h.screen_text().find("DOS-Shell aktivieren"), std::string::npos);
    h.key("Enter");
    ASSERT_TRUE(h.wait_until([&] { return h.row_text(0).rfind("$ ", 0) == 0; })) << h.screen_text();
    // The shell works in the program's current folder.
    h.write_file("spur.txt", "x");
    h.paste("ls\r");
    ASSERT_TRUE(h.wait_until([&] { return h.screen_text().find("spur.txt") != std::string::npos; }))
        << h.screen_text();
    h.paste("exit\r");
    ASSERT_TRUE(h.wait_until([&] { return h.row_text(0).find("Datei") != std::string::npos; })) << h.screen_text();
    EXPECT_TRUE(same_cells(desk, h.cells()));
    EXPECT_EQ(h.mouse_cursor_shown(), mouse);
    EXPECT_EQ(h.cursor_start(), start);
    EXPECT_EQ(h.cursor_end(), end);
    EXPECT_TRUE(h.cursor_hidden());
    EXPECT_FALSE(h.done());
    h.keys("Alt+D e");
    EXPECT_TRUE(h.exited());
}

FRAKT_SCENARIO(ShellCommand, DeclinedOrImpossibleLeavesTheScreen) {
    const struct {
        const char* name;
        const char* comspec;
        const char* answer;
    } cases[] = {{"Esc", "/bin/sh", "Esc"}, {"NoComspec", "", "Enter"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h(shell_options(c.comspec));
        h.start_program();
        const Cells desk = h.cells();
        h.keys("Alt+D d");
        h.key(c.answer);
        EXPECT_TRUE(same_cells(desk, h.cells()));
        EXPECT_FALSE(h.done());
        h.keys("Alt+D e");
        EXPECT_TRUE(h.exited());
    }
}
