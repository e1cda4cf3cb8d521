// viewer: a text-file viewer of frakt-tui, the second lesson after hello.
// File > Open picks a file with the library's file-selection dialog; the file
// then fills a framed window that scrolls with the keys, a status line says
// where you are, and a file that cannot be shown gets a message box. The
// view is a modal loop of its own on evt_wait, the same way the library's
// dialogs are made.
#include <frakt/tui.h>

#include <string>
#include <vector>

// ---- the menu (see hello.cpp): ids are 100 x pull-down + entry, from 1;
// the separator "---" takes a row but no number.
auto file_title = CP437_ARRAY("#File ");
auto help_title = CP437_ARRAY("#Help ");
auto open_text = CP437_ARRAY("#Open...  ");
auto line_text = CP437_ARRAY("---");
auto exit_text = CP437_ARRAY("E#xit ");
auto keys_text = CP437_ARRAY("#Keys ");
MenuItem bar[] = {{file_title.data(), "Open a file, end the viewer"}, {help_title.data(), "How to use it"}, {}};
MenuItem file_pad[] = {{open_text.data(), "Choose a text file and show it"}, {line_text.data(), nullptr},
                       {exit_text.data(), "Ends the viewer"}, {}};
MenuItem help_pad[] = {{keys_text.data(), "The keys of the view"}, {}};
enum { OPEN = 101, EXIT = 102, KEYS = 201 };

// Our own texts are code page 437 like the library's: "_cp" converts a UTF-8
// literal while compiling (↑ is 18h on the PC).
const char* const keys_help[] = {"", " In the view of a file:"_cp, "",
                                 "   ↑ ↓        one line up or down"_cp,
                                 "   ← →        one column left or right"_cp,
                                 "   PgUp PgDn  one window up or down"_cp,
                                 "   Home End   the first or the last line"_cp,
                                 "   Esc        back to the menu", "",
                                 " A click on the marks ┤↑├ ┤↓├ in the top frame"_cp,
                                 " turns one window up or down.", nullptr};

// ---- the text: the program's own memory, not the library's.
constexpr std::size_t MAX_BYTES = 4 << 20;  // read whole into memory: 4 MiB at most
std::vector<std::string> lines;

// True when the bytes are UTF-8 (plain ASCII is too). Files of the host are
// mostly UTF-8 and are converted to the PC's code page; files made on a PC
// are code page 437 already and are shown as they are.
bool is_utf8(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = s[i++];
        const int more = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        if (more < 0) return false;
        for (int k = 0; k < more; ++k)
            if (i >= s.size() || (static_cast<unsigned char>(s[i++]) & 0xC0) != 0x80) return false;
    }
    return true;
}

// Reads a file through DOS (pc_fopen: a DOS name on a drive of the PC) into
// `lines`, tabs expanded. Null when it worked, else why not, for the box.
const char* load(const char* path) {
    PcFile* file = pc_fopen(path, "rb");
    if (!file) return "cannot be read.";
    std::string bytes(MAX_BYTES + 1, '\0');
    bytes.resize(pc_fread(bytes.data(), 1, bytes.size(), file));
    pc_fclose(file);
    if (bytes.size() > MAX_BYTES) return "is larger than 4 MiB.";
    if (is_utf8(bytes)) bytes = utf8_to_cp437(bytes, '?');
    lines.assign(1, "");
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\n') lines.emplace_back();
        else if (c == '\t') lines.back().append(8 - lines.back().size() % 8, ' ');
        else if (c != '\r' || (i + 1 < bytes.size() && bytes[i + 1] != '\n'))
            lines.back() += c ? c : ' ';  // a 0 byte would end the text to print
    }
    if (lines.size() > 1 && lines.back().empty()) lines.pop_back();  // the last line's end
    return nullptr;
}

// ---- the view: the screen between the menu bar (row 0) and the status line
// (row 24). A Window is a record we own; win_define fills it in.
constexpr int ROWS = 21, COLS = 78;  // its interior
constexpr int STATUS_ROW = 24;

// Draws the lines from `top`, each from column `left`, the scroll marks and
// the status line. The window's calls are in window coordinates, row first;
// scr_ calls are in screen coordinates, column first.
void draw(Window* view, const char* name, int top, int left) {
    const int16_t shown = mou_hide();  // draw only with the mouse cursor hidden
    win_clear(view);
    for (int r = 0; r < ROWS && top + r < static_cast<int>(lines.size()); ++r) {
        const std::string& line = lines[top + r];
        // win_print cuts at the screen's edge only: cut at the window's.
        if (static_cast<int>(line.size()) > left) win_print(view, r, 0, line.substr(left, COLS).c_str());
    }
    if (top > 0) win_mark_up(view); else win_unmark_up(view);
    if (top + ROWS < static_cast<int>(lines.size())) win_mark_down(view); else win_unmark_down(view);
    const int bottom = top + ROWS < static_cast<int>(lines.size()) ? top + ROWS : static_cast<int>(lines.size());
    const std::string status = " " + std::string(name) + "   lines " + std::to_string(top + 1) + "-" +
                               std::to_string(bottom) + " of " + std::to_string(lines.size()) + "   column " +
                               std::to_string(left + 1) + "      Esc = menu   F1 = keys";
    const uint8_t attr = scr_pick(menu_colors, MC_STATUS);  // a colour row: colour or monochrome
    scr_clear_line(STATUS_ROW, attr);
    scr_put_text(0, STATUS_ROW, status.c_str(), attr);
    if (shown) mou_show();
}

// The modal loop of the view: wait for an event, act on it, until Esc.
void show(const char* name) {
    Window view;
    win_define(&view, 0, 1, COLS + 1, ROWS + 1, (" " + std::string(name) + " ").c_str());
    uint8_t status[SCR_LINE_BUF_BYTES];
    scr_save_line(STATUS_ROW, status);  // the status line is ours until Esc
    const int16_t pushed = win_push(&view);
    const int16_t shown = mou_hide();
    win_draw(&view);
    if (shown) mou_show();
    // How far it may scroll: the last line at the bottom, the end of the
    // longest line at the right edge.
    const int last_top = lines.size() > ROWS ? static_cast<int>(lines.size()) - ROWS : 0;
    int last_left = 0;
    for (const std::string& line : lines)
        if (static_cast<int>(line.size()) - COLS > last_left) last_left = static_cast<int>(line.size()) - COLS;
    int top = 0, left = 0;
    for (bool done = false; !done;) {
        draw(&view, name, top, left);
        InputEvent event{};
        const int16_t kind = evt_wait(&event);
        if (kind == EVT_LEFT_DOWN && event.row == view.row) {  // the marks' arrows
            if (event.col == view.col + view.width - 4) top -= ROWS;
            if (event.col == view.col + view.width - 7) top += ROWS;
        } else if (kind == EVT_KEY) {
            switch (event.key) {
            case KEY_UP: --top; break;
            case KEY_DOWN: ++top; break;
            case KEY_LEFT: --left; break;
            case KEY_RIGHT: ++left; break;
            case KEY_PGUP: top -= ROWS; break;
            case KEY_PGDN: top += ROWS; break;
            case KEY_HOME: top = 0; break;
            case KEY_END: top = last_top; break;
            case KEY_F1: help_show(" Keys ", keys_help); break;
            case KEY_ESC: done = true; break;
            }
        }
        top = top < 0 ? 0 : top > last_top ? last_top : top;
        left = left < 0 ? 0 : left > last_left ? last_left : left;
    }
    if (pushed) win_pop(&view);  // the desktop comes back
    win_release(&view);
    scr_restore_line(STATUS_ROW, status);
}

// File > Open: the dialog leaves the file's full DOS path in `path` and its
// name in `mask` (caller buffers of 81 bytes or more); Esc gives 27.
void open_file() {
    char path[81] = "", mask[81] = "*.*";
    if (dlg_file_select(path, mask, " Open a text file ") != KEY_ENTER) return;
    scr_cursor_to(0, 25);  // the hardware cursor off the screen, out of sight
    if (const char* why = load(path)) {
        msg_box(2, MSG_ENTER, " Open ", path, why, nullptr);
        return;
    }
    show(mask);
    lines.clear();
}

void viewer() {
    lang_set(LANG_EN);
    mou_init();
    menu_define_bar(bar);
    menu_define_pad(file_pad);
    menu_define_pad(help_pad);
    scr_clear(scr_pick(menu_colors, MC_DESKTOP));
    scr_cursor_to(0, 25);
    mou_show();
    for (int16_t choice = 0; choice != EXIT;) {
        switch (choice = menu_select()) {
        case OPEN: open_file(); break;
        case KEYS: help_show(" Keys ", keys_help); break;
        }
    }
    menu_release();
}

int main(int argc, char** argv) {
    return host_main(argc, argv, {.name = "viewer", .version = "1.0", .usage = "Usage: viewer [--help | --version]\n"
                                  "Shows text files of the folder it starts in (drive C:).\n", .entry = viewer});
}
