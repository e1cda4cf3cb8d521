// frakt's own texts, in German (as the program always spoke) and English: the
// menu bar, its two pull-downs and their status-line help texts, the load
// dialog's title and the save command's error box. The language is the one
// chosen for the library's texts (support/lang.h), so that the whole screen
// speaks one language.
#pragma once

#include <frakt/menu/menu.h>

struct AppTexts {
    // The menu tables (writable texts, ended by a null text); in both
    // languages the entries keep their order, so the command ids are the same.
    MenuItem* bar;
    MenuItem* file_pad;
    MenuItem* edit_pad;
    const char* load_title;        // title of the file-selection dialog of "load"
    const char* save_error_title;  // the box of a failed save
    const char* save_error_line;
};

// The texts of the language chosen.
const AppTexts& app_texts();
