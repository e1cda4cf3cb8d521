// What the menu's definition and interaction files share: the module state,
// the steps of drawing and running the menu, and small text helpers.
// Included by src/menu and its tests only.
#pragma once

#include <cstdint>

#include "frakt/input/evt.h"
#include "frakt/menu/menu.h"

namespace frakt {

// ------------------------------------------------------------ module state
extern MenuBar menu_bar;
// During definition the most recently defined pull-down; during menu_select
// the pull-down of the selected title.
extern MenuPad* menu_current;
// Position of the selected title, 0 for the first.
extern uint8_t menu_index;
// Heap ScreenRect under the open pull-down; null when none is open.
extern uint8_t* menu_background;
// What menu_select returns.
extern int16_t menu_result;

// ------------------------------------------------------------ text helpers
// Length without the hotkey marker.
int menu_visible_length(const char* text);
// 1 for the separator text "---".
bool menu_is_separator(const char* text);
// The hotkey character of a text as the menu compares it: the character
// after '#', upper-cased (umlauts included), as an unsigned byte; 0 without
// a '#' or with nothing after it.
uint16_t menu_hotkey_of(const char* text);
// A key as compared with the entry hotkeys: characters upper-cased as
// unsigned bytes, extended keys unchanged.
uint16_t menu_key_for_hotkey(KeyCode key);
// The title at position n of the bar's table, or null past its end.
const MenuItem* menu_title_at(int n);

// ------------------------------------------------------- definition steps
void menu_compose_pad(MenuPad* pad);
void menu_place_pad(MenuPad* pad);
void menu_title_column(MenuPad* pad);

// ------------------------------------------------------- screen helpers
// Every write of the menu stays inside the 80 x 25 screen: these cut what
// lies beyond column 79 or row 24.
// The visible size of a rectangle with top-left cell (col, row).
void menu_clip(int col, int row, int width, int height, int* width_out, int* height_out);
// Puts a ScreenRect back, the visible part of it only.
void menu_put_rect(const uint8_t* rect);
// Row 24 blanked in MC_STATUS, then the help text (if any) from column 2.
void menu_show_status(const char* help);

// ------------------------------------------------------- interaction steps
void menu_toggle();
void menu_select_title(int n);
void menu_open_pad();
void menu_close_pad();
void menu_draw_entry(int on);
int16_t menu_entry_number();
void menu_open_last();
// Event handlers: 1 goes on waiting, 0 ends menu_select.
int16_t menu_handle_key(const InputEvent* event);
int16_t menu_handle_drag(const InputEvent* event);
int16_t menu_handle_press(const InputEvent* event);
int16_t menu_handle_release(const InputEvent* event);

}  // namespace frakt
