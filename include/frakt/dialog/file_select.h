// The file-selection dialog: lets the user choose a file to load. A framed
// dialog (columns 10..70, rows 3..21) with a selection field for a search
// mask or a file name (with or without drive and directory), the current
// drive and directory, the sorted list of the subdirectories and matching
// files (file_list.h), and the buttons Enter, Esc and F1. Tab switches
// between the field and the list. Choosing or typing a directory enters it;
// choosing or typing a file name ends the dialog with the file's full path.
// Esc ends it and makes the drive and directory of the opening current again.
//
// The first call installs the critical-error handler, which then stays for
// the rest of the run.
#pragma once

#include <cstdint>

#include "frakt/input/kbd.h"

namespace frakt {

// Set once the first call has installed the critical-error handler.
extern uint8_t crit_installed;

// The exit keys of the selection field: Enter, Esc, F1, Tab, Shift+Tab, ended by 0.
extern const KeyCode FILE_SELECT_KEYS[6];
// The characters the field accepts: letters, '*', '?', '.', ':', '\'.
inline constexpr char FILE_SELECT_ACCEPT[] = "qwertzuioplkjhgfdsa*?yxcvbnm.:QWERTZUIOPLKJHGFDSAYXCVBNM\\";
// A caller's mask holding one of these is replaced by "*.*" at opening.
inline constexpr char FILE_MASK_BAD_CHARS[] = "{[]}|;:+/<>\"=";
// The help text, 36 lines, ended by a null pointer; and in English.
inline constexpr int FILE_SELECT_HELP_COUNT = 36;
extern const char* const FILE_SELECT_HELP[FILE_SELECT_HELP_COUNT + 1];
inline constexpr int FILE_SELECT_HELP_EN_COUNT = 39;
extern const char* const FILE_SELECT_HELP_EN[FILE_SELECT_HELP_EN_COUNT + 1];
// Rows the Page keys move the bar.
inline constexpr int FILE_PAGE_STEP = 6;
// Clicks on the same entry less than this many clock ticks apart choose it.
inline constexpr uint32_t FILE_DOUBLE_CLICK_TICKS = 8;

// Lets the user choose a file. path and mask are caller buffers of at least
// 81 bytes. At entry path is applied as if typed (empty: nothing changes) and
// mask is the search mask to start with. Returns 13 when a file was chosen:
// path holds its full path (e.g. "C:\BILDER\apfel.dat") and mask its name,
// and its drive and directory are current. Returns 27 when the user
// cancelled: the drive and directory of the opening are current again. The
// screen under the dialog is restored either way. The title is the caller's,
// the dialog's other texts those of the language chosen (lang_set).
KeyCode dlg_file_select(char* path, char* mask, const char* title);

// The dialog's own steps (used by dlg_file_select; open only while it runs).
// Moves the focus between the field and the list.
void dlg_file_toggle_focus();
// Runs the field or the list until the user confirms (13) or cancels (27).
KeyCode dlg_file_interact();
// Restores the screen, releases the store and the window records.
void dlg_file_close();

}  // namespace frakt
