// The command shell: the confirmation box, the command processor on the text
// screen, and everything put back after EXIT or a failed start.
#include <chrono>
#include <functional>
#include <string>

#include "frakt/dialog/shell.h"
#include "harness/harness.h"
#include "frakt/input/mou.h"
#include "pc/bios/keys.h"
#include "pc/testing.h"
#include "frakt/screen/scr.h"
#include "window/screen_check.h"
#include "frakt/window/win.h"

using frakt_test::Harness;
using frakt_test::Options;
using screen_check::Cells;
using screen_check::same_cells;

namespace {

// COMSPEC names the program that dlg_shell is to start; PS1 gives a real shell the "$" prompt that
// the tests wait for on the screen.
Options shell_options(const std::string& comspec) {
    Options o;
    o.env["COMSPEC"] = comspec;
    o.env["PS1"] = "$ ";
    return o;
}

// Looks through the recorded calls for INT 21h with AH = 4Bh, the DOS function that loads and runs
// a program. Both tests that use it turn on record_calls before they start the dialog.
bool started_a_program(const Harness& h) {
    for (const PcCall& c : h.calls())
        if (c.vector == 0x21 && c.in.ah() == 0x4B) return true;
    return false;
}

// The program's screen before the shell: a pattern, a cursor shape of its
// own, the cursor parked below the screen.
struct Before {
    Cells cells;
    uint8_t start, end;
    int col, row;
};

// The shape 3 to 5 differs from the shapes the tests see during the shell (6 to 7, or 11 to 12 on
// mono), so a cursor that is not put back shows up. The snapshot comes last, because it has to
// hold the state set up here.
Before prepare(Harness& h, bool mouse_shown) {
    screen_check::fill_pattern();
    scr_cursor_shape(3, 5);
    scr_cursor_to(1, 26);
    mou_init();
    mouse_shown ? (void)mou_show() : (void)mou_hide();
    return Before{h.cells(), h.cursor_start(), h.cursor_end(), h.cursor_col(), h.cursor_row()};
}

// Leaves out the cursor position, although Before holds it; only DeclinedStartsNothing compares
// that. The win_stack check relies on prepare pushing no window of its own.
void expect_restored(const Harness& h, const Before& b, bool mouse_shown) {
    EXPECT_TRUE(same_cells(b.cells, h.cells()));
    EXPECT_EQ(h.cursor_start(), b.start);
    EXPECT_EQ(h.cursor_end(), b.end);
    EXPECT_EQ(h.mouse_cursor_shown(), mouse_shown);
    EXPECT_EQ(mou_shown, mouse_shown ? 1 : 0);
    EXPECT_EQ(mou_state_buffer, nullptr);
    EXPECT_EQ(win_stack, nullptr);
}

}  // namespace

FRAKT_SCENARIO(ShellDialog, ConfirmationBox) {
    Harness h(shell_options("/bin/sh"));
    const Before b = prepare(h, true);
    // Neither result of dlg_shell used here, 0 or 1, is -1, so a call that never returned cannot
    // pass.
    int16_t result = -1;
    h.start([&] { result = dlg_shell(); });
    ASSERT_FALSE(h.done());
    // Three lines of 47 characters: W = 49, H = 8, x = 16, y = 10.
    EXPECT_EQ(h.ch(16, 10), 0xDA);
    // W and H are distances between corners, not cell counts: 16 + 49 = 65 and 10 + 8 = 18.
    EXPECT_EQ(h.ch(65, 18), 0xD9);
    EXPECT_EQ(h.text(29, 11, 22), " DOS-Shell aktivieren ");
    EXPECT_EQ(h.text(18, 13, 47), " Sie können die DOS-Shell aktivieren, ohne das ");
    EXPECT_EQ(h.text(18, 14, 47), " Programm zu verlassen. Um in das Programm zu- ");
    EXPECT_EQ(h.text(18, 15, 35), " rückzukehren, geben Sie EXIT ein. ");
    EXPECT_NE(h.row_text(17).find("< <─┘ = EINGABE >  < ESC = ABBRUCH >"), std::string::npos);
    EXPECT_TRUE(h.mouse_cursor_shown());
    h.key("Esc");
    ASSERT_TRUE(h.done());
    // Declining counts as success; 0 is kept for a start that failed.
    EXPECT_EQ(result, 1);
    expect_restored(h, b, true);
}

// Esc in the box: nothing is started, the screen and cursor are as before.
FRAKT_SCENARIO(ShellDialog, DeclinedStartsNothing) {
    for (bool mouse : {true, false}) {
        SCOPED_TRACE(mouse ? "mouse" : "no mouse");
        Options o = shell_options("/bin/sh");
        o.mouse = mouse;
        // The mouse is an option given at construction, so each pass needs its own Harness.
        Harness h(o);
        const Before b = prepare(h, mouse);
        h.record_calls(true);
        int16_t result = -1;
        h.start([&] { result = dlg_shell(); });
        h.key("Esc");
        ASSERT_TRUE(h.done());
        EXPECT_EQ(result, 1);
        EXPECT_FALSE(started_a_program(h));
        expect_restored(h, b, mouse);
        EXPECT_EQ(h.cursor_col(), b.col);
        EXPECT_EQ(h.cursor_row(), b.row);
    }
}

FRAKT_SCENARIO(ShellDialog, RunsTheCommandProcessorAndRestoresEverythingAfterExit) {
    Harness h(shell_options("/bin/sh"));
    const Before b = prepare(h, true);
    const PcHeapStats heap = pc_heap_stats();
    int16_t result = -1;
    h.start([&] { result = dlg_shell(); });
    h.key("Enter");
    // The shell is a real process that writes in its own time, so the test polls for its output
    // instead of checking right after the key.
    ASSERT_TRUE(h.wait_until([&] { return h.screen_has("$"); })) << h.screen_text();
    EXPECT_FALSE(h.done());
    // The prompt has an underline cursor; the program's screen is gone.
    EXPECT_EQ(h.cursor_start(), 6);
    EXPECT_EQ(h.cursor_end(), 7);
    EXPECT_FALSE(h.screen_has("DOS-Shell aktivieren"));
    h.paste("echo hallo\r");
    // The match must begin at column 0 of row 1. The typed line "$ echo hallo" also contains the
    // word, but behind the prompt, so only the command's output satisfies this.
    ASSERT_TRUE(h.wait_until([&] { return h.row_text(1).rfind("hallo ", 0) == 0; })) << h.screen_text();
    h.paste("exit\r");
    ASSERT_TRUE(h.wait_until([&] { return h.done(); }));
    EXPECT_EQ(result, 1);
    expect_restored(h, b, true);
    EXPECT_EQ(pc_heap_stats().blocks_in_use, heap.blocks_in_use);
    EXPECT_EQ(pc_heap_stats().bytes_in_use, heap.bytes_in_use);
}

FRAKT_SCENARIO(ShellDialog, MonochromeCursorDuringTheShell) {
    Options o = shell_options("/bin/sh");
    o.adapter = PcAdapter::Mono;
    Harness h(o);
    const Before b = prepare(h, false);
    int16_t result = -1;
    h.start([&] { result = dlg_shell(); });
    h.key("Enter");
    ASSERT_TRUE(h.wait_until([&] { return h.screen_has("$"); })) << h.screen_text();
    EXPECT_EQ(h.cursor_start(), 11);
    EXPECT_EQ(h.cursor_end(), 12);
    h.paste("exit\r");
    ASSERT_TRUE(h.wait_until([&] { return h.done(); }));
    EXPECT_EQ(result, 1);
    expect_restored(h, b, false);
}

// Without a command processor the start fails: result 0, everything as
// before, no message; the screen copy is released every time.
FRAKT_SCENARIO(ShellDialog, NoCommandProcessor) {
    const struct {
        const char* name;
        const char* comspec;
    } cases[] = {{"EmptyComspec", ""}, {"MissingProgram", "/nonexistent/command"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h(shell_options(c.comspec));
        const Before b = prepare(h, true);
        const PcHeapStats heap = pc_heap_stats();
        // prepare and the heap count run once, before the rounds, so each later round starts from
        // what the previous one put back, and a block lost in any round breaks the comparison.
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(round);
            int16_t result = -1;
            h.start([&] { result = dlg_shell(); });
            h.key("Enter");
            // No polling here: the failed start is over by the time the key call returns.
            ASSERT_TRUE(h.done()) << h.screen_text();
            EXPECT_EQ(result, 0);
            expect_restored(h, b, true);
            EXPECT_EQ(pc_heap_stats().blocks_in_use, heap.blocks_in_use);
            EXPECT_EQ(pc_heap_stats().bytes_in_use, heap.bytes_in_use);
        }
    }
}

FRAKT_SCENARIO(ShellDialog, NoMemoryForTheScreenCopyIsFatal) {
    Harness h(shell_options("/bin/sh"));
    h.record_calls(true);
    // Armed before the dialog starts, so its first allocation is the one that fails. The message
    // is up before any key is pressed, which means the copy is made before the box waits for an
    // answer.
    pc_heap_fail_nth(1);
    h.start([] { dlg_shell(); });
    EXPECT_FALSE(h.done());
    EXPECT_TRUE(h.screen_has("Es ist kein freier Speicherplatz mehr vorhanden!"));
    h.key("Esc");
    ASSERT_TRUE(h.done());
    // After Esc the whole program ends, with status 0, instead of dlg_shell returning a result to
    // its caller.
    EXPECT_TRUE(h.exited());
    EXPECT_EQ(h.exit_status(), 0);
    EXPECT_FALSE(started_a_program(h));
}
