// frakt's texts in both languages.
#include "app_texts.h"

#include <frakt/base/cp437.h>
#include <frakt/support/lang.h>

namespace {

// The menu keeps pointers into these and may write into the entry texts
// (menu_rename_item), so the texts are writable arrays that live as long as
// the program. Every hotkey is unique in its pull-down.
auto text_file = CP437_ARRAY("#Datei ");
auto text_edit = CP437_ARRAY("#Bearbeiten ");
auto text_load = CP437_ARRAY("Datei #laden ");
// The two file commands both start with the D that the shell entry uses, so their # marks sit
// further in, before l and s; with "#ende" the pull-down answers to l, s, D and e.
auto text_save = CP437_ARRAY("Datei #speichern ");
auto text_file_separator = CP437_ARRAY("---");
auto text_shell = CP437_ARRAY("#DOS-Kommandoebene ");
auto text_quit = CP437_ARRAY("Programm#ende ");
auto text_input = CP437_ARRAY("#Eingeben ");
auto text_edit_separator = CP437_ARRAY("---");
auto text_test = CP437_ARRAY("#Testen ");
auto text_draw = CP437_ARRAY("#Zeichnen ");

// Titles stand in the order in which start_up hands over the pull-downs: files first, editing
// second. Swapping rows here alone would put a title over the wrong entries.
MenuItem bar_items[] = {
    {text_file.data(), "Funktionen zur Dateibearbeitung"_cp},
    {text_edit.data(), "Funktionen zum Erstellen von Mandelbrot-Grafiken"_cp},
    {nullptr, nullptr},
};

// Help texts are literals, unlike the entry texts. They go through _cp because letters such as ä
// and ü have other codes in code page 437 than in the source.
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

// A second set of arrays, so that a rename written into one language's entry leaves the other's
// text as it was.
auto text_file_en = CP437_ARRAY("#File ");
auto text_edit_en = CP437_ARRAY("#Edit ");
auto text_load_en = CP437_ARRAY("#Load file ");
auto text_save_en = CP437_ARRAY("#Save file ");
auto text_file_separator_en = CP437_ARRAY("---");
auto text_shell_en = CP437_ARRAY("#DOS shell ");
auto text_quit_en = CP437_ARRAY("E#xit ");
auto text_input_en = CP437_ARRAY("#Input ");
auto text_edit_separator_en = CP437_ARRAY("---");
auto text_test_en = CP437_ARRAY("#Test ");
auto text_draw_en = CP437_ARRAY("#Draw ");

MenuItem bar_items_en[] = {
    {text_file_en.data(), "Functions for working with files"},
    {text_edit_en.data(), "Functions for making Mandelbrot pictures"},
    {nullptr, nullptr},
};

// These help texts are plain ASCII, which code page 437 shares, so they need no conversion. A row
// added here needs its counterpart at the same place in file_items.
MenuItem file_items_en[] = {
    {text_load_en.data(), "Loads a picture file from disk"},
    {text_save_en.data(), "Saves a picture file to disk"},
    {text_file_separator_en.data(), nullptr},
    {text_shell_en.data(), "Returns to DOS for a while"},
    {text_quit_en.data(), "Ends the program"},
    {nullptr, nullptr},
};

MenuItem edit_items_en[] = {
    {text_input_en.data(), "Input of the coordinates for the Mandelbrot set"},
    {text_edit_separator_en.data(), nullptr},
    {text_test_en.data(), "Makes a test picture with block graphics characters"},
    {text_draw_en.data(), "Draws the Mandelbrot set with the coordinates entered"},
    {nullptr, nullptr},
};

// The English error line is as long as the German one, so that the box
// keeps its size and place.
const LangTable<AppTexts> TEXTS = {
    {bar_items, file_items, edit_items, " Grafikdatei laden ", "Datei speichern", "Fehler beim Speichern der Datei "},
    {bar_items_en, file_items_en, edit_items_en, " Load picture file ", "Save file",
     "Error saving the file           "},
};

}  // namespace

// Returns a reference into the static table, so the pointers in it stay valid. start_up takes the
// menu tables from it once, while the load and save commands ask again each time they need a text.
const AppTexts& app_texts() { return lang_pick(TEXTS); }
