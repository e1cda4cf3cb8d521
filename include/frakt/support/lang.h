// The language of the texts the library shows: the buttons, the dialogs'
// titles, labels and help texts, the shell box, the help on help, the
// critical-error, out-of-memory and printer boxes. German is the default, as
// the library was written; a program may choose English once at its start,
// before it draws anything:
//
//     lang_set(LANG_EN);
//
// The choice reaches only the library's own texts. A program's texts (its
// menus, its titles, its message boxes) stay what it passes; a program that
// speaks both languages keeps its own texts in a LangTable and shows
// lang_pick of it, as the library's modules do:
//
//     const LangTable<const char*> TITLE = {" Drucker streikt "_cp, " Printer not ready "};
//     msg_box(0, MSG_ENTER, lang_pick(TITLE), ...);
//
// Texts are code page 437, like every text of the library.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frakt/base/namespace.h"

namespace frakt {

// The languages, as LangTable indexes.
enum : uint8_t {
    LANG_DE = 0,  // German, the default
    LANG_EN = 1,  // English
};
inline constexpr std::size_t LANG_COUNT = 2;

// One value per language, German first: a text, a record of texts, a table.
template <typename T>
using LangTable = T[LANG_COUNT];

// Chooses the language of the texts shown from now on; a value that names
// no language is ignored.
void lang_set(int lang);
// The language chosen: LANG_DE until lang_set says otherwise.
uint8_t lang_get();

// The language a setting names: "de" or "en", case ignored; a null or empty
// name is the default, LANG_DE. -1 for any other name.
int lang_parse(const char* name);

// The entry of the language chosen.
template <typename T>
inline const T& lang_pick(const T (&table)[LANG_COUNT]) {
    return table[lang_get()];
}

}  // namespace frakt
