// Pull-down menus: one menu bar on screen row 0, a pull-down under each of its
// titles, and a status line on row 24 with a help text for the selected title
// or entry.
//
// The application describes bar and pull-downs in MenuItem tables, defines
// them once (menu_define_bar, then menu_define_pad once per title, in title
// order), then calls menu_select in a loop; each call returns the command id
// of the chosen entry (100 x pull-down number + entry number, both from 1,
// separators not counted) or 27 for Esc. menu_release frees all menu memory.
//
// The module keeps pointers into the caller's tables and never copies them:
// the tables and their strings must live as long as the menu is defined.
// Entry texts are writable storage (menu_rename_item writes into them), so
// the application keeps them in char arrays (CP437_ARRAY), not in literals.
//
// Out of heap memory ends the program through err_fatal.
#pragma once

#include <cstdint>

#include "frakt/input/kbd.h"
#include "frakt/screen/scr.h"

namespace frakt {

// ------------------------------------------------------------ menu tables
// One title of the bar or one line of a pull-down. A '#' in the text marks
// the hotkey: the character after it is shown in the hotkey colour and the
// '#' itself is never shown (at most one '#' per text). A text of exactly
// "---" is a separator. A table ends with an entry whose text is null.
struct MenuItem {
    char* text;        // displayed text; null ends the table
    const char* help;  // status-line help text, or null
};

// Entries of one pull-down at most, separators included.
inline constexpr int MENU_MAX_ENTRIES = 23;

// ------------------------------------------------------------ structures
// One pull-down, on the heap, in a doubly linked list in definition order.
struct MenuPad {
    uint16_t x;             // screen column of the box's left frame (top frame on row 1)
    uint16_t width;         // box width including both frame columns
    uint16_t height;        // box height including both frame rows
    int16_t current_row;    // screen row of the entry that has (had) the highlight; 2 = first
    uint16_t title_column;  // bar column of the title's first visible character
    uint16_t title_length;  // visible length of the title
    uint16_t entry_count;   // entries, separators included
    KeyCode title_hotkey;   // Alt + the title's hotkey letter; 0 without '#'
    // Per table position: the upper-cased hotkey character (as an unsigned
    // code-page-437 byte), 0 without '#' and for a separator.
    uint16_t entry_hotkeys[MENU_MAX_ENTRIES];
    uint8_t* image;         // heap ScreenRect of the box, composed at definition
    uint8_t marks[3];       // bit i (bit i % 8 of byte i / 8): entry i has a check mark
    uint8_t enabled[3];     // bit i set: entry i can be chosen
    const MenuItem* entries;  // the caller's entry table
    MenuPad* prev;
    MenuPad* next;
};

// The one menu bar of the program (kept inside the module; menu_get_state
// gives its address).
struct MenuBar {
    uint16_t flags;          // MENU_ bits below
    uint8_t* line;           // heap row image of the bar: 80 cells and a zero byte
    MenuPad* first;          // first pull-down; null until one is defined
    const MenuItem* titles;  // the caller's title table
};

// Bits of MenuBar::flags.
enum : uint16_t {
    MENU_SHADOW = 0x0001,             // an open pull-down gets a shadow
    MENU_F1_LAST = 0x0002,            // F1 opens the last pull-down of the bar
    MENU_BAR_ACTIVE = 0x0004,         // a title is selected (the menu has the keyboard)
    MENU_PAD_OPEN = 0x0008,           // a pull-down is open on screen
    MENU_ALT_PENDING = 0x0010,        // Alt went down, its release is awaited
    MENU_ENTRY_HIGHLIGHTED = 0x0020,  // an entry of the open pull-down is highlighted
    MENU_BUTTON_HELD = 0x0040,        // the left mouse button is down
};

// ----------------------------------------------------------------- colours
// Entries of menu_colors (row 0 colour, row 1 monochrome).
enum : uint8_t {
    MC_BAR = 0,                    // every cell of the bar
    MC_BAR_SELECTED = 1,           // the selected title
    MC_BAR_HOTKEY = 2,             // hotkey letter of a title
    MC_STATUS = 3,                 // status line, row 24
    MC_PAD = 4,                    // box fill, frame and enabled entries
    MC_PAD_DISABLED = 5,           // row of a disabled entry
    MC_PAD_SELECTED = 6,           // highlight on an enabled entry
    MC_PAD_SELECTED_DISABLED = 7,  // highlight on a disabled entry
    MC_PAD_HOTKEY = 8,             // hotkey letter of an enabled entry
    MC_DESKTOP = 9,                // the application's desktop (not read here)
    MC_COUNT = 10,
};
// The application may overwrite the colour row before it defines the menus;
// bar and box images take the attributes in force at definition.
extern ColorScheme<MC_COUNT> menu_colors;

// Attribute and (monochrome) character of the pull-down's shadow.
inline constexpr uint8_t MENU_SHADOW_ATTR = 0x07;
inline constexpr uint8_t MENU_SHADOW_MONO_CHAR = 0xB1;  // a blank on colour displays

// Check-mark character of an entry (the square-root sign of code page 437).
inline constexpr uint8_t MENU_CHECK_MARK = 0xFB;

// --------------------------------------------------------- definition
// Defines the bar from its title table and composes its row image.
void menu_define_bar(const MenuItem* titles);
// Defines the pull-down of the next title from its entry table.
void menu_define_pad(const MenuItem* entries);
// Frees every pull-down and the bar's row image. The next menu call after it
// is menu_define_bar.
void menu_release();
// Set (lowest bit of on is 1) or clear MENU_SHADOW / MENU_F1_LAST.
void menu_set_shadow(int on);
void menu_set_f1_last(int on);

// The pull-down of a command id; stores its position (from 0) and the entry's
// table position (from 0, separators counted). Ids of absent pull-downs or
// entries are not checked: the result is then null (no such pull-down) or
// the stored table position is past the entries.
MenuPad* menu_find_item(uint16_t id, uint8_t* pad_pos, uint8_t* entry_pos);

// Entry state by command id. These change the pull-down's sets and its box
// image, not the screen: a change shows when the pull-down is next opened.
void menu_mark_item(uint16_t id);
void menu_unmark_item(uint16_t id);
void menu_toggle_mark(uint16_t id);
int16_t menu_is_marked(uint16_t id);    // 1 or 0
void menu_enable_item(uint16_t id);
void menu_disable_item(uint16_t id);
int16_t menu_is_enabled(uint16_t id);   // 1 or 0
// Replaces the entry's text in its storage and in the box image: 1 when done,
// 0 when refused. A text that is visibly longer, or needs more bytes than the
// current text holds ('#' included), is refused and nothing changes. A moved
// '#' moves the entry's hotkey with it.
int16_t menu_rename_item(uint16_t id, const char* text);

// The current pull-down, the address of the bar and the current title index.
void menu_get_state(MenuPad** current, MenuBar** bar, uint8_t* index);

// --------------------------------------------------------- interaction
// Runs the menu until an enabled entry is chosen (its id is returned) or Esc
// is pressed (27). On return no pull-down is open, the bar shows no selection
// and row 24 and the mouse cursor are as they were before the call.
int16_t menu_select();
// Frees the saved background of the open pull-down without restoring the
// screen or changing the flags.
void menu_discard_background();

}  // namespace frakt
