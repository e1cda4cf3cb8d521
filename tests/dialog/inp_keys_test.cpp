// The input line editor's keys: editing keys, typing in overwrite and insert
// mode, the fresh field, the character filter, and the insert mode carried
// from one field to the next.
#include <string>
#include <vector>

#include "dialog/inp_fixture.h"
#include "frakt/dialog/inp.h"
#include "harness/harness.h"
#include "frakt/menu/menu.h"
#include "pc/testing.h"
#include "frakt/screen/scr.h"
#include "frakt/window/win.h"

using frakt_test::Harness;
using frakt_test::Options;
using inp_test::Editor;
using inp_test::FieldSpec;

namespace {

struct KeyCase {
    const char* name;
    const char* initial;
    const char* keys;       // key names, one after the other
    int cursor;             // index of the cursor before Enter (scroll 0)
    const char* expected;   // the text after Enter
};

// In overwrite mode unless the keys press Ins. "abc def.ghi" has words at 0,
// 4 and 8 (blank and full stop delimit).
const KeyCase KEY_CASES[] = {
    {"BackspaceAtStartDoesNothing", "abc def.ghi", "Backspace", 0, "abc def.ghi"},
    {"BackspaceDeletesLeft", "abc def.ghi", "Right Right Backspace", 1, "ac def.ghi"},
    {"DelDeletesUnderCursor", "abc def.ghi", "Del", 0, "bc def.ghi"},
    {"DelInTheMiddle", "abc def.ghi", "Right Right Right Del Del", 3, "abcef.ghi"},
    {"CtrlYEmpties", "abc def.ghi", "Right Right Ctrl+Y", 0, ""},
    {"CtrlUUndoesEverything", "abc def.ghi", "Del Del x y Ctrl+Y z Ctrl+U", 0, "abc def.ghi"},
    {"HomeGoesToStart", "abc def.ghi", "End Home", 0, "abc def.ghi"},
    {"EndStopsOnFirstTrailingBlank", "abc", "End", 3, "abc"},
    {"EndOnEmptyText", "", "End", 0, ""},
    {"LeftAtStartStays", "abc", "Left Left", 0, "abc"},
    {"RightMoves", "abc", "Right Right Right Right", 4, "abc"},
    {"LeftAfterRight", "abc", "Right Right Left", 1, "abc"},
    {"CtrlLeftFromEnd", "abc def.ghi", "End Ctrl+Left", 8, "abc def.ghi"},
    {"CtrlLeftTwice", "abc def.ghi", "End Ctrl+Left Ctrl+Left", 4, "abc def.ghi"},
    {"CtrlLeftToStart", "abc def.ghi", "End Ctrl+Left Ctrl+Left Ctrl+Left Ctrl+Left", 0, "abc def.ghi"},
    // From inside a word the scan passes the current word's start and takes the
    // previous word's.
    {"CtrlLeftInsideWord", "abc def.ghi", "Right Right Right Right Right Ctrl+Left", 0, "abc def.ghi"},
    {"CtrlLeftInsideLaterWord", "abc def.ghi", "End Left Left Ctrl+Left", 4, "abc def.ghi"},
    {"CtrlRightNextWord", "abc def.ghi", "Ctrl+Right", 4, "abc def.ghi"},
    {"CtrlRightTwice", "abc def.ghi", "Ctrl+Right Ctrl+Right", 8, "abc def.ghi"},
    {"CtrlRightAfterLastWordStays", "abc def.ghi", "Ctrl+Right Ctrl+Right Ctrl+Right", 8, "abc def.ghi"},
    {"OverwriteTyping", "abcdef", "Right x y", 3, "axydef"},
    {"OverwriteAppends", "ab", "End x y", 4, "abxy"},
    {"InsertTyping", "abcdef", "Ins Right x y", 3, "axybcdef"},
    {"InsertThenOverwriteAgain", "abcdef", "Ins x Ins y", 2, "xybcdef"},
    {"InsertAtEnd", "ab", "Ins End x", 3, "abx"},
    {"BackspaceInInsertMode", "abcdef", "Ins Right Right Backspace", 1, "acdef"},
};

}  // namespace

// One PC for the whole table: each case is a new editor call on a new text.
FRAKT_SCENARIO(InpKeys, EditingKeysTable) {
    Harness h;
    for (const KeyCase& c : KEY_CASES) {
        SCOPED_TRACE(c.name);
        inp_insert_mode = 0;
        Editor e(h, c.initial);
        e.start();
        h.keys(c.keys);
        EXPECT_EQ(e.cursor_index(), c.cursor);
        std::string padded = e.text() + std::string(80, ' ');
        EXPECT_EQ(h.text(27, 11, 40), padded.substr(0, 40));
        h.key("Enter");
        ASSERT_TRUE(h.done());
        EXPECT_EQ(e.result, KEY_ENTER);
        EXPECT_EQ(e.text(), c.expected);
        EXPECT_TRUE(e.guard_intact());
    }
}

// ------------------------------------------------------------ typing

FRAKT_SCENARIO(InpKeys, OverwriteAtTheLastPositionKeepsOverwritingIt) {
    Harness h;
    Editor e(h, "");
    e.start();
    std::string typed;
    for (int i = 0; i < 85; ++i) typed += static_cast<char>('a' + i % 26);
    h.type(typed);
    EXPECT_EQ(e.cursor_index(40), 79);  // scrolled: 40..79 shown
    EXPECT_EQ(h.text(27, 11, 39), typed.substr(40, 39));
    h.key("Enter");
    ASSERT_TRUE(h.done());
    EXPECT_EQ(e.text(), typed.substr(0, 79) + typed.substr(84, 1));
    EXPECT_TRUE(e.guard_intact());
}

FRAKT_SCENARIO(InpKeys, InsertIntoAFullFieldIsRefused) {
    Harness h;
    const std::string full = std::string(40, 'a') + std::string(40, 'b');
    Editor e(h, full);
    e.start();
    h.keys("Ins Right x End y");
    h.key("Enter");
    ASSERT_TRUE(h.done());
    EXPECT_EQ(e.text(), full);
    EXPECT_TRUE(e.guard_intact());
}

FRAKT_SCENARIO(InpKeys, InsertWithOneBlankLeftTakesExactlyOneMore) {
    Harness h;
    const std::string almost = std::string(79, 'a');
    Editor e(h, almost);
    e.start();
    h.keys("Ins x y");
    h.key("Enter");
    ASSERT_TRUE(h.done());
    EXPECT_EQ(e.text(), "x" + almost);
    EXPECT_TRUE(e.guard_intact());
}

FRAKT_SCENARIO(InpKeys, LengthOneInInsertModeReplacesTheOnlyCharacter) {
    Harness h;
    FieldSpec spec;
    spec.length = 1;
    spec.width = 1;
    Editor e(h, "a", spec);
    e.start();
    h.keys("Ins b");
    EXPECT_EQ(h.text(27, 11, 1), "b");
    EXPECT_EQ(e.cursor_index(), 0);
    h.keys("c");
    EXPECT_EQ(h.text(27, 11, 1), "c");
    h.key("Enter");
    ASSERT_TRUE(h.done());
    EXPECT_EQ(e.text(), "c");
    EXPECT_TRUE(e.guard_intact());
}

FRAKT_SCENARIO(InpKeys, DelOnTheLastIndexOfAFullText) {
    Harness h;
    const std::string full = std::string(79, 'x') + "y";
    Editor e(h, full);
    e.start();
    h.key("End");
    EXPECT_EQ(e.cursor_index(40), 79);
    h.key("Del");
    // The next pass appends a blank: the cursor stays on index 79.
    EXPECT_EQ(h.ch(66, 11), ' ');
    h.key("Enter");
    ASSERT_TRUE(h.done());
    EXPECT_EQ(e.text(), std::string(79, 'x'));
}

// Only characters of the accepted set are typed; keys with a KeyCode of 256
// or more never are, whatever their low byte.
FRAKT_SCENARIO(InpKeys, CharactersOutsideTheSetAreNotTyped) {
    Harness h;
    Editor e(h, "");
    e.start();
    h.type("a1 ä9b");
    h.keycode(256 + 'c');   // 355: low byte 'c', but no character
    h.keycode(256 + 0x2E);  // low byte '.'
    h.type("-+=_,;\"'|c");
    h.key("Enter");
    ASSERT_TRUE(h.done());
    EXPECT_EQ(e.text(), "abc");
}

FRAKT_SCENARIO(InpKeys, ExitKeysEndEditingAndAreReturned) {
    Harness h;
    const struct {
        const char* key;
        KeyCode code;
    } cases[] = {{"Enter", 13}, {"Esc", 27}, {"F1", 315}, {"Tab", 9}, {"Shift+Tab", 271}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        Editor e(h, "name");
        e.start();
        h.key("Right");
        EXPECT_FALSE(h.done());
        h.key(c.key);
        ASSERT_TRUE(h.done());
        EXPECT_EQ(e.result, c.code);
        EXPECT_EQ(e.text(), "name");
    }
}

// ------------------------------------------------------------ fresh field

FRAKT_SCENARIO(InpKeys, FreshFieldIsHighlightedUntilTheFirstKey) {
    Harness h;
    FieldSpec spec;
    spec.fresh = 1;
    Editor e(h, "test", spec);
    e.start();
    const uint8_t fresh_attr = static_cast<uint8_t>(menu_colors[0][MC_PAD_SELECTED]);
    const uint8_t normal_attr = static_cast<uint8_t>(win_colors[0][WIN_COLOR_INTERIOR]);
    for (int col = 27; col < 67; ++col) ASSERT_EQ(h.attr(col, 11), fresh_attr) << col;
    EXPECT_EQ(h.attr(26, 11), 0x07);  // untouched neighbours
    EXPECT_EQ(h.attr(67, 11), 0x07);
    EXPECT_EQ(h.text(27, 11, 6), "test  ");
    // A mouse event is no key: the field stays fresh.
    h.mouse_move(5, 5);
    EXPECT_EQ(h.attr(27, 11), fresh_attr);
    h.key("x");
    for (int col = 27; col < 67; ++col) ASSERT_EQ(h.attr(col, 11), normal_attr) << col;
    h.key("Enter");
    ASSERT_TRUE(h.done());
    EXPECT_EQ(e.text(), "x");
}

FRAKT_SCENARIO(InpKeys, FreshFieldFirstKeyDecides) {
    Harness h;
    const struct {
        const char* name;
        const char* keys;
        const char* expected;
    } cases[] = {
        {"TypedCharacterReplacesAll", "x", "x"},
        {"EnterAtOnceKeepsText", "", "test"},
        {"CursorKeyFirstThenTypeOverwritesOne", "Right x", "txst"},
        {"RefusedCharacterFirstThenType", "1 x", "xest"},
        {"InsertFirstThenType", "Ins x", "xtest"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        inp_insert_mode = 0;
        FieldSpec spec;
        spec.fresh = 1;
        Editor e(h, "test", spec);
        e.start();
        h.keys(c.keys);
        h.key("Enter");
        ASSERT_TRUE(h.done());
        EXPECT_EQ(e.result, KEY_ENTER);
        EXPECT_EQ(e.text(), c.expected);
    }
}

// ------------------------------------------------------------ scrolling

FRAKT_SCENARIO(InpKeys, WideTextScrollsWithTheCursor) {
    Harness h;
    std::string text;
    for (int i = 0; i < 80; ++i) text += static_cast<char>('A' + i % 26);
    text[10] = 'z';  // a mark to find
    Editor e(h, text);
    e.start();
    EXPECT_EQ(h.text(27, 11, 40), text.substr(0, 40));
    for (int i = 0; i < 45; ++i) h.key("Right");
    // The cursor at 45 is in the last visible cell: 6..45 are shown.
    EXPECT_EQ(h.text(27, 11, 40), text.substr(6, 40));
    EXPECT_EQ(h.cursor_col(), 27 + 39);
    EXPECT_EQ(h.cursor_row(), 11);
    // Moving left within the visible part does not scroll.
    for (int i = 0; i < 39; ++i) h.key("Left");
    EXPECT_EQ(h.text(27, 11, 40), text.substr(6, 40));
    EXPECT_EQ(h.cursor_col(), 27);
    h.key("Left");
    EXPECT_EQ(h.text(27, 11, 40), text.substr(5, 40));
    h.key("Home");
    EXPECT_EQ(h.text(27, 11, 40), text.substr(0, 40));
    EXPECT_EQ(h.cursor_col(), 27);
    h.key("End");
    EXPECT_EQ(h.text(27, 11, 40), text.substr(40, 40));
    EXPECT_EQ(h.cursor_col(), 27 + 39);
    // Nothing outside the field is written.
    EXPECT_EQ(h.ch(26, 11), 0x20);
    EXPECT_EQ(h.attr(26, 11), 0x07);
    EXPECT_EQ(h.attr(67, 11), 0x07);
    h.key("Enter");
    ASSERT_TRUE(h.done());
    EXPECT_EQ(e.text(), text);
}

// ------------------------------------------------------------ modes and shapes

FRAKT_SCENARIO(InpKeys, InsertModeCarriesOverToTheNextField) {
    Harness h;
    scr_cursor_shape(2, 5);
    {
        Editor e(h, "eins");
        e.start();
        EXPECT_EQ(h.cursor_start(), 6);  // overwrite: underline
        EXPECT_EQ(h.cursor_end(), 7);
        h.key("Ins");
        EXPECT_EQ(h.cursor_start(), 0);  // insert: block
        EXPECT_EQ(h.cursor_end(), 7);
        h.key("Enter");
        ASSERT_TRUE(h.done());
    }
    EXPECT_EQ(inp_insert_mode, 1);
    EXPECT_EQ(h.cursor_start(), 2);  // the shape found at entry
    EXPECT_EQ(h.cursor_end(), 5);
    {
        Editor e(h, "zwei");
        e.start();
        EXPECT_EQ(h.cursor_start(), 0);
        EXPECT_EQ(h.cursor_end(), 7);
        h.keys("x Enter");
        ASSERT_TRUE(h.done());
        EXPECT_EQ(e.text(), "xzwei");
    }
}

FRAKT_SCENARIO(InpKeys, MonochromeShapesAndAttributes) {
    Options o;
    o.adapter = PcAdapter::Mono;
    Harness h(o);
    FieldSpec spec;
    spec.fresh = 1;
    Editor e(h, "mono", spec);
    e.start();
    EXPECT_EQ(h.attr(27, 11), 0x70);
    EXPECT_EQ(h.cursor_start(), 12);
    EXPECT_EQ(h.cursor_end(), 13);
    h.key("Ins");
    EXPECT_EQ(h.attr(27, 11), 0x07);
    EXPECT_EQ(h.cursor_start(), 0);
    EXPECT_EQ(h.cursor_end(), 13);
    h.key("Enter");
    ASSERT_TRUE(h.done());
    EXPECT_EQ(e.text(), "mono");
}

// The undo copy lives only during the call; running out of memory for it
// ends the program through the fatal-error box.
FRAKT_SCENARIO(InpKeys, UndoCopyIsReleasedAndItsLackIsFatal) {
    Harness h;
    const PcHeapStats before = pc_heap_stats();
    {
        Editor e(h, "abc");
        e.start();
        EXPECT_NE(inp_undo, nullptr);
        h.keys("x Enter");
        ASSERT_TRUE(h.done());
    }
    EXPECT_EQ(inp_undo, nullptr);
    EXPECT_EQ(pc_heap_stats().blocks_in_use, before.blocks_in_use);
    EXPECT_EQ(pc_heap_stats().bytes_in_use, before.bytes_in_use);

    Editor e(h, "abc");
    pc_heap_fail_nth(1);
    e.start();
    EXPECT_FALSE(h.done());
    EXPECT_NE(h.screen_text().find("Es ist kein freier Speicherplatz mehr vorhanden!"), std::string::npos);
    h.key("Esc");
    ASSERT_TRUE(h.done());
    EXPECT_TRUE(h.exited());
    EXPECT_EQ(h.exit_status(), 0);
    EXPECT_EQ(e.result, 0xFFFF);
}
