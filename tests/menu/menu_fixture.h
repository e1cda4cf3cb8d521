// The program's menu as the application defines it (its colour row, its bar
// and its two pull-downs), a menu of the tests' own that reaches the screen's
// edges, and small readers of what the screen shows.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "harness/harness.h"
#include "frakt/input/mou.h"
#include "frakt/menu/menu.h"
#include "frakt/pc/pc.h"
#include "frakt/screen/scr.h"
#include "frakt/base/cp437.h"

namespace menu_test {

using frakt_test::Harness;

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

// ------------------------------------------------------- running the menu
inline constexpr uint8_t SELECTED = 0x5F;
inline constexpr uint8_t SELECTED_DISABLED = 0x57;
inline constexpr uint8_t STATUS = 0x30;

inline const char* const DATEI_HELP = "Funktionen zur Dateibearbeitung";
inline const char* const BEARBEITEN_HELP = "Funktionen zum Erstellen von Mandelbrot-Grafiken";
inline const char* const LADEN_HELP = "Lädt eine Grafikdatei von Platte";

// The program thread defines the menu as the application does, runs the
// optional preparation and then one menu_select.
struct Menu {
    Harness& h;
    int16_t id = -1;
    explicit Menu(Harness& harness, std::function<void()> prepare = {}) : h(harness) {
        h.start([this, prepare] {
            define_program_menu();
            if (prepare) prepare();
            id = menu_select();
        });
    }
};

// Which title is highlighted on the bar: 0, 1, or -1 for none.
inline int selected_title(const Harness& h) {
    if (h.attr(3, 0) == SELECTED) return 0;
    if (h.attr(11, 0) == SELECTED) return 1;
    return -1;
}

// Which pull-down is open, by its top-left corner: 0, 1, or -1.
inline int open_pad(const Harness& h) {
    if (h.text(0, 1, 1) == "┌") return 0;
    if (h.text(8, 1, 1) == "┌") return 1;
    return -1;
}

// The highlighted entry row of the open pull-down (its first interior
// column), or -1.
inline int highlighted_row(const Harness& h) {
    const int p = open_pad(h);
    if (p < 0) return -1;
    const int col = p == 0 ? 1 : 9;
    for (int r = 2; r <= 6; ++r)
        if (h.attr(col, r) == SELECTED || h.attr(col, r) == SELECTED_DISABLED) return r;
    return -1;
}

inline std::string status_text(const Harness& h) {
    std::string s = h.row_text(24);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s.size() >= 2 ? s.substr(2) : "";
}

inline bool status_blank(const Harness& h) {
    for (int c = 0; c < 80; ++c)
        if (h.ch(c, 24) != ' ' || h.attr(c, 24) != STATUS) return false;
    return true;
}

// The screen as the desktop and the idle bar show it.
inline std::vector<uint8_t> idle_screen() {
    std::vector<uint8_t> cells(4000);
    for (int i = 0; i < 2000; ++i) {
        cells[2 * i] = ' ';
        cells[2 * i + 1] = DESKTOP;
    }
    const uint8_t* line = bar_state()->line;
    for (int i = 0; i < 160; ++i) cells[i] = line[i];
    return cells;
}

// A menu of the test's own: a first title with a tall pull-down, a second
// title at the right edge, and a pull-down with an umlaut hotkey and a
// divider at its end.
inline std::string tall_title = "#Lang ";
inline std::string edge_title = "#Rand ";
inline std::string umlaut_title = "#Umlaut ";
inline std::string tall_entry = "#Eintrag ";
inline std::string edge_entry = "#Am Rand ";
inline std::string umlaut_entry = utf8_to_cp437("#Ändern ");
inline std::string divider = "---";
inline std::string gap_title = "#" + std::string(50, 'x') + " ";

inline void start_edge_menu(Harness& h, int16_t& id) {
    h.start([&id] {
        static MenuItem titles[] = {
            {tall_title.data(), "lang"}, {gap_title.data(), "leer"}, {umlaut_title.data(), "umlaut"},
            {edge_title.data(), "rand"}, {nullptr, nullptr}};
        static std::vector<MenuItem> tall = [] {
            std::vector<MenuItem> t(MENU_MAX_ENTRIES, MenuItem{tall_entry.data(), "e"});
            t.push_back({nullptr, nullptr});
            return t;
        }();
        static MenuItem gap[] = {{edge_entry.data(), "g"}, {nullptr, nullptr}};
        static MenuItem umlaut[] = {{umlaut_entry.data(), "u"}, {divider.data(), nullptr}, {nullptr, nullptr}};
        static MenuItem edge[] = {{edge_entry.data(), "r"}, {nullptr, nullptr}};
        for (int k = 0; k < MC_COUNT; ++k) menu_colors[0][k] = APP_COLORS[k];
        menu_define_bar(titles);
        menu_define_pad(tall.data());
        menu_define_pad(gap);
        menu_define_pad(umlaut);
        menu_define_pad(edge);
        scr_clear(DESKTOP);
        id = menu_select();
    });
}

inline std::vector<uint8_t> beyond_the_screen() {
    const uint8_t* p = pc_mem(0xB800, 4000);
    return {p, p + 4096 - 4000 + 160};
}

}  // namespace menu_test
