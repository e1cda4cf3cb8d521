// The whole program: start-up, the menu paths to the commands, what each
// command leaves on the screen, and the way out.
#include "app/app.h"

#include <functional>
#include <string>
#include <vector>

#include "app/mandel.h"
#include "golden/golden.h"
#include "harness/harness.h"
#include "harness/shell_jobs.h"
#include "frakt/menu/menu.h"
#include "frakt/pc/pc.h"
#include "pc/testing.h"

using frakt_test::Harness;

namespace {

// Black on light grey. The monochrome scenario compares against the same value, so the empty
// desktop has one attribute on both adapters.
constexpr uint8_t DESKTOP = 0x70;

// The desktop with the bar of the colour row on row 0.
void expect_desktop(const Harness& h, const std::string& context) {
    EXPECT_EQ(h.video_mode(), 3) << context;
    // Two blanks, "Datei", three blanks and "Bearbeiten" make 20 columns, and 60 blanks fill the
    // row to 80. This puts the hotkey letters at columns 2 and 10, which the attribute checks
    // below rely on.
    EXPECT_EQ(h.row_text(0), "  Datei   Bearbeiten" + std::string(60, ' ')) << context;
    EXPECT_EQ(h.attr(2, 0), 0x1E) << context << ": hotkey D";
    EXPECT_EQ(h.attr(3, 0), 0x17) << context;
    EXPECT_EQ(h.attr(10, 0), 0x1E) << context << ": hotkey B";
    EXPECT_EQ(h.attr(79, 0), 0x17) << context;
    // Mismatches are summed and checked once, so a wrong screen gives one failure with a count
    // instead of up to 1920 separate ones.
    int wrong = 0;
    for (int row = 1; row < 25; ++row)
        for (int col = 0; col < 80; ++col) wrong += h.ch(col, row) != ' ' || h.attr(col, row) != DESKTOP;
    EXPECT_EQ(wrong, 0) << context << ": cells of rows 1..24 that are not the empty desktop";
}

// Row 26 lies below the 25-row screen, so a parked cursor is out of sight by its position as well
// as by its hidden shape.
void expect_cursor_parked(const Harness& h, const std::string& context) {
    EXPECT_EQ(h.cursor_col(), 1) << context;
    EXPECT_EQ(h.cursor_row(), 26) << context;
    EXPECT_TRUE(h.cursor_hidden()) << context;
}

// The test picture's cell colour of (col, row) on the 80 x 25 screen.
uint8_t cell_colour(int col, int row) {
    // The remainder keeps the attribute within 0..15. Only the foreground nibble is used, and the
    // background stays black without blinking.
    return static_cast<uint8_t>(mandel_iterate(golden::ORIGIN_X + col * golden::TEXT_STEP_X,
                                               golden::ORIGIN_Y + row * golden::TEXT_STEP_Y) % 16);
}

bool shows_test_picture(const Harness& h) {
    // Row 0 is left out because the menu bar covers the picture there. Character 219 is the full
    // block, so the foreground colour alone fills a cell.
    for (int row = 1; row < 25; ++row)
        for (int col = 0; col < 80; ++col)
            if (h.ch(col, row) != 219 || h.attr(col, row) != cell_colour(col, row)) return false;
    return true;
}

// The frame characters take several bytes in UTF-8, so the std::string(count, char) constructor
// cannot repeat them.
std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// One entry of a pull-down box as the screen shows it: frame, check-mark
// column, a blank, the text, blanks up to the frame.
std::string pad_row(const std::string& text, int width) {
    // The 4 stands for the two frame characters and the two leading columns. "Datei laden " has 12
    // characters, so at width 23 it gets 23 - 4 - 12 = 7 blanks. size() counts bytes, so the text
    // must be plain ASCII, and it must not exceed width - 4 or the unsigned subtraction wraps
    // round.
    return "│  " + text + std::string(static_cast<std::size_t>(width - 4) - text.size(), ' ') + "│";
}

// Row 24 without its trailing blanks.
std::string status_text(const Harness& h) {
    // Leading blanks are kept, so a caller that expects a help text must put the two blanks in
    // front of it. An entirely blank row gives an empty string.
    std::string s = h.row_text(24);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace

FRAKT_SCENARIO(App, StartsOnTheEmptyDesktopWithTheMenuBar) {
    Harness h;
    h.start_program();
    ASSERT_FALSE(h.done());
    expect_desktop(h, "start");
    expect_cursor_parked(h, "start");
    EXPECT_TRUE(h.mouse_cursor_shown());
    // Entries 0 and 2 are the ones expect_desktop meets on the bar: 0x17 for the text and 0x1E for
    // the hotkeys. Their monochrome partners, 0x70 and 0x01, come up again in the monochrome
    // scenario.
    const uint16_t colour_row[MC_COUNT] = {0x17, 0x5F, 0x1E, 0x30, 0x17, 0x13, 0x5F, 0x57, 0x1E, 0x70};
    const uint16_t mono_row[MC_COUNT] = {0x70, 0x07, 0x01, 0x70, 0x07, 0x07, 0x70, 0x78, 0x0F, 0x07};
    for (int k = 0; k < MC_COUNT; ++k) {
        EXPECT_EQ(menu_colors[0][k], colour_row[k]) << k;
        EXPECT_EQ(menu_colors[1][k], mono_row[k]) << "the monochrome row keeps its values, " << k;
    }
}

FRAKT_SCENARIO(App, TheMenusShowTheProgramsTexts) {
    Harness h;
    h.start_program();
    struct Step { const char* keys; int box; int row; const char* help; };
    // Each step's keys, the left column of the open box and the row of its
    // highlighted entry (row 0: no box open, a title is highlighted), and the
    // help text on the status line.
    const Step steps[] = {
        {"F10", 0, 0, "Funktionen zur Dateibearbeitung"},
        {"Right", 0, 0, "Funktionen zum Erstellen von Mandelbrot-Grafiken"},
        {"Left Down", 0, 2, "Lädt eine Grafikdatei von Platte"},
        {"Down", 0, 3, "Speichert eine Grafikdatei auf Platte"},
        {"Down", 0, 5, "Kehrt vorübergehend zum DOS zurück"},
        {"Down", 0, 6, "Programm beenden"},
        {"Right", 8, 2, "Eingabe der Koordinaten für die Mandelbrotmenge"},
        {"Down", 8, 4, "Erstellt eine Testgrafik mit Blockgrafikzeichen"},
        {"Down", 8, 5, "Zeichnet die Mandelbrotmenge mit den eingegebenen Koordinaten"},
    };
    // All steps run in one program, and each starts from the menu state the previous one left.
    // Inserting or reordering a step shifts the expected rows of those after it.
    for (const Step& s : steps) {
        h.keys(s.keys);
        EXPECT_EQ(status_text(h), std::string("  ") + s.help) << s.keys;
        if (s.row) {
            // The frame is at s.box and the text starts at s.box + 3, so + 4 is an entry's second
            // letter. This avoids the first letter, which may be a hotkey with its own colour.
            EXPECT_EQ(h.attr(s.box + 4, s.row), 0x5F) << s.help;
        }
        // The box has to be read at this step, while its last entry is highlighted, because the
        // next key moves on to the other pull-down.
        if (std::string(s.help) == "Programm beenden") {
            // Row 1 is the top frame, so these are rows 2 to 6. The separator takes row 4, which
            // is why the highlight goes from row 3 to row 5 in the steps above.
            const std::vector<std::string> rows = {
                pad_row("Datei laden ", 23), pad_row("Datei speichern ", 23), "├" + repeat("─", 21) + "┤",
                pad_row("DOS-Kommandoebene ", 23), pad_row("Programmende ", 23)};
            for (int i = 0; i < 5; ++i) EXPECT_EQ(h.text(0, 2 + i, 23), rows[i]);
        }
    }
    const std::vector<std::string> rows = {pad_row("Eingeben ", 14), "├" + repeat("─", 12) + "┤",
                                           pad_row("Testen ", 14), pad_row("Zeichnen ", 14)};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(h.text(8, 2 + i, 14), rows[i]);
    // The last step left the highlight on row 5, so row 2 shows the normal colours. Column 11 is
    // the box's left edge 8 plus 3, the first letter of "Eingeben".
    EXPECT_EQ(h.attr(11, 2), 0x1E) << "hotkey letter of an entry";
    EXPECT_EQ(h.attr(12, 2), 0x17) << "an entry";
    h.key("Esc");
    EXPECT_EQ(status_text(h), "");
}

FRAKT_SCENARIO(App, KeyboardAltAndMousePathsReachTheCommands) {
    enum Effect { TEST, DRAW, QUIT };
    struct Path { const char* name; std::function<void(Harness&)> go; Effect effect; };
    // Several paths lean on how the highlight moves: Down opens a box on its first entry, Up from
    // there wraps to the last, and End jumps to the last. The mouse rows match the box layout,
    // with "Testen" on 4, "Zeichnen" on 5 and "Programmende" on 6.
    const Path paths[] = {
        {"Alt+B t", [](Harness& h) { h.keys("Alt+B t"); }, TEST},
        {"Alt+B T", [](Harness& h) { h.keys("Alt+B T"); }, TEST},
        {"F10 Right Enter Down Enter", [](Harness& h) { h.keys("F10 Right Enter Down Enter"); }, TEST},
        {"Alt+B z", [](Harness& h) { h.keys("Alt+B z"); }, DRAW},
        {"Alt Right Down End Enter", [](Harness& h) { h.keys("Alt Right Down End Enter"); }, DRAW},
        {"F10 b z", [](Harness& h) { h.keys("F10 b z"); }, DRAW},
        {"Alt+D e", [](Harness& h) { h.keys("Alt+D e"); }, QUIT},
        {"F10 Down Up Enter", [](Harness& h) { h.keys("F10 Down Up Enter"); }, QUIT},
        {"click Bearbeiten, click Testen", [](Harness& h) { h.click(10, 0).click(12, 4); }, TEST},
        {"press Bearbeiten, drag to Zeichnen, release",
         [](Harness& h) { h.mouse_press(12, 0).mouse_move(12, 2).mouse_move(12, 5).mouse_release(12, 5); }, DRAW},
        {"click Datei, click Programmende", [](Harness& h) { h.click(3, 0).click(4, 6); }, QUIT},
    };
    for (const Path& p : paths) {
        // Each path gets its own program, so a picture or an open menu from one path cannot make
        // the next one pass.
        Harness h;
        h.start_program();
        p.go(h);
        switch (p.effect) {
        case TEST:
            EXPECT_FALSE(h.done()) << p.name;
            EXPECT_TRUE(shows_test_picture(h)) << p.name;
            break;
        case DRAW:
            EXPECT_FALSE(h.done()) << p.name;
            EXPECT_EQ(h.video_mode(), 19) << p.name << ": the picture waits for its key";
            break;
        case QUIT:
            EXPECT_TRUE(h.exited()) << p.name;
            break;
        }
    }
}

FRAKT_SCENARIO(App, TheTestPictureStaysBelowTheMenuBar) {
    Harness h;
    h.start_program();
    h.keys("Alt+B t");
    EXPECT_EQ(h.row_text(0), "  Datei   Bearbeiten" + std::string(60, ' ')) << "the bar is drawn over row 0";
    EXPECT_TRUE(shows_test_picture(h));
    // The coordinates are written out as fixed-point numbers with 25 fraction bits: -67108864 /
    // 2^25 = -2.0. The check therefore does not depend on the golden constants that cell_colour
    // uses.
    EXPECT_EQ(h.attr(0, 12), mandel_iterate(-67108864, -1610618) % 16) << "cell (0, 12) is c = (-2.0, -0.048)";
    // A menu action draws over it and the rest stays.
    h.key("Alt+B");
    EXPECT_EQ(h.ch(8, 1), 0xDA) << "the box";
    // The box is 14 columns wide from column 8, so it ends at column 21 and this cell lies outside
    // it.
    EXPECT_EQ(h.ch(30, 10), 219);
    h.key("Esc");
    EXPECT_TRUE(shows_test_picture(h)) << "the box's background comes back";
}

FRAKT_SCENARIO(App, DrawingWritesTheGoldenWorkFileAndReturnsToTheDesktop) {
    Harness h;
    const std::string expected = golden::work_file();
    // The size is one byte for the video mode plus 320 x 200 pixels. Stopping here keeps a missing
    // golden file from looking like a drawing error.
    ASSERT_EQ(expected.size(), 64001u) << "golden file missing";
    h.start_program();
    h.keys("Alt+B z");
    ASSERT_EQ(h.video_mode(), 19);
    EXPECT_FALSE(h.mouse_cursor_shown()) << "hidden while the picture shows";
    EXPECT_EQ(golden::first_difference(h.framebuffer(), golden::pixels()), -1);
    const std::string file = h.read_file("FRAKTMP.DAT");
    const long diff = golden::first_difference(file, expected);
    EXPECT_EQ(diff, -1) << "first wrong byte " << diff << " of " << file.size();
    h.key("Space");
    ASSERT_FALSE(h.done());
    expect_desktop(h, "after the picture");
    expect_cursor_parked(h, "after the picture");
    EXPECT_TRUE(h.mouse_cursor_shown());

    // A second drawing replaces the file with the same picture.
    h.write_file("FRAKTMP.DAT", "alt");
    h.keys("Alt+B z x");
    EXPECT_EQ(golden::first_difference(h.read_file("FRAKTMP.DAT"), expected), -1);
    expect_desktop(h, "after the second picture");
}

FRAKT_SCENARIO(App, AKeyBeforeTheFirstBlockIsTakenByThePicture) {
    Harness h;
    h.start_program();
    // F10 would make the bar active if it were left for the menu.
    h.post_at([](uint8_t vector, const Regs& in) {
        return vector == 0x16 && in.ah() == 0x01 && pc_peekb(0x40, 0x49) == 0x13;
    }, Harness::inputs_for("F10"));
    h.keys("Alt+B z");
    ASSERT_FALSE(h.done());
    expect_desktop(h, "after the stopped picture");
    EXPECT_EQ(status_text(h), "") << "the key did not reach the menu";
    const std::string file = h.read_file("FRAKTMP.DAT");
    // A stopped drawing still leaves a file of full length: the mode byte 19 followed by 64000
    // zero pixels.
    ASSERT_EQ(file.size(), 64001u);
    EXPECT_EQ(file[0], 19);
    EXPECT_EQ(file.find_first_not_of('\0', 1), std::string::npos);
}

FRAKT_SCENARIO(App, TheCursorIsParkedAfterEveryCommand) {
    const char* commands[] = {"Alt+B t", "Alt+B z x", "Alt+B e", "Esc", "Alt+D Esc", "F10 Esc"};
    for (const char* keys : commands) {
        Harness h;
        h.start_program();
        h.keys(keys);
        ASSERT_FALSE(h.done()) << keys;
        expect_cursor_parked(h, keys);
    }
}

FRAKT_SCENARIO(App, InputAndEscChangeNothing) {
    // What is on the screen before, then the keys that must leave it as it is.
    struct Case { const char* before; const char* keys; };
    const Case cases[] = {
        {"", "Alt+B e"}, {"", "Esc"}, {"", "Alt+B Esc"}, {"", "Alt+D Esc"}, {"", "F10 Esc"},
        {"Alt+B t", "Alt+B e"}, {"Alt+B t", "Alt+D Esc"},
    };
    for (const Case& c : cases) {
        Harness h;
        h.start_program();
        h.keys(c.before);
        // The snapshot is taken after the preparing keys, so a test picture already on the screen
        // must survive too. It holds characters and attributes alike.
        const std::vector<uint8_t> screen = h.cells();
        h.keys(c.keys);
        ASSERT_FALSE(h.done()) << c.keys;
        EXPECT_EQ(h.cells(), screen) << c.before << " then " << c.keys;
        EXPECT_EQ(h.video_mode(), 3);
        EXPECT_FALSE(h.file_exists("FRAKTMP.DAT"));
    }
}

FRAKT_SCENARIO(App, QuittingLeavesAClearedTextScreenAndStatusZero) {
    Harness h;
    h.start_program();
    // The test picture is drawn first so that the screen is full of blocks and a missing clear
    // would show.
    h.keys("Alt+B t Alt+D e");
    ASSERT_TRUE(h.exited());
    EXPECT_EQ(h.exit_status(), 0);
    EXPECT_EQ(h.video_mode(), 3);
    EXPECT_FALSE(h.mouse_cursor_shown());
    const std::vector<uint8_t> cells = h.cells();
    ASSERT_EQ(cells.size(), 4000u);
    int wrong = 0;
    // Cells are pairs of character and attribute, hence the step of 2 over 80 x 25 x 2 = 4000
    // bytes. The expected 0x07 is the usual DOS grey on black, not the desktop's colour.
    for (std::size_t i = 0; i < cells.size(); i += 2) wrong += cells[i] != ' ' || cells[i + 1] != 0x07;
    EXPECT_EQ(wrong, 0) << "cells not cleared";
}

FRAKT_SCENARIO(App, OnAMonochromeDisplayTheDesktopIsReverseVideo) {
    frakt_test::Options options;
    options.adapter = PcAdapter::Mono;
    Harness h(options);
    h.start_program();
    EXPECT_EQ(h.attr(3, 0), 0x70) << "the bar from the monochrome row";
    EXPECT_EQ(h.attr(2, 0), 0x01) << "hotkey from the monochrome row";
    int wrong = 0;
    for (int row = 1; row < 25; ++row)
        for (int col = 0; col < 80; ++col) wrong += h.attr(col, row) != DESKTOP;
    EXPECT_EQ(wrong, 0);
    h.keys("Alt+B e Alt+D e");
    ASSERT_TRUE(h.exited());
    EXPECT_EQ(h.exit_status(), 0);
}

FRAKT_SCENARIO(App, TheProgramsEndTakesTheShellsJobsAlong) {
    // Jobs left in the shell, then the program ends within their second, by
    // "Programmende" or by the fatal-error box (out of memory at the next
    // menu): when the PC is put away, none of them lives.
    struct Case {
        const char* what;
        std::function<void(Harness&)> end;
    } cases[] = {
        {"Programmende", [](Harness& h) { h.keys("Alt+D e"); }},
        {"fatal error",
         [](Harness& h) {
             // The failure is armed just before the menu opens, so the allocation made for the
             // pull-down is the one that fails.
             pc_heap_fail_nth(1);
             h.keys("Alt+D");
             EXPECT_TRUE(h.screen_has("Schwerer Laufzeitfehler")) << h.screen_text();
             h.keys("Esc");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The list is declared outside the inner block because it must outlive the harness, whose
        // destruction there is what should end the jobs.
        std::vector<pid_t> pids;
        {
            frakt_test::Options options;
            options.env["COMSPEC"] = "/bin/sh";
            // The fixed prompt is what the wait below looks for in row 0 to know that the shell is
            // ready for input.
            options.env["PS1"] = "$ ";
            Harness h(options);
            h.start_program();
            h.keys("Alt+D d Enter");
            ASSERT_TRUE(h.wait_until([&] { return h.row_text(0).rfind("$ ", 0) == 0; })) << h.screen_text();
            for (const frakt_test::ShellJob& job : frakt_test::shell_jobs_to_end()) {
                h.paste(std::string(job.line) + "\r");
                pid_t pid = 0;
                // A pid of 0 means that the job has not reported yet. The lambda stores the value
                // as it polls, so pid is valid once the wait succeeds.
                ASSERT_TRUE(h.wait_until([&] { return (pid = frakt_test::shell_job_pid(h.c_dir(), job)) != 0; }))
                    << job.what;
                pids.push_back(pid);
            }
            h.paste("exit\r");
            ASSERT_TRUE(h.wait_until([&] { return h.row_text(0).find("Datei") != std::string::npos; }))
                << h.screen_text();
            c.end(h);
            ASSERT_TRUE(h.exited());
        }
        // The pids were collected in the order of shell_jobs_to_end(), so index i names the
        // matching job in the message.
        for (std::size_t i = 0; i < pids.size(); ++i)
            EXPECT_TRUE(frakt_test::process_gone_within(pids[i], 500)) << frakt_test::shell_jobs_to_end()[i].what;
        // Cleanup waits until all jobs have been checked, since ending one earlier would hide that
        // it had survived.
        for (pid_t pid : pids) frakt_test::shell_job_cleanup(pid);
    }
}
