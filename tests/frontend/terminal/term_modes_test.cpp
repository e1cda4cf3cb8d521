// The modes switched on after the answers and the bytes that give the
// terminal back: before any answer, and as each kind of terminal answered.
#include <gtest/gtest.h>

#include "frontend/terminal/term_modes.h"
#include "frontend/terminal/term_render.h"

namespace {

bool has(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// A terminal that answered like xterm with a 16-colour palette (no direct
// colour), every colour read.
TermCaps answered() {
    TermCaps c;
    c.palette = true;
    c.meta_mode = 2;
    c.alt_mode = 2;
    c.sixel_mode = 2;
    c.cursor_style = 2;
    for (int i = 0; i < 16; ++i) c.colors[std::size_t(i)] = "rgb:cdcd/0000/000" + std::to_string(i % 10);
    return c;
}

}  // namespace

TEST(TermModes, BeforeTheAnswersOnlyTheFixedPartIsGivenBack) {
    // The crash, signal and stop paths use bytes prepared before any answer:
    // reporting off, the screen back; nothing switched on yet, so nothing else.
    struct Case {
        bool shape_sent;
        const char* cursor;  // the cursor style sent, "" none
    };
    for (const Case& c : {Case{false, ""}, Case{true, "\x1b[0 q"}}) {
        const TermRestore r = term_modes_restore(TermCaps{}, TermModes{}, c.shape_sent);
        EXPECT_EQ(r.off, "\x1b[?1006l\x1b[?1003l\x1b[?1000l");
        EXPECT_EQ(r.restore, std::string(c.cursor) + "\x1b[?2026l\x1b[0m\x1b[?25h\x1b[?7h\x1b[H\x1b[2J\x1b[?1049l");
        EXPECT_EQ(r.resume, std::string(TERM_SETUP) + "\x1b[?1000h\x1b[?1003h\x1b[?1006h");
    }
}

TEST(TermModes, AfterTheAnswersEverythingFraktChangedGoesBackAsItWas) {
    const TermCaps caps = answered();
    const TermModes m = term_modes_wanted(caps);
    EXPECT_TRUE(m.palette);
    EXPECT_TRUE(m.meta);
    EXPECT_FALSE(m.kitty);
    const std::string on = term_modes_on(caps, TermModes{}, m);
    EXPECT_TRUE(has(on, "\x1b[?1036h\x1b[?1039h"));
    EXPECT_TRUE(has(on, term_palette_set(false)));
    EXPECT_EQ(term_modes_on(caps, m, m), "") << "nothing twice";

    for (bool shape_sent : {false, true}) {
        const TermRestore r = term_modes_restore(caps, m, shape_sent);
        EXPECT_TRUE(has(r.restore, "\x1b[?1036l\x1b[?1039l"));
        EXPECT_TRUE(has(r.restore, "\x1b]4;0;rgb:cdcd/0000/0000\x1b\\"));
        EXPECT_TRUE(has(r.restore, "\x1b]4;15;rgb:cdcd/0000/0005\x1b\\"));
        EXPECT_FALSE(has(r.restore, "\x1b]104")) << "every colour was read";
        EXPECT_TRUE(has(r.restore, "\x1b[?80l"));
        EXPECT_TRUE(has(r.restore, "\x1b[2 q")) << "the style the terminal reported";
        EXPECT_FALSE(has(r.restore, "\x1b[0 q"));
        EXPECT_LT(r.restore.find("\x1b[2 q"), r.restore.find("\x1b[?1049l"));
        // After a stop, everything on again.
        EXPECT_TRUE(has(r.resume, "\x1b[?1036h\x1b[?1039h"));
        EXPECT_TRUE(has(r.resume, term_palette_set(false)));
    }
    // The kitty keyboard protocol is popped only where it was pushed.
    TermCaps kitty;
    kitty.kitty_keyboard = true;
    kitty.cursor_style = 1;
    EXPECT_EQ(term_modes_restore(kitty, TermModes{}, false).off.find("\x1b[<u"), std::string::npos);
    const TermModes km = term_modes_wanted(kitty);
    EXPECT_EQ(term_modes_restore(kitty, km, false).off.rfind("\x1b[<u", 0), 0u);
    EXPECT_TRUE(has(term_modes_restore(kitty, km, false).resume, "\x1b[>31u"));
    // The Linux console's palette has a reset of its own.
    TermCaps linux_console;
    linux_console.linux_console = true;
    linux_console.palette = true;
    EXPECT_TRUE(has(term_modes_restore(linux_console, term_modes_wanted(linux_console), false).restore, "\x1b]R"));
}
