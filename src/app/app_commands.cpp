// The commands of the "#Datei " pull-down that work with files or start the
// command shell: load a stored picture, save the last drawing under a name,
// open a command prompt.
#include <cstring>

#include "app/app.h"
#include "app/app_texts.h"
#include "app/pic.h"
#include "dialog/file_select.h"
#include "dialog/msg.h"
#include "dialog/save_as.h"
#include "dialog/shell.h"
#include "input/kbd.h"
#include "input/mou.h"
#include "pc/pc.h"
#include "screen/scr.h"
#include "base/cp437.h"

namespace {

// Filled anew by every command that uses them; they live as long as the
// main loop.
constexpr std::size_t COMMAND_BUFFER_BYTES = 86;
char name_buffer[COMMAND_BUFFER_BYTES];
char path_buffer[COMMAND_BUFFER_BYTES];

// Below the last row: the cursor cannot be seen there.
constexpr int ERROR_BOX_CURSOR_COL = 1, ERROR_BOX_CURSOR_ROW = 26;

// DOS rename (21h 56h, DS:DX old name, ES:DI new name). It never replaces an
// existing file, and fails for a missing source, an empty or invalid new name
// and a name on another drive. 1 when renamed.
int rename_file(const char* from, const char* to) {
    Regs r;
    r.ax = 0x5600;
    r.ds = const_cast<char*>(from);
    r.dx = 0;
    r.es = const_cast<char*>(to);
    r.di = 0;
    pc_int(0x21, r);
    return r.carry ? 0 : 1;
}

// Whether a picture file stands under the name: DOS opens (21h 3Dh) only
// regular files, never a folder, a device or a pipe. The rename alone would
// move a folder as well.
bool is_plain_file(const char* name) {
    Regs r;
    r.ax = 0x3D00;
    r.ds = const_cast<char*>(name);
    r.dx = 0;
    pc_int(0x21, r);
    if (r.carry) return false;
    const uint16_t handle = r.ax;
    r = Regs{};
    r.ax = 0x3E00;
    r.bx = handle;
    pc_int(0x21, r);
    return true;
}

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
// successful save there is no work file until the next drawing. Only a
// regular file is renamed; whatever else stands under the work file's name
// gets the error box and stays as it is.
void app_cmd_save() {
    name_buffer[0] = 0;
    if (dlg_save_as(name_buffer) != KEY_ENTER) return;
    if (is_plain_file(PIC_WORK_FILE) && rename_file(PIC_WORK_FILE, name_buffer)) return;
    // The editor leaves the hardware cursor where the name field stood; the
    // field is gone, so the cursor goes below the screen, as the main loop
    // parks it after every command, before the box appears on the desktop.
    scr_cursor_to(ERROR_BOX_CURSOR_COL, ERROR_BOX_CURSOR_ROW);
    msg_box(2, MSG_ENTER, app_texts().save_error_title, app_texts().save_error_line, nullptr);
}

void app_cmd_shell() { dlg_shell(); }
