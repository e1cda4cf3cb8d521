// hello: a first program of frakt-tui. A menu bar with two pull-downs, a
// message box, an input line and a help window, on the library's emulated
// PC: in a window, in the terminal, or headless (FRAKT_FRONTEND).
#include <frakt/tui.h>

#include <string>

// Menus point into these tables for as long as they are defined, and may
// write into their texts: writable arrays (CP437_ARRAY: code page 437, the
// PC's). '#' marks an entry's hotkey; the status line shows the help text.
auto file_title = CP437_ARRAY("#File ");
auto help_title = CP437_ARRAY("#Help ");
auto hello_text = CP437_ARRAY("Say #hello ");
auto name_text = CP437_ARRAY("Your #name ");
auto exit_text = CP437_ARRAY("E#xit ");
auto about_text = CP437_ARRAY("#About hello ");
MenuItem bar[] = {{file_title.data(), "Greetings"}, {help_title.data(), "What hello is"}, {}};
MenuItem file_pad[] = {{hello_text.data(), "Says hello in a message box"},
                       {name_text.data(), "Asks for your name"},
                       {exit_text.data(), "Ends hello"}, {}};
MenuItem help_pad[] = {{about_text.data(), "Shows the help window"}, {}};
// menu_select answers with 100 x pull-down + entry, both counted from 1.
enum { SAY_HELLO = 101, ASK_NAME = 102, EXIT = 103, ABOUT = 201 };

const char* const about[] = {"", " hello is the smallest program with all the parts",
                             " a program of frakt-tui is made of: the menu bar,",
                             " a message box, the input line, this help window.", "",
                             " Esc closes this window.", nullptr};

char name[21] = "world";  // the input line edits the caller's buffer in place

// A framed window with the input line inside: define it, save the screen
// under it (win_push), draw it, edit, and put the screen back (win_pop).
// Window positions are (row, column) inside the frame; screen positions
// are (column, row).
void ask_name() {
    Window box;  // our record: win_define fills it, win_release frees its title
    win_define(&box, 20, 9, 40, 4, " Your name ");
    const int16_t pushed = win_push(&box);
    const int16_t shown = mou_hide();  // whoever draws hides the mouse first
    win_draw(&box);
    win_clear(&box);
    win_print(&box, 1, 2, "Name:");
    if (shown) mou_show();
    const KeyCode done[] = {KEY_ENTER, KEY_ESC, 0};  // the keys that end the editing
    // 20 characters in a field 20 cells wide at screen (column, row); 1: the
    // first letter typed replaces the old name. Then the letters it accepts.
    inp_line(name, box.col + 9, box.row + 2, 20, 20, 1, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ -", done);
    scr_cursor_to(0, 25);  // the editor leaves the hardware cursor in the field: hide it below row 24
    if (pushed) win_pop(&box);
    win_release(&box);
}

// The program: runs on the PC until it returns (or calls pc_exit).
void hello() {
    lang_set(LANG_EN);  // the library's own texts (buttons, help on help) in English
    mou_init();
    menu_define_bar(bar);  // the bar, then one pull-down per title, in order
    menu_define_pad(file_pad);
    menu_define_pad(help_pad);
    scr_clear(0x70);  // the desktop: black on white
    mou_show();
    for (int16_t choice = 0; choice != EXIT;) {
        switch (choice = menu_select()) {  // Esc gives 27: nothing to do
        case SAY_HELLO: msg_box(1, MSG_ENTER, " Hello ", ("Hello, " + std::string(name) + "!").c_str(), nullptr); break;
        case ASK_NAME: ask_name(); break;
        case ABOUT: help_show(" About hello ", about); break;
        }
    }
    menu_release();
}

// The host entry does the rest: --help and --version, the FRAKT_ settings,
// the front end, signals and the exit status.
int main(int argc, char** argv) {
    return host_main(argc, argv, {.name = "hello", .version = "1.0", .entry = hello,
                                  .title = "Hello, frakt-tui"});
}
