// The main loop: the menu's colours and tables, the empty desktop, one
// command after the other until "Programm#ende ", and the way out.
#include "app/app.h"

#include "app/gfx.h"
#include "app/mandel.h"
#include "input/mou.h"
#include "menu/menu.h"
#include "screen/scr.h"
#include "base/cp437.h"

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

// The menu keeps pointers into these and may write into the entry texts
// (menu_rename_item), so the texts are writable arrays that live as long as
// the program.
auto text_file = CP437_ARRAY("#Datei ");
auto text_edit = CP437_ARRAY("#Bearbeiten ");
auto text_load = CP437_ARRAY("Datei #laden ");
auto text_save = CP437_ARRAY("Datei #speichern ");
auto text_file_separator = CP437_ARRAY("---");
auto text_shell = CP437_ARRAY("#DOS-Kommandoebene ");
auto text_quit = CP437_ARRAY("Programm#ende ");
auto text_input = CP437_ARRAY("#Eingeben ");
auto text_edit_separator = CP437_ARRAY("---");
auto text_test = CP437_ARRAY("#Testen ");
auto text_draw = CP437_ARRAY("#Zeichnen ");

MenuItem bar_items[] = {
    {text_file.data(), "Funktionen zur Dateibearbeitung"_cp},
    {text_edit.data(), "Funktionen zum Erstellen von Mandelbrot-Grafiken"_cp},
    {nullptr, nullptr},
};

MenuItem file_items[] = {
    {text_load.data(), "Lädt eine Grafikdatei von Platte"_cp},
    {text_save.data(), "Speichert eine Grafikdatei auf Platte"_cp},
    {text_file_separator.data(), nullptr},
    {text_shell.data(), "Kehrt vorübergehend zum DOS zurück"_cp},
    {text_quit.data(), "Programm beenden"_cp},
    {nullptr, nullptr},
};

MenuItem edit_items[] = {
    {text_input.data(), "Eingabe der Koordinaten für die Mandelbrotmenge"_cp},
    {text_edit_separator.data(), nullptr},
    {text_test.data(), "Erstellt eine Testgrafik mit Blockgrafikzeichen"_cp},
    {text_draw.data(), "Zeichnet die Mandelbrotmenge mit den eingegebenen Koordinaten"_cp},
    {nullptr, nullptr},
};

void start_up() {
    for (int k = 0; k < MC_COUNT; ++k) menu_colors[0][k] = MENU_COLOR_ROW[k];
    mou_init();
    menu_define_bar(bar_items);
    menu_define_pad(file_items);
    menu_define_pad(edit_items);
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
