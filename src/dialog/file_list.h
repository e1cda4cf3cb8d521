// The file list: the lower half of the file-selection dialog. It reads the
// current directory into a store of at most 150 entries (the subdirectories
// first, then the files that match the search mask, each group sorted), shows
// seven of them at a time in a small framed list window with a selection bar
// and scroll marks, shows the current directory's full path above it, and
// jumps to the first file that begins with a typed letter.
//
// The dialog (file_select.h) owns the store's lifetime, decides when the list
// is read, moves the bar by setting file_sel and file_top, and asks for the
// list to be drawn again.
#pragma once

#include <cstdint>

#include "frakt/window/win.h"

namespace frakt {

// ------------------------------------------------------------ limits
inline constexpr int FILE_LIST_MAX = 150;       // entries in all, directories first
inline constexpr int FILE_SLOT_BYTES = 15;      // 14 blank-padded characters and a terminator
inline constexpr int FILE_ENTRY_CHARS = FILE_SLOT_BYTES - 1;
inline constexpr int FILE_LIST_ROWS = 7;        // rows shown at once
inline constexpr int FILE_DIR_LINE_CHARS = 40;  // the directory line is padded to this

// Attribute masks of the two searches.
inline constexpr uint16_t FILE_ATTR_DIRS = 0x10;
inline constexpr uint16_t FILE_ATTR_FILES = 0x20;

// ------------------------------------------------------------ positions
// The dialog window: frame over columns 10..70, rows 3..21.
inline constexpr int FILE_DIALOG_COL = 10, FILE_DIALOG_ROW = 3, FILE_DIALOG_WIDTH = 60, FILE_DIALOG_HEIGHT = 18;
// The list window: frame over columns 31..48, rows 10..18; interior columns
// 32..47, rows 11..17.
inline constexpr int FILE_LIST_COL = 31, FILE_LIST_ROW = 10, FILE_LIST_WIDTH = 17, FILE_LIST_HEIGHT = 8;
inline constexpr int FILE_LIST_FIRST_ROW = FILE_LIST_ROW + 1;                  // 11
inline constexpr int FILE_LIST_LAST_ROW = FILE_LIST_FIRST_ROW + FILE_LIST_ROWS - 1;  // 17
inline constexpr int FILE_BAR_COL = FILE_LIST_COL + 1;                         // 32
inline constexpr int FILE_BAR_CELLS = FILE_LIST_WIDTH - 1;                     // 16
// The arrows of the marks in the list window's top frame line (row 10).
inline constexpr int FILE_DOWN_ARROW_COL = FILE_LIST_COL + FILE_LIST_WIDTH - 7;  // 41
inline constexpr int FILE_UP_ARROW_COL = FILE_LIST_COL + FILE_LIST_WIDTH - 4;    // 44
// The directory line: relative row 4, column 15 of the dialog window (row 8
// from column 26). It never runs past the dialog's last interior column.
inline constexpr int FILE_DIR_REL_ROW = 4, FILE_DIR_REL_COL = 15;
inline constexpr int FILE_DIR_LINE_MAX = FILE_DIALOG_WIDTH - 1 - FILE_DIR_REL_COL;  // 44: columns 26..69

// ------------------------------------------------------------ module state
// The list store: FILE_LIST_MAX slots of FILE_SLOT_BYTES, zero-filled on the
// heap while the dialog is open; null otherwise.
extern char* file_list;
// Entries in the store, 0..150.
extern int16_t file_count;
// Index of the entry in the list window's first row.
extern int16_t file_top;
// Row of the bar within the list window; brought back into 0..6 at every
// drawing of the list. The selected entry is file_top + file_sel. Kept from
// one opening of the dialog to the next.
extern int16_t file_sel;
// The last entry stored (the last file, or the last directory when no file
// matched); null when the store is empty.
extern char* file_last;
// The first file entry (behind the directories); the next free slot when no
// file matched.
extern char* file_first_file;
// 1 while the selection field has the focus, 0 while the list has it.
extern uint8_t file_focus;
// The entry under the bar, copied whenever the bar is drawn; empty when the
// bar stands on no entry (an empty list).
extern char file_selected[FILE_SLOT_BYTES];
// The caller's mask (at most 14 characters; a longer one is cut), used
// whenever the field is empty at a directory reading. "*.*" at start; kept
// from one opening to the next.
extern char file_default_mask[FILE_SLOT_BYTES];
// The dialog window and the list window, defined anew by every opening.
extern Window file_dialog_window;
extern Window file_list_window;

// ------------------------------------------------------------ operations
// Reads the current directory into the store (directories with "*.*" and
// attribute 10h, then files matching mask with attribute 20h), then draws the
// list and the directory line. An empty mask is first replaced by
// file_default_mask (in the caller's buffer, so the field shows it); trailing
// blanks are removed from mask. file_top becomes 0, file_sel stays.
void dlg_file_read_dir(char* mask);
// Brings file_top and file_sel back into range, draws the visible entries,
// the marks and, while the list has the focus, the bar.
void dlg_file_draw_list();
// Writes the current directory's full path, padded to 40 characters, at row
// 8 from column 26 (cut at column 69).
void dlg_file_show_dir();
// Draws (on = 1) or removes (on = 0) the bar and copies the entry under it
// into file_selected.
void dlg_file_bar(int on);
// Moves the list to the first file that begins with the letter in
// last_event.key (already upper-cased); nothing when no file does.
void dlg_file_jump();

// The entry with this index as a terminated string (FILE_SLOT_BYTES bytes).
inline char* file_slot(int index) { return file_list + index * FILE_SLOT_BYTES; }

}  // namespace frakt
