// What the terminal front end takes from the environment and from the
// terminal's answers.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <map>

#include "frontend/terminal/term_caps.h"

namespace {

// Wraps the map in a lookup shaped like getenv: a pointer to the value, or null for a name the map
// lacks. A variable set to "" therefore stays distinct from one that is unset, which the TMUX and
// TERM cases depend on.
std::function<const char*(const char*)> env(std::map<std::string, std::string> vars) {
    // The shared_ptr lets copies of the returned function use one map, so a pointer from c_str()
    // stays valid as long as one copy lives.
    auto shared = std::make_shared<std::map<std::string, std::string>>(std::move(vars));
    return [shared](const char* name) -> const char* {
        auto it = shared->find(name);
        return it == shared->end() ? nullptr : it->second.c_str();
    };
}

// Applies only the given variables to a default TermCaps; the real environment of the test run
// plays no part. The lookup is a temporary that ends with the call, so nothing in the result may
// point into it.
TermCaps from(const std::map<std::string, std::string>& vars) {
    TermCaps c;
    term_caps_from_env(c, env(vars));
    return c;
}

}  // namespace

TEST(TermCaps, EnvironmentDecidesWhatItCan) {
    EXPECT_TRUE(from({{"COLORTERM", "truecolor"}}).truecolor_env);
    EXPECT_TRUE(from({{"COLORTERM", "24bit"}}).truecolor_env);
    EXPECT_FALSE(from({{"COLORTERM", "yes"}}).truecolor_env);
    EXPECT_TRUE(from({{"TERM", "xterm-256color"}}).colors256_env);
    EXPECT_TRUE(from({{"TMUX", "/tmp/tmux-0/default,1,0"}}).in_tmux);
    // An empty TMUX counts as being outside tmux, just as an unset one does.
    EXPECT_FALSE(from({{"TMUX", ""}}).in_tmux);
    EXPECT_FALSE(from({{"FRAKT_MOUSE", "off"}}).mouse);
    EXPECT_TRUE(from({}).mouse);
    EXPECT_EQ(from({{"COLORTERM", "truecolor"}}).text_colors(), TermColorMode::Direct);
    EXPECT_EQ(from({}).text_colors(), TermColorMode::Ansi16);
    EXPECT_EQ(from({{"TERM", "screen-256color"}}).picture_colors(), TermColorMode::Indexed256);
}

TEST(TermCaps, EveryQueryEndsWithTheDeviceAttributesRequest) {
    const std::map<std::string, std::string> envs[] = {
        {}, {{"COLORTERM", "truecolor"}}, {{"TMUX", "x"}}, {{"TERM", "linux"}}};
    // The order rule has to hold whichever optional queries an environment drops, so it is checked
    // with nothing set, with direct colour known, inside tmux and with a plain TERM.
    for (const auto& e : envs) {
        const std::string q = term_caps_query(from(e));
        ASSERT_GE(q.size(), 3u);
        // The request is three bytes long, ESC [ c. The first check finds it at the end; the
        // second finds its first occurrence at the same place, so there is no earlier one. It must
        // come last because term_caps_apply reports the end of the answers when the Da1 reply
        // arrives.
        EXPECT_EQ(q.substr(q.size() - 3), "\x1b[c");
        EXPECT_EQ(q.find("\x1b[c"), q.size() - 3) << "asked once, last";
        EXPECT_NE(q.find("\x1b[?2026$p"), std::string::npos);
        EXPECT_NE(q.find("\x1b[?u"), std::string::npos);
    }
    // What the environment settles is not asked; graphics never inside tmux.
    EXPECT_EQ(term_caps_query(from({{"COLORTERM", "truecolor"}})).find("$qm"), std::string::npos);
    EXPECT_NE(term_caps_query(from({})).find("\x1bP$qm"), std::string::npos);
    EXPECT_EQ(term_caps_query(from({{"TMUX", "x"}})).find("\x1b_G"), std::string::npos);
    EXPECT_NE(term_caps_query(from({})).find("\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"), std::string::npos);
    // What is given back at the end is asked everywhere it can be; the
    // pixel sizes only where the window size has none.
    const std::string q = term_caps_query(from({}));
    for (const char* asked : {"\x1b[?1036$p", "\x1b[?1039$p", "\x1b[?80$p", "\x1bP$q q\x1b\\", "\x1b]4;0;?\x1b\\",
                              "\x1b]4;15;?\x1b\\"})
        EXPECT_NE(q.find(asked), std::string::npos) << testing::PrintToString(std::string(asked));
    EXPECT_EQ(q.find("\x1b[16t"), std::string::npos);
    const std::string qp = term_caps_query(from({}), true);
    // A missing query fails here too: find would give npos, the largest size_t, which is not less
    // than the position of the final request. One comparison thus proves both presence and order.
    EXPECT_LT(qp.find("\x1b[16t"), qp.find("\x1b[c"));
    EXPECT_LT(qp.find("\x1b[14t"), qp.find("\x1b[c"));
    EXPECT_EQ(term_caps_query(from({{"TMUX", "x"}}), true).find("\x1b[16t"), std::string::npos) << "no graphics in tmux";
    // The separate pixel query keeps the same rule and ends with the device attributes request, so
    // its answers have a recognisable end as well.
    EXPECT_EQ(term_caps_pixel_query(), "\x1b[16t\x1b[14t\x1b[c");
}

TEST(TermCaps, AnswersRecordWhatToGiveBack) {
    struct Case {
        TermReply::Kind kind;
        const char* body;
        // A pointer to member lets one loop check a different field in each row; the same body can
        // appear twice, as "6;13;6" does for height and width.
        int TermCaps::*field;
        int expect;
    };
    // Mode reports read "mode;state", and a state outside the known ones, such as 9, is recorded
    // as 0. For the cursor style 0 is a real answer, so "not told" needs its own value, -1. Window
    // reports give the height first: "6;13;6" is a cell 13 high and 6 wide, while a zero or
    // absurdly large height leaves 0.
    const Case cases[] = {
        {TermReply::ModeReport, "1036;2", &TermCaps::meta_mode, 2},
        {TermReply::ModeReport, "1036;1", &TermCaps::meta_mode, 1},
        {TermReply::ModeReport, "1039;0", &TermCaps::alt_mode, 0},
        {TermReply::ModeReport, "1039;2", &TermCaps::alt_mode, 2},
        {TermReply::ModeReport, "80;2", &TermCaps::sixel_mode, 2},
        {TermReply::ModeReport, "80;4", &TermCaps::sixel_mode, 4},
        {TermReply::ModeReport, "80;9", &TermCaps::sixel_mode, 0},  // no such state
        {TermReply::Dcs, "1$r2 q", &TermCaps::cursor_style, 2},
        {TermReply::Dcs, "1$r0 q", &TermCaps::cursor_style, 0},
        {TermReply::Dcs, "1$r6 q", &TermCaps::cursor_style, 6},
        {TermReply::Dcs, "1$r7 q", &TermCaps::cursor_style, -1},
        {TermReply::Dcs, "0$r", &TermCaps::cursor_style, -1},
        {TermReply::Dcs, "1$r q", &TermCaps::cursor_style, -1},
        {TermReply::Window, "6;13;6", &TermCaps::cell_h, 13},
        {TermReply::Window, "6;13;6", &TermCaps::cell_w, 6},
        {TermReply::Window, "4;325;480", &TermCaps::area_h, 325},
        {TermReply::Window, "4;325;480", &TermCaps::area_w, 480},
        {TermReply::Window, "8;25;80", &TermCaps::cell_h, 0},  // the size in cells: not pixels
        {TermReply::Window, "6;0;6", &TermCaps::cell_h, 0},
        {TermReply::Window, "6;999999;6", &TermCaps::cell_h, 0},
    };
    for (const Case& c : cases) {
        // A fresh record for each row, so that a refused body shows the default and not what an
        // earlier row stored.
        TermCaps caps;
        TermReply r;
        r.kind = c.kind;
        r.body = c.body;
        term_caps_apply(caps, r);
        EXPECT_EQ(caps.*c.field, c.expect) << c.body;
    }
    // Each colour as the terminal wrote it, at its index; nothing that could
    // end the string it is given back in.
    TermCaps caps;
    // These go into one record on purpose: a refused body must not disturb the colours already
    // kept. Index 16 is past the sixteen that are held, x is no index, and the bodies for 3 and 4
    // carry an ESC and a further semicolon.
    for (const char* body : {"4;0;rgb:0000/0000/0000", "4;15;rgb:ffff/ffff/ffff", "4;7;#e5e5e5", "4;16;rgb:1/2/3",
                             "4;3;rgb:cd\x1b", "4;4;a;b", "4;x;rgb:0/0/0"}) {
        TermReply r;
        r.kind = TermReply::Osc;
        r.body = body;
        term_caps_apply(caps, r);
    }
    EXPECT_EQ(caps.colors[0], "rgb:0000/0000/0000");
    EXPECT_EQ(caps.colors[15], "rgb:ffff/ffff/ffff");
    EXPECT_EQ(caps.colors[7], "#e5e5e5");
    EXPECT_EQ(caps.colors[3], "");
    EXPECT_EQ(caps.colors[4], "");
    EXPECT_TRUE(caps.palette);
}

TEST(TermCaps, WhatIsGivenBackIsWhatTheTerminalSaid) {
    // The modes: switched on only where reported known and off, given back
    // only those.
    struct Case {
        int meta, alt;
        const char *on, *off;
    };
    const Case cases[] = {
        {2, 2, "\x1b[?1036h\x1b[?1039h", "\x1b[?1036l\x1b[?1039l"},  // xterm
        {2, 0, "\x1b[?1036h", "\x1b[?1036l"},                          // mlterm
        {1, 1, "", ""},                                                 // on already
        {0, 0, "", ""},                                                 // kitty: not known
        {3, 4, "", ""},                                                 // cannot be changed
    };
    for (const Case& c : cases) {
        TermCaps caps;
        caps.meta_mode = c.meta;
        caps.alt_mode = c.alt;
        // Both strings follow from the recorded reports. The record must therefore keep the state
        // the terminal first reported: were meta_mode changed to 1 after switching on, the off
        // string would come out empty and the mode would not be given back.
        EXPECT_EQ(term_caps_meta_on(caps), c.on) << c.meta << "," << c.alt;
        EXPECT_EQ(term_caps_meta_off(caps), c.off) << c.meta << "," << c.alt;
    }
    // The colours: as read, by index where not read; never a bare OSC 104.
    TermCaps all;
    // Each index gets its own colour, so a mix-up would show. None of these strings can contain
    // "104", which keeps the search below meaningful.
    for (int i = 0; i < 16; ++i) all.colors[std::size_t(i)] = "rgb:" + std::to_string(i) + "/0/0";
    const std::string back = term_caps_colors_restore(all);
    EXPECT_NE(back.find("\x1b]4;0;rgb:0/0/0\x1b\\"), std::string::npos);
    EXPECT_NE(back.find("\x1b]4;15;rgb:15/0/0\x1b\\"), std::string::npos);
    EXPECT_EQ(back.find("104"), std::string::npos);
    TermCaps some;
    some.colors[1] = "rgb:cdcd/0000/0000";
    // Only colour 1 was read, so it is set again by value, and the other fifteen indexes are named
    // in a single reset that leaves 1 out.
    EXPECT_EQ(term_caps_colors_restore(some),
              "\x1b]4;1;rgb:cdcd/0000/0000\x1b\\\x1b]104;0;2;3;4;5;6;7;8;9;10;11;12;13;14;15\x1b\\");
}

TEST(TermCaps, AnswersSwitchFeaturesOn) {
    struct Case {
        TermReply::Kind kind;
        const char* body;
        bool TermCaps::*field;
        bool expect;
    };
    // State 1 or 2 turns sync on; 0 and 4 do not. Direct colour is accepted when the value reads
    // back as 48 with 2 and its three components, with colons or semicolons and with or without
    // the empty field. In the Da1 rows the first number is the class, so a 4 means sixel only
    // after it: "62;4;22" has it, "4;6" does not.
    const Case cases[] = {
        {TermReply::ModeReport, "2026;2", &TermCaps::sync, true},
        {TermReply::ModeReport, "2026;1", &TermCaps::sync, true},
        {TermReply::ModeReport, "2026;0", &TermCaps::sync, false},
        {TermReply::ModeReport, "2026;4", &TermCaps::sync, false},
        {TermReply::ModeReport, "2027;2", &TermCaps::sync, false},
        {TermReply::KittyFlags, "0", &TermCaps::kitty_keyboard, true},
        {TermReply::Dcs, "1$r0;48:2::11:22:33m", &TermCaps::truecolor_reply, true},
        {TermReply::Dcs, "1$r48:2:11:22:33m", &TermCaps::truecolor_reply, true},
        {TermReply::Dcs, "1$r48;2;11;22;33m", &TermCaps::truecolor_reply, true},
        {TermReply::Dcs, "1$r0;48;5;16m", &TermCaps::truecolor_reply, false},  // quantized: no
        {TermReply::Dcs, "0$r", &TermCaps::truecolor_reply, false},
        {TermReply::Dcs, "1+r524742=382F382F38", &TermCaps::truecolor_reply, true},
        {TermReply::Dcs, "1+r5463", &TermCaps::truecolor_reply, true},
        {TermReply::Dcs, "0+r524742", &TermCaps::truecolor_reply, false},
        {TermReply::Osc, "4;1;rgb:cdcd/0000/0000", &TermCaps::palette, true},
        {TermReply::Osc, "11;rgb:0000/0000/0000", &TermCaps::palette, false},
        {TermReply::Apc, "Gi=31;OK", &TermCaps::kitty_graphics, true},
        {TermReply::Apc, "Gi=31;EINVAL:bad", &TermCaps::kitty_graphics, false},
        {TermReply::Da1, "62;4;22", &TermCaps::sixel, true},
        {TermReply::Da1, "64;1;2;6;9;15;18;21;22", &TermCaps::sixel, false},
        {TermReply::Da1, "4;6", &TermCaps::sixel, false},  // class 4, no sixel
    };
    for (const Case& c : cases) {
        TermCaps caps;
        TermReply r;
        r.kind = c.kind;
        r.body = c.body;
        // True tells the caller that no more answers are due. It depends on the kind of reply
        // alone, not on whether the body switched something on.
        const bool last = term_caps_apply(caps, r);
        EXPECT_EQ(caps.*c.field, c.expect) << c.body;
        EXPECT_EQ(last, c.kind == TermReply::Da1) << c.body;
    }
}

TEST(TermCaps, GraphicsProtocolsNeedTheirAnswerAndNoTmux) {
    TermCaps c;
    EXPECT_FALSE(c.use_sixel());
    c.sixel = true;
    EXPECT_TRUE(c.use_sixel());
    c.kitty_graphics = true;
    EXPECT_TRUE(c.use_kitty_graphics());
    // The sixel flag is still set; the choice is made when asked, and kitty graphics win over
    // sixel.
    EXPECT_FALSE(c.use_sixel()) << "one protocol at a time";
    // Being in tmux overrides both answers, although both flags remain set.
    c.in_tmux = true;
    EXPECT_FALSE(c.use_kitty_graphics());
    EXPECT_FALSE(c.use_sixel());
    TermCaps p;
    p.palette = true;
    EXPECT_TRUE(p.use_palette());
    p.truecolor_reply = true;
    EXPECT_FALSE(p.use_palette()) << "24-bit colour needs no palette";
}

namespace {

// A terminfo folder of its own, with entries compiled by tic.
struct TermInfoDir {
    // An empty dir means that no folder was made; ok becomes true only once tic has succeeded. The
    // destructor goes by dir, so a folder is removed even when compiling failed. A copy of this
    // object would remove the same folder too early.
    std::string dir;
    bool ok = false;
    TermInfoDir() {
        // mkdtemp writes the final name over the X's, so this has to be a writable array.
        char tmpl[] = "/tmp/frakt-terminfo.XXXXXX";
        if (!mkdtemp(tmpl)) return;
        dir = tmpl;
        const std::string src = dir + "/entries.src";
        std::FILE* f = std::fopen(src.c_str(), "w");
        if (!f) return;
        // Without cursor addressing, with it, and one with numbers too large
        // for the legacy format (the extended format with 32-bit numbers).
        std::fputs("frakt-nocup|a printing terminal,\n\tam, cols#80, bel=^G, cr=\\r, cud1=\\n,\n"
                   "frakt-cup|a terminal that addresses the cursor,\n\tcols#80, lines#24, "
                   "clear=\\E[H\\E[2J, cup=\\E[%i%p1%d;%p2%dH,\n"
                   "frakt-nocup-wide|a printing terminal with many colours,\n\tcols#80, colors#0x1000000, "
                   "pairs#0x10000, bel=^G,\n",
                   f);
        // Closing flushes the buffered text, which tic must find complete in the file.
        std::fclose(f);
        ok = std::system(("tic -x -o '" + dir + "' '" + src + "' 2>/dev/null").c_str()) == 0;
    }
    ~TermInfoDir() {
        if (!dir.empty()) std::system(("rm -rf '" + dir + "'").c_str());
    }
};

}  // namespace

TEST(TermCaps, ATerminalThatCannotPlaceTheCursorIsRefused) {
    TermInfoDir info;
    // A machine without a working tic skips the test instead of failing it.
    if (!info.ok) GTEST_SKIP() << "tic could not compile the test entries";
    // The same entries found below the hexadecimal code of their first letter.
    ASSERT_EQ(std::system(("mkdir -p '" + info.dir + "/hex/66' && cp '" + info.dir + "/f/frakt-nocup' '" +
                           info.dir + "/hex/66/'")
                              .c_str()),
              0);
    struct Case {
        std::map<std::string, std::string> env;
        bool can;
        const char* why;
    };
    // The entries begin with f, code 0x66, hence the folder hex/66 beside f. The name frakt-nocup
    // appears both with and without a path to its entry: it is refused for what the entry says,
    // and accepted when no entry is found.
    const std::string dir = info.dir;
    const Case cases[] = {
        {{}, false, "TERM is not set"},
        {{{"TERM", ""}}, false, "TERM is empty"},
        {{{"TERM", "dumb"}}, false, "TERM is dumb"},
        {{{"TERM", "frakt-nocup"}, {"TERMINFO", dir}}, false, "TERM=frakt-nocup has no cursor addressing"},
        {{{"TERM", "frakt-nocup-wide"}, {"TERMINFO", dir}}, false, "no cursor addressing"},
        {{{"TERM", "frakt-nocup"}, {"TERMINFO_DIRS", "/nonexistent:" + dir}}, false, "no cursor addressing"},
        {{{"TERM", "frakt-nocup"}, {"TERMINFO", dir + "/hex"}}, false, "no cursor addressing"},
        {{{"TERM", "frakt-cup"}, {"TERMINFO", dir}}, true, ""},
        {{{"TERM", "xterm"}}, true, ""},                     // the system's own entry
        {{{"TERM", "frakt-nocup"}}, true, ""},               // not known here: goes on
        {{{"TERM", "xterm-of-another-machine"}}, true, ""},
        {{{"TERM", "../f/frakt-nocup"}, {"TERMINFO", dir}}, true, ""},  // not a name: not looked up
    };
    for (const Case& c : cases) {
        std::string why;
        const auto it = c.env.find("TERM");
        const std::string name = it == c.env.end() ? "(unset)" : it->second;
        // True means only that nothing speaks against the terminal, since unknown names pass as
        // well.
        EXPECT_EQ(term_can_place_cursor(env(c.env), why), c.can) << name;
        if (!c.can) {
            // Only a part of the message is compared, and only on refusal; the empty reasons in
            // the accepted rows are not used.
            EXPECT_NE(why.find(c.why), std::string::npos) << name << ": " << why;
        }
    }
}
