// The commands of the "#Datei " pull-down that work with files or start the
// command shell: load a stored picture, save the last drawing under a name,
// open a command prompt.
#include <cstring>

#include <frakt/base/cp437.h>
#include <frakt/dialog/file_select.h>
#include <frakt/dialog/msg.h>
#include <frakt/dialog/save_as.h>
#include <frakt/dialog/shell.h>
#include <frakt/input/kbd.h>
#include <frakt/input/mou.h>
#include <frakt/pc/pc.h>
#include <frakt/screen/scr.h>

#include "app.h"
#include "app_texts.h"
#include "pic.h"

namespace {

// Filled anew by every command that uses them; they live as long as the
// main loop.
constexpr std::size_t COMMAND_BUFFER_BYTES = 86;
char name_buffer[COMMAND_BUFFER_BYTES];
char path_buffer[COMMAND_BUFFER_BYTES];

// Below the last row: the cursor cannot be seen there.
constexpr int ERROR_BOX_CURSOR_COL = 1, ERROR_BOX_CURSOR_ROW = 26;

}  // namespace

// The dialog leaves the chosen file's folder current and its bare name in
// the name buffer; a file that cannot be opened shows nothing, and the
// desktop is repainted all the same.
void app_cmd_load() {
    path_buffer[0] = 0;
    std::strcpy(name_buffer, "*.dat");
    const auto r = dlg_file_select(path_buffer, name_buffer, app_texts().load_title);
    if (r != KEY_ENTER) return;
    mou_hide();
    pic_load(name_buffer);
    scr_clear(app_desktop_attr());
    mou_show();
}

// A picture is kept by renaming the work file, never by copying it: after a
// successful save there is no work file until the next drawing. The rename
// is the C library's for a file alone: like DOS's it never replaces a file
// and stays on the drive, but a folder (or anything else) under the work
// file's name, even one put there while the save runs, gets the error box
// and stays as it is.
void app_cmd_save() {
    name_buffer[0] = 0;
    if (dlg_save_as(name_buffer) != KEY_ENTER) return;
    if (pc_frename(PIC_WORK_FILE, name_buffer) == 0) return;
    // The editor leaves the hardware cursor where the name field stood; the
    // field is gone, so the cursor goes below the screen, as the main loop
    // parks it after every command, before the box appears on the desktop.
    scr_cursor_to(ERROR_BOX_CURSOR_COL, ERROR_BOX_CURSOR_ROW);
    msg_box(2, MSG_ENTER, app_texts().save_error_title, app_texts().save_error_line, nullptr);
}

void app_cmd_shell() { dlg_shell(); }
