// The load command through the whole program: a picture chosen in the
// file-selection dialog is shown in its mode until a key, then the desktop
// comes back; a cancelled dialog or a file that cannot be opened change
// nothing.
#include <filesystem>
#include <string>

#include "app/pic.h"
#include "harness/harness.h"
#include "window/screen_check.h"

using frakt_test::Harness;
using screen_check::Cells;
using screen_check::same_cells;

namespace {

std::string picture() {
    std::string s(1, '\x13');
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) s += static_cast<char>((x + 3 * y) & 0xFF);
    return s;
}

}  // namespace

FRAKT_SCENARIO(LoadCommand, ShowsTheChosenPictureUntilAKey) {
    const struct {
        const char* name;
        const char* typed;
    } cases[] = {{"InTheCurrentFolder", "apfel.dat"}, {"InASubfolder", "bilder\\birne.dat"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        std::filesystem::create_directory(h.host_path("bilder"));
        h.write_file("apfel.dat", picture());
        h.write_file("bilder/birne.dat", picture());
        h.start_program();
        const Cells desk = h.cells();
        h.keys("Alt+D l");
        EXPECT_NE(h.row_text(3).find(" Grafikdatei laden "), std::string::npos) << h.screen_text();
        EXPECT_NE(h.row_text(6).find("*.dat"), std::string::npos);
        h.type(c.typed);
        h.key("Enter");
        ASSERT_EQ(h.video_mode(), 19);
        EXPECT_EQ(h.pixel(0, 0), 0);
        EXPECT_EQ(h.pixel(10, 1), 13);
        EXPECT_EQ(h.pixel(319, 199), (319 + 3 * 199) & 0xFF);
        h.key("x");
        ASSERT_EQ(h.video_mode(), 3);
        EXPECT_TRUE(same_cells(desk, h.cells()));
        // The next drawing's work file goes to the folder of the loaded file.
        h.keys("Alt+B z Enter");
        const std::string folder = std::string(c.name) == "InASubfolder" ? "bilder/" : "";
        EXPECT_TRUE(h.file_exists(folder + PIC_WORK_FILE));
        h.keys("Alt+D e");
        EXPECT_TRUE(h.exited());
    }
}

FRAKT_SCENARIO(LoadCommand, CancelledOrUnreadableChangesNothing) {
    for (const char* how : {"Esc", "missing file"}) {
        SCOPED_TRACE(how);
        Harness h;
        h.write_file("apfel.dat", picture());
        h.start_program();
        const Cells desk = h.cells();
        h.keys("Alt+D l");
        if (std::string(how) == "Esc") {
            h.key("Esc");
        } else {
            h.type("fehlt.dat");
            h.key("Enter");
        }
        EXPECT_EQ(h.video_mode(), 3);
        EXPECT_TRUE(same_cells(desk, h.cells()));
        EXPECT_FALSE(h.done());
        // The work file of a drawing lands in C:'s root as before.
        h.keys("Alt+B z Enter");
        EXPECT_TRUE(h.file_exists(PIC_WORK_FILE));
        h.keys("Alt+D e");
        EXPECT_TRUE(h.exited());
    }
}

// Names as long as the fields allow, deep or impossible paths and masks
// typed into both file dialogs: each ends in a clear result (a refused
// name, an empty list, the error box) and the desktop comes back whole.
FRAKT_SCENARIO(FileCommands, LongAndOddNamesLeaveTheDesk) {
    const std::string many(80, 'a');
    std::string deep;
    while (deep.size() < 78) deep += "ab\\";
    const std::string inputs[] = {
        many, "*" + many.substr(1), deep, "c:" + deep, "..\\" + many, many.substr(0, 70) + "\\*.*",
        std::string(80, '?'),
    };
    for (const auto& typed : inputs) {
        SCOPED_TRACE(typed);
        Harness h;
        h.write_file("x.dat", "\x13");
        h.start_program();
        const Cells desk = h.cells();
        h.keys("Alt+D l");
        h.type(typed);
        h.key("Enter");
        // Still in the dialog (a mask was listed): leave it; a "chosen"
        // file that cannot be shown has already brought the desktop back.
        if (h.text(10, 3, 1) == "┌") h.key("Esc");
        EXPECT_TRUE(same_cells(desk, h.cells())) << h.screen_text();
        h.keys("Alt+D s");
        h.type(typed);
        h.key("Enter");
        if (h.text(25, 15, 6) == "Fehler") h.key("Enter");
        EXPECT_TRUE(same_cells(desk, h.cells())) << h.screen_text();
        EXPECT_EQ(h.read_file("x.dat"), "\x13");
        h.keys("Alt+D e");
        EXPECT_TRUE(h.exited());
    }
}
