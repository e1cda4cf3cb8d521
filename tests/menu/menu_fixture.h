// The program's menu as the application defines it (its colour row, its bar
// and its two pull-downs), and small readers for the menu tests.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "harness/harness.h"
#include "input/mou.h"
#include "menu/menu.h"
#include "screen/scr.h"
#include "support/cp437.h"

namespace menu_test {

// Writable storage for the texts, as the application keeps them.
inline auto t_datei = CP437_ARRAY("#Datei ");
inline auto t_bearbeiten = CP437_ARRAY("#Bearbeiten ");
inline auto e_laden = CP437_ARRAY("Datei #laden ");
inline auto e_speichern = CP437_ARRAY("Datei #speichern ");
inline auto e_sep1 = CP437_ARRAY("---");
inline auto e_dos = CP437_ARRAY("#DOS-Kommandoebene ");
inline auto e_ende = CP437_ARRAY("Programm#ende ");
inline auto e_eingeben = CP437_ARRAY("#Eingeben ");
inline auto e_sep2 = CP437_ARRAY("---");
inline auto e_testen = CP437_ARRAY("#Testen ");
inline auto e_zeichnen = CP437_ARRAY("#Zeichnen ");

inline MenuItem bar_table[] = {
    {t_datei.data(), "Funktionen zur Dateibearbeitung"_cp},
    {t_bearbeiten.data(), "Funktionen zum Erstellen von Mandelbrot-Grafiken"_cp},
    {nullptr, nullptr},
};
inline MenuItem datei_table[] = {
    {e_laden.data(), "Lädt eine Grafikdatei von Platte"_cp},
    {e_speichern.data(), "Speichert eine Grafikdatei auf Platte"_cp},
    {e_sep1.data(), nullptr},
    {e_dos.data(), "Kehrt vorübergehend zum DOS zurück"_cp},
    {e_ende.data(), "Programm beenden"_cp},
    {nullptr, nullptr},
};
inline MenuItem bearbeiten_table[] = {
    {e_eingeben.data(), "Eingabe der Koordinaten für die Mandelbrotmenge"_cp},
    {e_sep2.data(), nullptr},
    {e_testen.data(), "Erstellt eine Testgrafik mit Blockgrafikzeichen"_cp},
    {e_zeichnen.data(), "Zeichnet die Mandelbrotmenge mit den eingegebenen Koordinaten"_cp},
    {nullptr, nullptr},
};

// The application's colour row.
inline constexpr uint16_t APP_COLORS[MC_COUNT] = {0x17, 0x5F, 0x1E, 0x30, 0x17, 0x13, 0x5F, 0x57, 0x1E, 0x70};
inline constexpr uint8_t DESKTOP = 0x70;

// Start-up as the application does it, up to the first menu_select.
inline void define_program_menu() {
    for (int k = 0; k < MC_COUNT; ++k) menu_colors[0][k] = APP_COLORS[k];
    mou_init();
    menu_define_bar(bar_table);
    menu_define_pad(datei_table);
    menu_define_pad(bearbeiten_table);
    scr_clear(DESKTOP);
    mou_show();
}

// The colour a menu entry has on this display (colour or monochrome row).
inline uint8_t mc(int entry) { return static_cast<uint8_t>(menu_colors[scr_mono ? 1 : 0][entry]); }

inline MenuBar* bar_state() {
    MenuPad* current;
    MenuBar* bar;
    uint8_t index;
    menu_get_state(&current, &bar, &index);
    return bar;
}

inline MenuPad* pad(int position) {
    MenuPad* p = bar_state()->first;
    for (int i = 0; i < position && p; ++i) p = p->next;
    return p;
}

// The cell of a pull-down's box image.
inline uint8_t image_char(const MenuPad* p, int col, int row) {
    return p->image[SCR_RECT_HEADER + 2 * (row * p->width + col)];
}
inline uint8_t image_attr(const MenuPad* p, int col, int row) {
    return p->image[SCR_RECT_HEADER + 2 * (row * p->width + col) + 1];
}

// The attributes of columns first..last of a screen row, or of an image row.
inline std::string attrs(const frakt_test::Harness& h, int row, int first, int last) {
    std::string s;
    for (int c = first; c <= last; ++c) s += static_cast<char>(h.attr(c, row));
    return s;
}

}  // namespace menu_test
