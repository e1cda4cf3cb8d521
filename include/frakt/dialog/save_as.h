// The save-as dialog: a framed window (columns 10..70, rows 8..18) with one
// file-name field edited by the input line editor, and the buttons Enter,
// Esc and F1 (F1 shows the dialog's help in the help window).
#pragma once

#include <cstdint>

#include "frakt/input/kbd.h"

namespace frakt {

// The exit keys of the field: Enter, Esc, F1, Tab, Shift+Tab, ended by 0.
extern const KeyCode SAVE_AS_KEYS[6];
// The characters the field accepts: letters, '*', '?', '.', ':', '\'.
inline constexpr char SAVE_AS_ACCEPT[] = "qwertzuioplkjhgfdsa*?yxcvbnm.:QWERTZUIOPLKJHGFDSAYXCVBNM\\";
// The help text, 21 lines, ended by a null pointer; and in English.
inline constexpr int SAVE_AS_HELP_COUNT = 21;
extern const char* const SAVE_AS_HELP[SAVE_AS_HELP_COUNT + 1];
inline constexpr int SAVE_AS_HELP_EN_COUNT = 25;
extern const char* const SAVE_AS_HELP_EN[SAVE_AS_HELP_EN_COUNT + 1];

// Asks for a file name in `name` (a buffer of at least 81 bytes; its contents
// are the initial text). Returns 13 when the user confirmed (Enter or the
// Enter button), 27 when the user cancelled (Esc or the Esc button); the
// buffer then holds the name as the editor left it (no trailing blanks). The
// screen under the dialog and the mouse cursor's state are as before. The
// dialog's texts are those of the language chosen (lang_set).
KeyCode dlg_save_as(char* name);

}  // namespace frakt
