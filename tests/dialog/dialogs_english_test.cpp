// The dialogs in English: each screen once (the save-as and file-selection
// dialogs, both help windows scrolled to their end, the help on help, the
// shell box, the message box's buttons), the yes and no letters, and a click
// on each English button's edges, which lie where the shorter labels end.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "dialog/file_fixture.h"
#include "frakt/dialog/help.h"
#include "frakt/dialog/msg.h"
#include "frakt/dialog/save_as.h"
#include "frakt/dialog/shell.h"
#include "harness/harness.h"
#include "frakt/support/lang.h"
#include "window/screen_check.h"
#include "frakt/window/win.h"

using frakt_test::Harness;
using frakt_test::Options;
using screen_check::Cells;
using screen_check::changed_area;
using screen_check::same_cells;
using screen_check::shows_picture;

namespace {

// One string per screen row, compared with the top left corner at column 10, row 8. The click
// table in ClicksOnTheButtonsEdges depends on this layout: the Enter label starts at index 7 of
// the string with index 9, which is column 10 + 7 = 17 and row 8 + 9 = 17. Moving a label here
// means changing its edges there.
const std::vector<std::string> SAVE_AS_SCREEN = {
    "┌──────────────────── Save file as... ──────────────────────┐",
    "│                                                           │",
    "│                                                           │",
    "│   File name:  [                                        ]  │",
    "│                                                           │",
    "│                                                           │",
    "│                                                           │",
    "│                                                           │",
    "│───────────────────────────────────────────────────────────│",
    "│      < <─┘ = ENTER >    < ESC = CANCEL >   < F1 = HELP >  │",
    "└───────────────────────────────────────────────────────────┘",
};

// The down mark in the top frame is at index 53, and the window starts at column 14, row 5, so the
// mark stands at column 67, row 5. That is the cell scroll_to_end watches.
const std::vector<std::string> SAVE_AS_HELP_FIRST = {
    "┌────────────────── Help on <Save file> ────────────┤↓├─────┐",
    "│                                                           │",
    "│   In this dialog box you can enter a new name to save     │",
    "│   a file under.                                           │",
    "│                                                           │",
    "│   These keys work at any time:                            │",
    "│                                                           │",
    "│       Esc      cancels the dialog                         │",
    "│       Enter    takes the name shown and closes the        │",
    "│                dialog                                     │",
    "│       F1       shows this help screen                     │",
    "│                                                           │",
    "│   The name is edited as usual:                            │",
    "│                                                           │",
    "│───────────────────────────────────────────────────────────│",
    "│                         < ESC = Close >    < F1 = Help >  │",
    "└───────────────────────────────────────────────────────────┘",
};

// On the last page the down mark is gone and an up mark stands at index 56, column 70. The doubled
// backslash in the text is one cell on the screen, so that source line is one character longer
// than its neighbours.
const std::vector<std::string> SAVE_AS_HELP_END = {
    "┌────────────────── Help on <Save file> ───────────────┤↑├──┐",
    "│                                                           │",
    "│   ■ DEL       deletes the character under the cursor      │",
    "│   ■ BACKSPACE deletes the character left of the cursor    │",
    "│   ■ INS       switches insert mode on and off             │",
    "│   ■ CTRL-Y    empties the field                           │",
    "│   ■ CTRL-U    undoes all changes                          │",
    "│   ■ HOME      jumps to the start of the name              │",
    "│   ■ END       jumps to the end of the name                │",
    "│   ■ CTRL-LEFT and CTRL-RIGHT move by words                │",
    "│                                                           │",
    "│   A name takes letters and . : \\ * ? only. The buttons    │",
    "│   answer to a click of the mouse as well.                 │",
    "│                                                           │",
    "│───────────────────────────────────────────────────────────│",
    "│                         < ESC = Close >    < F1 = Help >  │",
    "└───────────────────────────────────────────────────────────┘",
};

// This window starts at column 16, row 7, two cells right of and below the help window it opens
// over. It has no F1 button, and its text begins at index 6, column 22, the column from which
// HelpLinesFitTheirWindows counts the room for a line.
const std::vector<std::string> HELP_ON_HELP_SCREEN = {
    "┌────────────────────── Help on help ───────────────────────┐",
    "│                                                           │",
    "│     You can use the help window like this:                │",
    "│                                                           │",
    "│      ■ <Cursor down> scrolls down by one line,            │",
    "│      ■ <Cursor up> scrolls up by one line.                │",
    "│                                                           │",
    "│     <ESC> leaves the help again.                          │",
    "│                                                           │",
    "│     You can also click a scroll arrow in the top          │",
    "│     frame line or a button with the mouse; <F1> in        │",
    "│     the help window shows this page.                      │",
    "│                                                           │",
    "│───────────────────────────────────────────────────────────│",
    "│                                        < ESC = Close >    │",
    "└───────────────────────────────────────────────────────────┘",
};

// The list shows exactly what fill_c creates, the folder in brackets ahead of the files, so a
// change to either needs the other changed as well. The folder line also has an escaped backslash
// and looks one character too long in the source.
const std::vector<std::string> FILE_SELECT_SCREEN = {
    "┌─────────────────── Load picture file ─────────────────────┐",
    "│                                                           │",
    "│                                                           │",
    "│     Files:    [*.dat                                   ]  │",
    "│                                                           │",
    "│        in:    C:\\                                         │",
    "│                                                           │",
    "│                    ┌────────┤↓├─────┐                     │",
    "│                    │ [BILDER]       │                     │",
    "│                    │ apfel.dat      │                     │",
    "│                    │ birne.dat      │                     │",
    "│                    │                │                     │",
    "│                    │                │                     │",
    "│                    │                │                     │",
    "│                    │                │                     │",
    "│                    └────────────────┘                     │",
    "│───────────────────────────────────────────────────────────│",
    "│      < <─┘ = Enter >    < ESC = Cancel >   < F1 = Help >  │",
    "└───────────────────────────────────────────────────────────┘",
};

// The last page starts in the middle of the help text, so its first line follows the frame without
// a blank row. The title is as long as the save-as one, which puts the down mark of the first page
// in the same cell for scroll_to_end.
const std::vector<std::string> FILE_SELECT_HELP_END = {
    "┌────────────────── Help on <Load file> ───────────────┤↑├──┐",
    "│       Page↑↓  move the bar by one page                    │",
    "│       Home    moves the bar to the first entry            │",
    "│       End     moves the bar to the last entry             │",
    "│       Enter   opens the folder or chooses the file        │",
    "│                                                           │",
    "│       Typing a letter jumps to the first file that        │",
    "│       begins with it.                                     │",
    "│                                                           │",
    "│       A click puts the bar on an entry, a quick           │",
    "│       second click on it chooses it.                      │",
    "│                                                           │",
    "│   <TAB> switches between the selection field and the      │",
    "│   list.                                                   │",
    "│───────────────────────────────────────────────────────────│",
    "│                         < ESC = Close >    < F1 = Help >  │",
    "└───────────────────────────────────────────────────────────┘",
};

// Only the English box is compared with a picture; the German one is measured by its area in the
// ShellBox test.
const std::vector<std::string> SHELL_BOX = {
    "┌────────────────────────────────────────────────┐",
    "│              Start the DOS shell               │",
    "│────────────────────────────────────────────────│",
    "│  You can start the DOS shell without leaving   │",
    "│  the program. To come back to the program,     │",
    "│  type EXIT.                                    │",
    "│────────────────────────────────────────────────│",
    "│              < <─┘ = ENTER >  < ESC = CANCEL > │",
    "└────────────────────────────────────────────────┘",
};

// All five buttons fit in one row in English (76 columns; not in German).
const std::vector<std::string> FIVE_BUTTONS_BOX = {
    "┌───────────────────────────────────────────────────────────────────────────┐",
    "│                                 Question                                  │",
    "│───────────────────────────────────────────────────────────────────────────│",
    "│ Go on?                                                                    │",
    "│───────────────────────────────────────────────────────────────────────────│",
    "│ < <─┘ = ENTER >  < ESC = CANCEL >  < F1 = HELP >  < Y = YES >  < N = NO > │",
    "└───────────────────────────────────────────────────────────────────────────┘",
};

// 0x1F sets the five low bits of the button mask, and the box shows five buttons. Their labels
// take 15, 16, 13, 11 and 10 cells with gaps of two between them, 73 in all. Both the picture test
// and the click test open the box through here, so they check the same layout.
int16_t five_buttons() { return msg_box(0, 0x1F, "Question", "Go on?", nullptr); }

// Presses keys until the help window's down mark is gone; the number of
// presses it took.
int scroll_to_end(Harness& h) {
    // The limit of 100 presses ends the loop if the mark never goes away. Callers compare the
    // returned number with the expected one, so a window that stops too early or too late is
    // noticed as well.
    int downs = 0;
    // 0x19 is the down arrow in code page 437. The position holds only for a help window whose
    // corner is at column 14, row 5; anywhere else the loop would probably not run at all and the
    // result would be 0.
    while (h.ch(67, 5) == 0x19 && downs < 100) {
        h.key("Down");
        ++downs;
    }
    return downs;
}

// C: with a folder and two pictures, for the file list.
void fill_c(const Harness& h) {
    // Call this before the file dialog is opened, because the expected list contains these
    // entries. The click test also types apfel.dat as the name to confirm.
    std::filesystem::create_directory(h.host_path("BILDER"));
    h.write_file("apfel.dat", "x");
    h.write_file("birne.dat", "x");
}

}  // namespace

// The pictures below see the first and the last page of each help text;
// every line between fits the text area as well (a longer one would be cut).
TEST(DialogsEnglishTexts, HelpLinesFitTheirWindows) {
    // The limit is in bytes, since strlen counts them; it equals screen cells only as long as the
    // texts hold one byte per character. The 54 comes from columns 22 to 75, the last one before
    // the frame.
    const struct {
        const char* name;
        const char* const* lines;
        std::size_t longest;
    } texts[] = {
        {"save as", SAVE_AS_HELP_EN, HELP_LINE_MAX},
        {"file selection", FILE_SELECT_HELP_EN, HELP_LINE_MAX},
        // From column 22 to the frame in column 76.
        {"help on help", HELP_ON_HELP_LINES_EN, 54},
    };
    // Each text array must end with a null pointer, which is what stops the inner loop. The
    // message counts lines from 1.
    for (const auto& t : texts)
        for (int i = 0; t.lines[i]; ++i) EXPECT_LE(std::strlen(t.lines[i]), t.longest) << t.name << ", line " << i + 1;
}

FRAKT_SCENARIO(DialogsEnglish, SaveAsHelpAndHelpOnHelp) {
    Harness h;
    // The language has to be chosen before the dialog opens, as its labels are compared right
    // after the start.
    lang_set(LANG_EN);
    char name[86] = "";
    KeyCode result = 0;
    // start returns while the dialog is still waiting for a key, so result gets its value only
    // when the dialog closes. Read it after done() has been checked.
    h.start([&] { result = dlg_save_as(name); });
    EXPECT_TRUE(shows_picture(h.cells(), 10, 8, SAVE_AS_SCREEN));

    h.key("F1");
    EXPECT_TRUE(shows_picture(h.cells(), 14, 5, SAVE_AS_HELP_FIRST));
    // A page shows HELP_PAGE_LINES lines and each press moves the text by one, so reaching the end
    // takes as many presses as there are lines beyond the first page.
    EXPECT_EQ(scroll_to_end(h), SAVE_AS_HELP_EN_COUNT - HELP_PAGE_LINES);
    EXPECT_TRUE(shows_picture(h.cells(), 14, 5, SAVE_AS_HELP_END));

    // The snapshot is taken on the scrolled last page. Closing the help on help must bring back
    // that page, not the start of the text.
    const Cells help = h.cells();
    h.key("F1");
    EXPECT_TRUE(shows_picture(h.cells(), 16, 7, HELP_ON_HELP_SCREEN));
    h.key("Esc");
    EXPECT_TRUE(same_cells(help, h.cells()));
    // The first Esc closes the help window and the second the dialog beneath it, which then
    // returns KEY_ESC.
    h.keys("Esc Esc");
    ASSERT_TRUE(h.done());
    EXPECT_EQ(result, KEY_ESC);
}

FRAKT_SCENARIO(DialogsEnglish, FileSelectionAndItsHelp) {
    Harness h;
    fill_c(h);
    lang_set(LANG_EN);
    file_test::FileDialog d(h, "", "*.dat", " Load picture file ");
    d.start();
    EXPECT_TRUE(shows_picture(h.cells(), 10, 3, FILE_SELECT_SCREEN));

    h.key("F1");
    EXPECT_EQ(scroll_to_end(h), FILE_SELECT_HELP_EN_COUNT - HELP_PAGE_LINES);
    EXPECT_TRUE(shows_picture(h.cells(), 14, 5, FILE_SELECT_HELP_END));
    // Two windows are open here, the help over the dialog, so it takes two presses to end.
    h.keys("Esc Esc");
    ASSERT_TRUE(h.done());
    EXPECT_EQ(d.result, KEY_ESC);
}

// The shell box stands where the German one does, at its size; Esc declines.
FRAKT_SCENARIO(DialogsEnglish, ShellBox) {
    Options o;
    // COMSPEC is the DOS variable that names the command interpreter. It is part of the options
    // and so must be set before the Harness is built from them.
    o.env["COMSPEC"] = "/bin/sh";
    Harness h(o);
    // The language number is the index, so one round of the loop fills one entry and both can be
    // compared after it.
    screen_check::Area areas[LANG_COUNT];
    for (int lang : {LANG_DE, LANG_EN}) {
        lang_set(lang);
        // The box is found by the cells that differ from before. On an empty screen its blank
        // cells would not differ, so a pattern is laid down first, and anew for each language.
        screen_check::fill_pattern();
        const Cells before = h.cells();
        int16_t result = 0;
        h.start([&] { result = dlg_shell(); });
        ASSERT_FALSE(h.done());
        // This must happen while the box is still open, because Esc puts the old cells back.
        areas[lang] = changed_area(before, h.cells());
        if (lang == LANG_EN) {
            EXPECT_TRUE(shows_picture(h.cells(), 16, 10, SHELL_BOX));
        }
        h.key("Esc");
        ASSERT_TRUE(h.done());
        // Esc gives 1; the 0 set before the start would show that no result was written.
        EXPECT_EQ(result, 1);
        EXPECT_TRUE(same_cells(before, h.cells()));
    }
    EXPECT_EQ(areas[LANG_EN], areas[LANG_DE]);
}

// The message box's English labels, and the letters of yes and no: Y and N,
// either case; J no longer answers.
FRAKT_SCENARIO(DialogsEnglish, MessageBoxLabelsAndLetters) {
    Harness h;
    lang_set(LANG_EN);
    h.start([] { five_buttons(); });
    EXPECT_TRUE(shows_picture(h.cells(), 1, 12, FIVE_BUTTONS_BOX));
    h.key("Esc");
    ASSERT_TRUE(h.done());

    // The j and J rows guard the language switch: these keys must leave the English box open,
    // which the table writes as 0.
    const struct {
        const char* keys;
        int16_t result;  // 0: still open
    } cases[] = {{"y", MSG_RESULT_YES}, {"Y", MSG_RESULT_YES}, {"n", MSG_RESULT_NO},
                 {"N", MSG_RESULT_NO},  {"j", 0},              {"J", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        int16_t result = 0;
        h.start([&] { result = msg_box(0, MSG_YES | MSG_NO, "Question", "Go on?", nullptr); });
        h.keys(c.keys);
        // An ignored key leaves the box waiting, and the next round needs a finished program. The
        // n closes it, so for "j" the result is first nothing and then MSG_RESULT_NO, which is why
        // the last check replaces an expected 0 by that value.
        if (c.result == 0) {
            EXPECT_FALSE(h.done());
            h.key("n");
        }
        ASSERT_TRUE(h.done());
        EXPECT_EQ(result, c.result ? c.result : int16_t{MSG_RESULT_NO});
    }
}

// --------------------------------------------------------- button edges

// A click on the first and the last cell of each English label answers as
// that button; the cells just before and after do nothing, also where the
// longer German label would have reached.
struct EdgeCase {
    const char* name;
    int col, row;
    // What the click did: "Enter", "Esc", "F1" (help opened), "Yes", "No",
    // or "" (nothing: still open, no help).
    const char* does;
};

// One kind of window with its clicks. For each case the test calls open, clicks the cell, and
// compares the text from what with the case's does, so what must use the same words as the table.
struct EdgeScreen {
    const char* name;
    std::function<void(Harness&)> open;         // starts it in English
    std::function<std::string(Harness&)> what;  // after the click: what happened
    std::vector<EdgeCase> cases;
};

// These are globals because open returns while the dialog is still running and using the buffers;
// locals of open would be gone by then. g_result keeps the value of the previous case until the
// current window closes, so it means something only after done().
KeyCode g_result = 0;
char g_name[86];
char g_path[86];

// The order of the tests matters. With the help open the dialog is not done either, so asking for
// done() first would report an F1 click as nothing. A result other than Enter or Esc becomes "?",
// which no case expects.
std::string dialog_outcome(Harness& h, const char* help_title) {
    if (h.screen_has(help_title)) return "F1";
    if (!h.done()) return "";
    return g_result == KEY_ENTER ? "Enter" : g_result == KEY_ESC ? "Esc" : "?";
}

// Both buffers are set again for each case, so that a name or path left by the one before cannot
// change what the dialog shows.
void open_file_select(Harness& h) {
    std::strcpy(g_name, "*.dat");
    g_path[0] = 0;
    h.start([] { g_result = dlg_file_select(g_path, g_name, " Load picture file "); });
}

// Each edge follows from the pictures above. The shell of the message box starts at column 1, row
// 12; its Esc label begins at index 19 and is 16 cells long, so it covers columns 20 to 35 on row
// 12 + 5 = 17, and columns 18 and 36 must do nothing.
FRAKT_SCENARIO(DialogsEnglish, ClicksOnTheButtonsEdges) {
    const EdgeScreen screens[] = {
        {"save as",
         [](Harness& h) {
             // The field starts with a name, so a click on Enter has something to take.
             std::strcpy(g_name, "bild");
             h.start([] { g_result = dlg_save_as(g_name); });
         },
         [](Harness& h) { return dialog_outcome(h, "Help on <Save file>"); },
         {{"before Enter", 16, 17, ""},
          {"Enter first", 17, 17, "Enter"},
          {"Enter last", 31, 17, "Enter"},
          {"after Enter", 32, 17, ""},
          {"before Esc", 35, 17, ""},
          {"Esc first", 36, 17, "Esc"},
          {"Esc last", 51, 17, "Esc"},
          {"after Esc", 52, 17, ""},
          {"before F1", 54, 17, ""},
          {"F1 first", 55, 17, "F1"},
          {"F1 last", 67, 17, "F1"},
          {"after F1", 68, 17, ""}}},
        {"file selection, the field in focus",
         [](Harness& h) {
             // The field opens with the mask *.dat in it; the typed name is one of the files made
             // by fill_c.
             open_file_select(h);
             h.type("apfel.dat");  // what the Enter button confirms
         },
         [](Harness& h) { return dialog_outcome(h, "Help on <Load file>"); },
         {{"before Enter", 16, 20, ""},
          {"Enter first", 17, 20, "Enter"},
          {"Enter last", 31, 20, "Enter"},
          {"after Enter", 32, 20, ""},
          {"before Esc", 35, 20, ""},
          {"Esc first", 36, 20, "Esc"},
          {"Esc last", 51, 20, "Esc"},
          {"after Esc", 52, 20, ""},
          {"before F1", 54, 20, ""},
          {"F1 first", 55, 20, "F1"},
          {"F1 last", 67, 20, "F1"},
          {"after F1", 68, 20, ""}}},
        {"file selection, the list in focus",
         [](Harness& h) {
             // Tab moves the focus from the field to the list. The cases for this state cover the
             // Esc and F1 buttons and leave Enter out.
             open_file_select(h);
             h.key("Tab");
         },
         [](Harness& h) { return dialog_outcome(h, "Help on <Load file>"); },
         {{"Esc first", 36, 20, "Esc"},
          {"Esc last", 51, 20, "Esc"},
          {"after Esc", 52, 20, ""},
          {"F1 last", 67, 20, "F1"},
          {"after F1", 68, 20, ""}}},
        {"help window",
         [](Harness& h) { h.start([] { help_show(" Help ", SAVE_AS_HELP_EN); }); },
         [](Harness& h) { return h.screen_has("Help on help") ? std::string("F1") : std::string(h.done() ? "Esc" : ""); },
         {{"before Esc", 39, 20, ""},
          {"Esc first", 40, 20, "Esc"},
          {"Esc last", 54, 20, "Esc"},
          {"after Esc", 55, 20, ""},
          {"before F1", 58, 20, ""},
          {"F1 first", 59, 20, "F1"},
          {"F1 last", 71, 20, "F1"},
          {"after F1", 72, 20, ""}}},
        {"help on help",
         [](Harness& h) { h.start([] { help_on_help(); }); },
         [](Harness& h) { return std::string(h.done() ? "Esc" : ""); },
         {{"before Esc", 56, 21, ""}, {"Esc first", 57, 21, "Esc"}, {"Esc last", 71, 21, "Esc"}, {"after Esc", 72, 21, ""}}},
        {"message box",
         [](Harness& h) { h.start([] { g_result = static_cast<KeyCode>(five_buttons()); }); },
         [](Harness& h) {
             // While the box is open g_result still belongs to an earlier case, so it must not be
             // looked up yet.
             if (!h.done()) return std::string("");
             // The index is the box's result, 1 for Enter to 5 for No. F1 is among them because
             // here a click on it closes the box with a result of 3 instead of opening a help
             // window.
             const char* names[] = {"?", "Enter", "Esc", "F1", "Yes", "No"};
             return std::string(g_result <= 5 ? names[g_result] : "?");
         },
         {{"before Enter", 2, 17, ""}, {"Enter first", 3, 17, "Enter"}, {"Enter last", 17, 17, "Enter"},
          {"after Enter", 18, 17, ""}, {"Esc first", 20, 17, "Esc"},    {"Esc last", 35, 17, "Esc"},
          {"after Esc", 36, 17, ""},   {"F1 first", 38, 17, "F1"},      {"F1 last", 50, 17, "F1"},
          {"after F1", 51, 17, ""},    {"Yes first", 53, 17, "Yes"},    {"Yes last", 63, 17, "Yes"},
          {"after Yes", 64, 17, ""},   {"No first", 66, 17, "No"},      {"No last", 75, 17, "No"},
          {"after No", 76, 17, ""}}},
    };
    // All cases share this one Harness, so each must end with the program finished before the next
    // can start.
    Harness h;
    fill_c(h);
    lang_set(LANG_EN);
    for (const EdgeScreen& s : screens) {
        for (const EdgeCase& c : s.cases) {
            SCOPED_TRACE(std::string(s.name) + ", " + c.name);
            s.open(h);
            // If the window had already closed by itself, the click would hit nothing and an empty
            // expectation would pass for the wrong reason.
            ASSERT_FALSE(h.done());
            h.click(c.col, c.row);
            EXPECT_EQ(s.what(h), c.does);
            // Whatever is still open closes with Esc. A press that closed it
            // leaves its release for the next wait: a box of its own takes it.
            for (int i = 0; i < 3 && !h.done(); ++i) h.key("Esc");
            // A click on F1 in a dialog leaves two windows, which need two of the three presses
            // allowed. The limit makes a window that ignores Esc fail here instead of looping
            // forever.
            ASSERT_TRUE(h.done());
            h.start([] { msg_box(0, MSG_ESC, "", "", nullptr); });
            // The extra box is closed as well, so the next case again starts from a finished
            // program.
            h.key("Esc");
            ASSERT_TRUE(h.done());
        }
    }
}
