// The main loop: the menu's colours and the tables of the language chosen
// (app_texts), the empty desktop, one command after the other until
// "Programm#ende ", and the way out.
#include <frakt/input/mou.h>
#include <frakt/menu/menu.h>
#include <frakt/screen/scr.h>

#include "app.h"
#include "app_texts.h"
#include "gfx.h"
#include "mandel.h"

namespace {

// The colour row of the menu; the monochrome row keeps the menu's own values.
constexpr uint16_t MENU_COLOR_ROW[MC_COUNT] = {
    0x17,  // MC_BAR: white on blue
    0x5F,  // MC_BAR_SELECTED: bright white on magenta
    0x1E,  // MC_BAR_HOTKEY: yellow on blue
    0x30,  // MC_STATUS: black on cyan
    0x17,  // MC_PAD: white on blue
    0x13,  // MC_PAD_DISABLED: cyan on blue
    0x5F,  // MC_PAD_SELECTED: bright white on magenta
    0x57,  // MC_PAD_SELECTED_DISABLED: white on magenta
    0x1E,  // MC_PAD_HOTKEY: yellow on blue
    0x70,  // MC_DESKTOP: black on white
};

// The hardware cursor waits below the visible rows.
constexpr int PARK_COL = 1, PARK_ROW = 26;

void start_up() {
    for (int k = 0; k < MC_COUNT; ++k) menu_colors[0][k] = MENU_COLOR_ROW[k];
    mou_init();
    const AppTexts& texts = app_texts();
    menu_define_bar(texts.bar);
    menu_define_pad(texts.file_pad);
    menu_define_pad(texts.edit_pad);
    scr_clear(app_desktop_attr());
    mou_show();
    scr_cursor_to(PARK_COL, PARK_ROW);
}

// The test picture stays on the desktop; the next menu_select draws the bar
// over row 0.
void cmd_test() {
    mou_hide();
    mandel_test_picture();
    mou_show();
}

// The drawing ends in text mode; only the empty desktop is repainted, the bar
// comes back with the next menu_select.
void cmd_draw() {
    mou_hide();
    mandel_draw();
    scr_clear(app_desktop_attr());
    mou_show();
}

void shut_down() {
    mou_hide();
    menu_release();
    gfx_set_mode(3);  // clears the screen
}

}  // namespace

uint8_t app_desktop_attr() { return static_cast<uint8_t>(menu_colors[0][MC_DESKTOP]); }

void app_dispatch(int16_t id) {
    switch (id) {
    case CMD_LOAD: app_cmd_load(); break;
    case CMD_SAVE: app_cmd_save(); break;
    case CMD_SHELL: app_cmd_shell(); break;
    case CMD_TEST: cmd_test(); break;
    case CMD_DRAW: cmd_draw(); break;
    default: break;  // CMD_INPUT, Esc (27) and unknown ids
    }
}

void app_main() {
    start_up();
    for (;;) {
        const int16_t id = menu_select();
        if (id == CMD_QUIT) break;
        app_dispatch(id);
        scr_cursor_to(PARK_COL, PARK_ROW);
    }
    shut_down();
}
