// The command processor's pure mappings: terminal styles to PC attributes,
// PC keystrokes to terminal keys, command tails to argument lists.
#include <vterm.h>

#include <gtest/gtest.h>

#include "pc/exec/exec.h"
#include "pc/bios/keys.h"

namespace {

// The index uses the terminal's palette numbering, not the PC's: idx(1) is ANSI red, which the PC
// numbers 4.
ShellColor idx(uint8_t i) {
    ShellColor c;
    c.kind = ShellColor::Indexed;
    c.index = i;
    return c;
}

ShellColor rgb(uint8_t r, uint8_t g, uint8_t b) {
    ShellColor c;
    c.kind = ShellColor::Rgb;
    c.r = r;
    c.g = g;
    c.b = b;
    return c;
}

// Stands for "no colour chosen" in either role: as foreground it must come out as PC colour 7 and
// as background as 0, hence 0x07 for plain text.
const ShellColor kDefault{};

// ANSI and CGA order their colour bits the other way round: ANSI bit 0 is red and bit 2 blue, CGA
// bit 0 is blue and bit 2 red. So 1 and 4 swap, as do 3 and 6, while bit 3 stays the intensity: 9
// (8+1) becomes 12 (8+4).
TEST(ShellColors, AnsiAndPaletteIndexesBecomeCgaColours) {
    // From 16 on, an index is 16 + 36r + 6g + b with levels 0 to 5, so 196 is r=5 alone. From 232
    // on it is a grey of level 8 + 10 * (index - 232): 244 gives 128, which is 42 away from CGA
    // grey 170 and 43 from 85, so a small change in the distance measure can flip it to 8.
    struct Case { uint8_t index; uint8_t pc; } cases[] = {
        {0, 0}, {1, 4}, {2, 2}, {3, 6}, {4, 1}, {5, 5}, {6, 3}, {7, 7},
        {8, 8}, {9, 12}, {10, 10}, {11, 14}, {12, 9}, {13, 13}, {14, 11}, {15, 15},
        {16, 0},    // cube black
        {21, 1},    // cube 0,0,255: blue, not light blue
        {196, 4},   // cube 255,0,0: red
        {231, 15},  // cube white
        {226, 14},  // cube 255,255,0: yellow
        {232, 0},   // darkest grey
        {244, 7},   // grey 128
        {240, 8},   // grey 88
        {255, 15},  // grey 238
    };
    for (const auto& c : cases)
        EXPECT_EQ(shell_pc_color_for_index(c.index), c.pc) << "index " << int(c.index);
}

TEST(ShellColors, RgbGoesToTheNearestCgaColour) {
    // CGA levels are 0, 85, 170 and 255, with brown (170,85,0) as the odd one out. Pure red lands
    // on 4 because (170,0,0) differs in one channel by 85, whereas light red (255,85,85) differs
    // in two.
    struct Case { uint8_t r, g, b; uint8_t pc; } cases[] = {
        {0, 0, 0, 0}, {255, 255, 255, 15}, {170, 85, 0, 6}, {160, 90, 10, 6},
        {250, 80, 80, 12}, {255, 0, 0, 4}, {0, 180, 170, 3}, {90, 90, 90, 8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shell_nearest_pc_color(c.r, c.g, c.b), c.pc)
            << int(c.r) << "," << int(c.g) << "," << int(c.b);
}

// A colour attribute holds the foreground in bits 0-3, the background in bits 4-6 and blink in bit
// 7. Mono has no hues: these cases expect 0x70 for a background other than black, 1 in the low
// bits for underline, and 8 added for bold or a bright foreground.
TEST(ShellColors, StylesBecomeAttributes) {
    struct Case {
        const char* what;
        ShellStyle style;
        uint8_t colour, mono;
    };
    // The flags are positional, in the order bold, underline, reverse, blink, so a case for
    // reverse alone has to spell out two leading falses.
    auto st = [](ShellColor fg, ShellColor bg, bool bold = false, bool underline = false,
                 bool reverse = false, bool blink = false) {
        ShellStyle s;
        s.fg = fg;
        s.bg = bg;
        s.bold = bold;
        s.underline = underline;
        s.reverse = reverse;
        s.blink = blink;
        return s;
    };
    // Background 12 is PC colour 9, but bit 3 would land on the blink bit, so it is cut to 1 and
    // gives 0x17. Bold sets bit 3 of the foreground: red 4 becomes 0x0C. Reverse swaps after the
    // defaults are resolved, so red on default turns from 0x04 into 0x40. Underline leaves the
    // colour attribute unchanged.
    const Case cases[] = {
        {"defaults", st(kDefault, kDefault), 0x07, 0x07},
        {"red", st(idx(1), kDefault), 0x04, 0x07},
        {"bright red", st(idx(9), kDefault), 0x0C, 0x0F},
        {"bold red", st(idx(1), kDefault, true), 0x0C, 0x0F},
        {"bold default", st(kDefault, kDefault, true), 0x0F, 0x0F},
        {"red on blue", st(idx(1), idx(4)), 0x14, 0x70},
        {"bright background is dark", st(kDefault, idx(12)), 0x17, 0x70},
        {"black background stays normal on mono", st(kDefault, idx(0)), 0x07, 0x07},
        {"rgb on 256", st(rgb(250, 80, 80), idx(21)), 0x1C, 0x70},
        {"reverse", st(kDefault, kDefault, false, false, true), 0x70, 0x70},
        {"reverse red", st(idx(1), kDefault, false, false, true), 0x40, 0x70},
        {"underline", st(kDefault, kDefault, false, true), 0x07, 0x01},
        {"bold underline", st(kDefault, kDefault, true, true), 0x0F, 0x09},
        {"blink", st(kDefault, kDefault, false, false, false, true), 0x87, 0x87},
        {"default fg on default bg from rgb black", st(kDefault, rgb(0, 0, 0)), 0x07, 0x07},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shell_attr(c.style, false), c.colour) << c.what;
        EXPECT_EQ(shell_attr(c.style, true), c.mono) << c.what << " (mono)";
    }
}

// A keystroke is a BIOS scan code, a code page 437 character and the shift state. Only one of the
// two results counts for a case: key when kind is Key, code when it is Char.
TEST(ShellKeys, PcKeystrokesBecomeTerminalKeys) {
    struct Case {
        const char* what;
        uint8_t scan, ch, shift;
        ShellKey::Kind kind;
        int key;
        uint32_t code;
        int mods;
    };
    // Function keys count up from this base, so Fn is F0 + n, although the scan codes jump from
    // 0x44 for F10 to 0x85 for F11.
    const int F0 = VTERM_KEY_FUNCTION_0;
    // Some modifiers come from the scan code alone, as 0x73 for Ctrl+Left with shift 0; others
    // need the shift state, as Shift+Up does. Ctrl+C carries no modifier because the byte 0x03
    // already expresses it. Character 0xE0 is ambiguous: with scan 0x48 it marks a grey key, with
    // scan 0 it is the letter alpha.
    const Case cases[] = {
        {"a", 0x1E, 'a', 0, ShellKey::Char, 0, 'a', 0},
        {"A", 0x1E, 'A', PC_SHIFT_LEFT, ShellKey::Char, 0, 'A', 0},
        {"Enter", 0x1C, 0x0D, 0, ShellKey::Key, VTERM_KEY_ENTER, 0, 0},
        {"keypad Enter", 0xE0, 0x0D, 0, ShellKey::Key, VTERM_KEY_ENTER, 0, 0},
        {"Backspace", 0x0E, 0x08, 0, ShellKey::Key, VTERM_KEY_BACKSPACE, 0, 0},
        {"Tab", 0x0F, 0x09, 0, ShellKey::Key, VTERM_KEY_TAB, 0, 0},
        {"Shift+Tab", 0x0F, 0x00, PC_SHIFT_LEFT, ShellKey::Key, VTERM_KEY_TAB, 0, VTERM_MOD_SHIFT},
        {"Esc", 0x01, 0x1B, 0, ShellKey::Key, VTERM_KEY_ESCAPE, 0, 0},
        {"Up", 0x48, 0x00, 0, ShellKey::Key, VTERM_KEY_UP, 0, 0},
        {"grey Up", 0x48, 0xE0, 0, ShellKey::Key, VTERM_KEY_UP, 0, 0},
        {"Shift+Up", 0x48, 0x00, PC_SHIFT_RIGHT, ShellKey::Key, VTERM_KEY_UP, 0, VTERM_MOD_SHIFT},
        {"Ctrl+Up", 0x8D, 0x00, PC_SHIFT_CTRL, ShellKey::Key, VTERM_KEY_UP, 0, VTERM_MOD_CTRL},
        {"Down", 0x50, 0x00, 0, ShellKey::Key, VTERM_KEY_DOWN, 0, 0},
        {"Left", 0x4B, 0x00, 0, ShellKey::Key, VTERM_KEY_LEFT, 0, 0},
        {"Ctrl+Left", 0x73, 0x00, 0, ShellKey::Key, VTERM_KEY_LEFT, 0, VTERM_MOD_CTRL},
        {"Alt+Left", 0x9B, 0x00, 0, ShellKey::Key, VTERM_KEY_LEFT, 0, VTERM_MOD_ALT},
        {"Right", 0x4D, 0x00, 0, ShellKey::Key, VTERM_KEY_RIGHT, 0, 0},
        {"Home", 0x47, 0x00, 0, ShellKey::Key, VTERM_KEY_HOME, 0, 0},
        {"End", 0x4F, 0x00, 0, ShellKey::Key, VTERM_KEY_END, 0, 0},
        {"PgUp", 0x49, 0x00, 0, ShellKey::Key, VTERM_KEY_PAGEUP, 0, 0},
        {"PgDn", 0x51, 0x00, 0, ShellKey::Key, VTERM_KEY_PAGEDOWN, 0, 0},
        {"Ins", 0x52, 0x00, 0, ShellKey::Key, VTERM_KEY_INS, 0, 0},
        {"Del", 0x53, 0x00, 0, ShellKey::Key, VTERM_KEY_DEL, 0, 0},
        {"F1", 0x3B, 0x00, 0, ShellKey::Key, F0 + 1, 0, 0},
        {"F10", 0x44, 0x00, 0, ShellKey::Key, F0 + 10, 0, 0},
        {"F11", 0x85, 0x00, 0, ShellKey::Key, F0 + 11, 0, 0},
        {"F12", 0x86, 0x00, 0, ShellKey::Key, F0 + 12, 0, 0},
        {"Shift+F1", 0x54, 0x00, 0, ShellKey::Key, F0 + 1, 0, VTERM_MOD_SHIFT},
        {"Ctrl+F1", 0x5E, 0x00, 0, ShellKey::Key, F0 + 1, 0, VTERM_MOD_CTRL},
        {"Alt+F1", 0x68, 0x00, 0, ShellKey::Key, F0 + 1, 0, VTERM_MOD_ALT},
        {"Alt+A", 0x1E, 0x00, PC_SHIFT_ALT, ShellKey::Char, 0, 'a', VTERM_MOD_ALT},
        {"Alt+Shift+A", 0x1E, 0x00, PC_SHIFT_ALT | PC_SHIFT_LEFT, ShellKey::Char, 0, 'A', VTERM_MOD_ALT},
        {"Alt+1", 0x78, 0x00, PC_SHIFT_ALT, ShellKey::Char, 0, '1', VTERM_MOD_ALT},
        {"Alt+Backspace", 0x0E, 0x00, 0, ShellKey::Key, VTERM_KEY_BACKSPACE, 0, VTERM_MOD_ALT},
        {"Ctrl+C", 0x2E, 0x03, PC_SHIFT_CTRL, ShellKey::Char, 0, 0x03, 0},
        {"Ctrl+D", 0x20, 0x04, PC_SHIFT_CTRL, ShellKey::Char, 0, 0x04, 0},
        {"Ctrl+Enter", 0x1C, 0x0A, PC_SHIFT_CTRL, ShellKey::Char, 0, 0x0A, 0},
        {"Ctrl+Backspace", 0x0E, 0x7F, PC_SHIFT_CTRL, ShellKey::Char, 0, 0x08, 0},
        {"Ctrl+2", 0x03, 0x00, PC_SHIFT_CTRL, ShellKey::Char, 0, 0x00, 0},
        {"a umlaut", 0x28, 0x84, 0, ShellKey::Char, 0, 0x00E4, 0},
        {"sharp s by Alt+numpad", 0x00, 0xE1, 0, ShellKey::Char, 0, 0x00DF, 0},
        {"alpha by Alt+numpad", 0x00, 0xE0, 0, ShellKey::Char, 0, 0x03B1, 0},
        {"box drawing", 0x00, 0xC4, 0, ShellKey::Char, 0, 0x2500, 0},
        {"keypad 5 alone", 0x4C, 0x00, 0, ShellKey::None, 0, 0, 0},
    };
    for (const Case& c : cases) {
        ShellKey k = shell_key_for(c.scan, c.ch, c.shift);
        EXPECT_EQ(k.kind, c.kind) << c.what;
        if (c.kind == ShellKey::Key) {
            EXPECT_EQ(k.key, c.key) << c.what;
        }
        // Ctrl+2 must yield Char with code 0, so a zero code doesn't mean that nothing is sent;
        // only the kind tells it from keypad 5.
        if (c.kind == ShellKey::Char) {
            EXPECT_EQ(k.ch, c.code) << c.what;
        }
        // Checked for None as well, which must carry no modifiers.
        EXPECT_EQ(k.mods, c.mods) << c.what;
    }
}

TEST(ShellKeys, EveryKeyOfTheTableSendsSomething) {
    // A key the user presses must not vanish silently on its way to the shell.
    for (const PcKey* k = PC_KEYS; k->name; ++k) {
        for (uint16_t code : {k->plain, k->shift, k->ctrl, k->alt}) {
            // A zero slot holds no keystroke to translate, so it is passed over.
            if (code == 0) continue;
            // The high byte is the scan code and the low byte the character: 0x1C0D splits into
            // 0x1C and 0x0D. The shift state is 0 even for the shift, ctrl and alt columns, so
            // each code has to be recognised without it; which modifiers result is not checked
            // here.
            ShellKey sk = shell_key_for(static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code), 0);
            EXPECT_NE(sk.kind, ShellKey::None) << k->name << " code " << std::hex << code;
        }
    }
}

// Only an empty tail, or /c followed by exactly "command" or "command.com" in either case, gives
// an interactive shell.
TEST(ExecTail, CommandTailsBecomeArguments) {
    struct Case {
        const char* tail;
        bool interactive;
        std::vector<std::string> argv;
    };
    // After /c and a blank the trimmed rest stays one argument, so "ls -l" is left for the shell
    // to split. A bare /c still runs an empty command instead of going interactive. "/command" is
    // not the /c switch, so it is split at blanks like "-x  y", where the double blank yields no
    // empty argument.
    const Case cases[] = {
        {"/c command", true, {"/bin/sh"}},
        {"/C COMMAND.COM", true, {"/bin/sh"}},
        {"/c  command  ", true, {"/bin/sh"}},
        {"", true, {"/bin/sh"}},
        {"/c echo hallo", false, {"/bin/sh", "-c", "echo hallo"}},
        {"  /c   ls -l  ", false, {"/bin/sh", "-c", "ls -l"}},
        {"/c commander", false, {"/bin/sh", "-c", "commander"}},
        {"/c", false, {"/bin/sh", "-c", ""}},
        {"/command", false, {"/bin/sh", "/command"}},
        {"-x  y", false, {"/bin/sh", "-x", "y"}},
    };
    for (const Case& c : cases) {
        PcExecArgs a = pc_exec_args_for_tail("/bin/sh", c.tail);
        // The quotes in the message make leading and trailing blanks of the tail visible.
        EXPECT_EQ(a.interactive, c.interactive) << "'" << c.tail << "'";
        EXPECT_EQ(a.argv, c.argv) << "'" << c.tail << "'";
    }
}

}  // namespace
