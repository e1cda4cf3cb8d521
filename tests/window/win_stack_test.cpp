// The stack of saved areas, windows that reach past the screen's edges, the
// mouse-cursor convention of the drawing operations, and running out of heap
// memory in the window layer.
#include <functional>
#include <string>
#include <vector>

#include "harness/harness.h"
#include "frakt/input/mou.h"
#include "frakt/pc/pc.h"
#include "window/screen_check.h"
#include "frakt/window/win.h"

using frakt_test::Harness;
using frakt_test::Options;
using screen_check::Cells;
using screen_check::changes_within;
using screen_check::Model;
using screen_check::same_cells;

// ------------------------------------------------------------------ stack

FRAKT_SCENARIO(WinStack, NestedPushPopRestoresExactly) {
    Harness h;
    const std::size_t blocks = pc_heap_stats().blocks_in_use;
    screen_check::fill_pattern();
    const Cells s0 = h.cells();

    Window w1, w2, w3;
    win_define(&w1, 5, 3, 40, 10, " Eins ");
    ASSERT_EQ(win_push(&w1), 1);
    win_draw(&w1);
    win_clear(&w1);
    win_print(&w1, 1, 1, "erstes Fenster");
    const Cells s1 = h.cells();

    win_define(&w2, 20, 8, 30, 8, " Zwei ");
    win_set_shadow(&w2, 1);
    ASSERT_EQ(win_push(&w2), 1);
    win_draw(&w2);
    win_clear(&w2);
    const Cells s2 = h.cells();

    win_define(&w3, 50, 15, 20, 5, nullptr);
    win_set_shadow(&w3, 1);
    win_set_frame(&w3, 2);
    ASSERT_EQ(win_push(&w3), 1);
    win_draw(&w3);
    win_fill_attr(&w3, 0x4F);
    EXPECT_FALSE(same_cells(s2, h.cells()));

    win_pop(&w3);
    EXPECT_TRUE(same_cells(s2, h.cells()));
    win_pop(&w2);
    EXPECT_TRUE(same_cells(s1, h.cells()));
    win_pop(&w1);
    EXPECT_TRUE(same_cells(s0, h.cells()));
    EXPECT_EQ(win_stack, nullptr);

    // An empty stack: nothing happens.
    win_pop(&w1);
    win_pop(nullptr);
    EXPECT_TRUE(same_cells(s0, h.cells()));
    for (Window* w : {&w1, &w2, &w3}) win_release(w);
    EXPECT_EQ(pc_heap_stats().blocks_in_use, blocks);
}

// The saved area is the frame plus the shadow margin, width + 3 columns by
// height + 2 rows, whether or not the window has a shadow: columns 10..32,
// rows 5..12 for a window at (10, 5) of width 20 and height 6.
FRAKT_SCENARIO(WinStack, SavedAreaIsFrameAndShadowMargin) {
    Harness h;
    screen_check::fill_pattern();
    Model m(h.cells());
    Window w;
    win_define(&w, 10, 5, 20, 6, nullptr);
    ASSERT_EQ(win_push(&w), 1);
    for (int y = 3; y <= 14; ++y)
        for (int x = 8; x <= 35; ++x) {
            scr_put_cell(x, y, '#', 0x70);
            if (x < 10 || x > 32 || y < 5 || y > 12) m.put(x, y, '#', 0x70);
        }
    win_pop(&w);
    EXPECT_TRUE(same_cells(m.cells, h.cells()));
}

// The stack decides what comes back, not the window passed to win_pop.
FRAKT_SCENARIO(WinStack, PopIgnoresTheWindowPassed) {
    Harness h;
    screen_check::fill_pattern();
    const Cells s0 = h.cells();
    Window a, b;
    win_define(&a, 2, 2, 10, 4, nullptr);
    win_define(&b, 40, 12, 10, 4, nullptr);
    win_push(&a);
    win_draw(&a);
    win_pop(&b);
    EXPECT_TRUE(same_cells(s0, h.cells()));
}

// --------------------------------------------------------------- clipping

struct ClipCase {
    const char* name;
    int col, row, width, height;
};
const ClipCase CLIPS[] = {
    {"past the right edge", 70, 5, 15, 6},
    {"right frame on column 80", 60, 5, 20, 6},
    {"past the bottom", 10, 20, 30, 8},
    {"bottom frame on row 25", 10, 17, 30, 8},
    {"past both", 72, 21, 12, 9},
    {"shadow only past the edges", 58, 17, 20, 7},
    {"wholly outside", 85, 27, 5, 3},
};

// Every operation on such a window writes only inside the window's area on
// the screen (nothing wraps into the next row or past the last), draws what
// lies on the screen, and push/pop bring that area back and nothing else.
FRAKT_SCENARIO(WinClip, WindowsReachingPastTheScreen) {
    Harness h;
    for (const ClipCase& c : CLIPS) {
        SCOPED_TRACE(c.name);
        screen_check::fill_pattern();
        const Cells before = h.cells();
        Window w;
        win_define(&w, c.col, c.row, c.width, c.height, " Titel am Rand ");
        win_set_shadow(&w, 1);
        win_set_title_align(&w, 2);
        ASSERT_EQ(win_push(&w), 1);
        win_draw(&w);
        if (c.col < 80 && c.row < 25) {
            EXPECT_EQ(h.ch(c.col, c.row), 0xDA);  // the top-left corner is there
            if (c.row + c.height > 24) {
                EXPECT_EQ(h.ch(c.col, 24), 0xB3);
            }
        }
        win_clear(&w);
        const std::string text(static_cast<std::size_t>(c.width + 1), 'x');
        win_print(&w, 0, 0, text.c_str());
        win_put_cell(&w, 0, c.width + 1, '!', 0x4F);
        win_put_attr(&w, c.height, 0, 0x4F);
        win_hline(&w, 2);
        win_hline(&w, c.height + 1);
        win_fill_attr(&w, 0x5A);
        win_mark_up(&w);
        win_mark_down(&w);
        win_scroll_up(&w, 1);
        win_scroll_down(&w, 2);
        const int right = c.col + c.width + 2, bottom = c.row + c.height + 1;
        EXPECT_TRUE(changes_within(before, h.cells(), c.col, c.row, right, bottom));

        // What changes outside the window's area meanwhile stays after the
        // pop: only the area itself comes back.
        Model m(before);
        for (int y = 0; y < 25; ++y)
            for (int x = 0; x < 80; ++x)
                if (x < c.col || x > right || y < c.row || y > bottom) {
                    scr_put_cell(x, y, '#', 0x70);
                    m.put(x, y, '#', 0x70);
                }
        win_pop(&w);
        EXPECT_TRUE(same_cells(m.cells, h.cells()));
        win_release(&w);
    }
}

// The parts that lie on the screen are drawn as usual: a window whose right
// frame would be on column 80 keeps its left frame, top line and shadow rows
// up to column 79.
FRAKT_SCENARIO(WinClip, VisiblePartOfAClippedWindow) {
    Harness h;
    screen_check::fill_pattern();
    Model m(h.cells());
    Window w;
    win_define(&w, 75, 20, 5, 3, nullptr);
    win_set_shadow(&w, 1);
    win_draw(&w);
    for (int x = 76; x <= 79; ++x) {
        m.put(x, 20, 0xC4, 0x17);
        m.put(x, 23, 0xC4, 0x17);
    }
    for (int y = 21; y <= 22; ++y) m.put(75, y, 0xB3, 0x17);
    m.put(75, 20, 0xDA, 0x17);
    m.put(75, 23, 0xC0, 0x17);
    for (int x = 77; x <= 79; ++x) m.put(x, 24, ' ', 0x07);
    EXPECT_TRUE(same_cells(m.cells, h.cells()));
}

// ------------------------------------------------- mouse cursor convention

struct MouseCase {
    const char* name;
    std::function<void(Window&)> op;
};
const MouseCase MOUSE_OPS[] = {
    {"draw", [](Window& w) { win_draw(&w); }},
    {"print", [](Window& w) { win_print(&w, 0, 0, "abc"); }},
    {"put_cell", [](Window& w) { win_put_cell(&w, 0, 0, 'x', 7); }},
    {"put_attr", [](Window& w) { win_put_attr(&w, 0, 0, 7); }},
    {"fill_attr", [](Window& w) { win_fill_attr(&w, 0x30); }},
    {"mark_up", [](Window& w) { win_mark_up(&w); }},
    {"unmark_down", [](Window& w) { win_unmark_down(&w); }},
    {"push and pop", [](Window& w) {
         win_push(&w);
         win_pop(&w);
     }},
    {"push without memory", [](Window& w) {
         pc_heap_fail_nth(1);
         win_push(&w);
     }},
};

// Each drawing operation leaves the mouse cursor as it found it, shown or
// hidden.
FRAKT_SCENARIO(WinMouse, OperationsLeaveTheCursorAsTheyFoundIt) {
    Harness h;
    mou_init();
    ASSERT_EQ(mou_present, 1);
    for (const MouseCase& c : MOUSE_OPS) {
        for (bool shown : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (shown ? ", shown" : ", hidden"));
            if (shown)
                mou_show();
            else
                mou_hide();
            Window w;
            win_define(&w, 10, 5, 20, 6, nullptr);
            c.op(w);
            EXPECT_EQ(mou_shown, shown ? 1 : 0);
            EXPECT_EQ(h.mouse_cursor_shown(), shown);
        }
    }
}

// ------------------------------------------------------------ out of memory

FRAKT_SCENARIO(WinMemory, DefineWithoutMemoryForTheTitle) {
    Harness h;
    screen_check::fill_pattern();
    const Cells before = h.cells();
    scr_cursor_shape(6, 7);
    Window w{};
    w.cursor_start = 0x11;
    w.cursor_end = 0x22;
    pc_heap_fail_nth(1);
    EXPECT_EQ(win_define(&w, 4, 5, 30, 6, " Titel "), nullptr);
    EXPECT_EQ(w.col, 4);
    EXPECT_EQ(w.row, 5);
    EXPECT_EQ(w.width, 30);
    EXPECT_EQ(w.height, 6);
    EXPECT_EQ(w.flags, 0x09);
    EXPECT_EQ(w.title, nullptr);
    EXPECT_EQ(w.cursor_start, 0x11);  // not read
    EXPECT_EQ(w.cursor_end, 0x22);
    EXPECT_TRUE(same_cells(before, h.cells()));
}

// Either allocation of win_push failing: 0, nothing pushed, nothing leaked,
// the screen and the mouse cursor as they were.
FRAKT_SCENARIO(WinMemory, PushWithoutMemory) {
    Harness h;
    mou_show();
    screen_check::fill_pattern();
    const Cells before = h.cells();
    Window outer;
    win_define(&outer, 1, 1, 10, 3, nullptr);
    ASSERT_EQ(win_push(&outer), 1);
    SavedBackground* const top = win_stack;
    const std::size_t blocks = pc_heap_stats().blocks_in_use;
    for (unsigned long nth : {1ul, 2ul}) {
        SCOPED_TRACE(nth == 1 ? "the node" : "the buffer");
        Window w;
        win_define(&w, 10, 5, 20, 6, nullptr);
        pc_heap_fail_nth(nth);
        EXPECT_EQ(win_push(&w), 0);
        pc_heap_fail_nth(0);
        EXPECT_EQ(win_stack, top);
        EXPECT_EQ(pc_heap_stats().blocks_in_use, blocks);
        EXPECT_TRUE(same_cells(before, h.cells()));
        EXPECT_EQ(mou_shown, 1);
        EXPECT_TRUE(h.mouse_cursor_shown());
    }
    win_pop(&outer);
    EXPECT_EQ(win_stack, nullptr);
}

// The mouse layer's state buffer (saved around the command shell) is the
// other allocation under a window's caller: without memory it saves nothing.
FRAKT_SCENARIO(WinMemory, MouseStateWithoutMemory) {
    Harness h;
    screen_check::fill_pattern();
    const Cells before = h.cells();
    mou_init();
    pc_heap_fail_nth(1);
    EXPECT_EQ(mou_save_state(), 0);
    EXPECT_EQ(mou_state_buffer, nullptr);
    EXPECT_EQ(mou_restore_state(), 0);
    EXPECT_TRUE(same_cells(before, h.cells()));
}

// Text that starts left of the screen loses its first characters instead of
// landing somewhere else.
FRAKT_SCENARIO(WinClip, TextLeftOfTheScreenIsCut) {
    Harness h;
    screen_check::fill_pattern();
    Model m(h.cells());
    Window w;
    win_define(&w, 0, 3, 10, 4, nullptr);
    win_print(&w, 0, -3, "abcdef");
    m.put_chars(0, 4, "cdef");
    win_put_cell(&w, 1, -2, 'Z', 0x4F);
    EXPECT_TRUE(same_cells(m.cells, h.cells()));
    EXPECT_EQ(win_get_char(&w, 0, -2), 0);  // off the screen
}
