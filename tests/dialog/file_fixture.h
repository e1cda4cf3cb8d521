// Runs the file-selection dialog on the program thread for the file dialog
// tests, with path and mask buffers of 86 bytes whose bytes past the 81 the
// dialog may use are guards; and reads the list, the bar, the directory line
// and the field back from the screen.
#pragma once

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dialog/file_list.h"
#include "frakt/dialog/file_select.h"
#include "harness/harness.h"
#include "frakt/input/kbd.h"
#include "frakt/menu/menu.h"
#include "frakt/base/cp437.h"

namespace file_test {

inline constexpr std::size_t BUFFER_BYTES = 86;
inline constexpr std::size_t USABLE_BYTES = 81;

inline std::string trim_right(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

struct FileDialog {
    frakt_test::Harness& h;
    char path[BUFFER_BYTES];
    char mask[BUFFER_BYTES];
    std::string title;
    KeyCode result = 0xFFFF;

    explicit FileDialog(frakt_test::Harness& harness, const std::string& initial_path = "",
                        const std::string& initial_mask = "*.dat", const std::string& t = " Grafikdatei laden ")
        : h(harness), title(t) {
        std::memset(path, 'G', sizeof path);
        std::memset(mask, 'G', sizeof mask);
        std::memcpy(path, initial_path.c_str(), initial_path.size() + 1);
        std::memcpy(mask, initial_mask.c_str(), initial_mask.size() + 1);
    }
    void start() {
        h.start([this] { result = dlg_file_select(path, mask, title.c_str()); });
    }
    bool guards_intact() const {
        for (std::size_t i = USABLE_BYTES; i < BUFFER_BYTES; ++i)
            if (path[i] != 'G' || mask[i] != 'G') return false;
        return true;
    }

    // Row r (0..6) of the list as shown: 14 characters from column 33.
    std::string entry(int r) const { return h.text(33, FILE_LIST_FIRST_ROW + r, FILE_ENTRY_CHARS); }
    // The non-blank rows of the list, trimmed.
    std::vector<std::string> shown() const {
        std::vector<std::string> out;
        for (int r = 0; r < FILE_LIST_ROWS; ++r) {
            std::string e = trim_right(entry(r));
            if (!e.empty()) out.push_back(e);
        }
        return out;
    }
    // The row of the highlighted bar (all 16 cells in the bar's colour), or -1.
    int bar_row() const {
        const uint8_t on = static_cast<uint8_t>(menu_colors[0][MC_PAD_SELECTED]);
        for (int r = 0; r < FILE_LIST_ROWS; ++r) {
            bool all = true;
            for (int c = 0; c < FILE_BAR_CELLS; ++c)
                if (h.attr(FILE_BAR_COL + c, FILE_LIST_FIRST_ROW + r) != on) all = false;
            if (all) return r;
        }
        return -1;
    }
    std::string bar_entry() const {
        int r = bar_row();
        return r < 0 ? std::string("<no bar>") : trim_right(entry(r));
    }
    bool down_mark() const { return h.ch(FILE_DOWN_ARROW_COL, FILE_LIST_ROW) == 0x19; }
    bool up_mark() const { return h.ch(FILE_UP_ARROW_COL, FILE_LIST_ROW) == 0x18; }
    // The directory line on row 8 from column 26 (as far as column 69), trimmed.
    std::string dir_line() const { return trim_right(h.text(26, 8, FILE_DIR_LINE_MAX)); }
    // The visible part of the selection field, trimmed.
    std::string field() const { return trim_right(h.text(27, 6, 40)); }
};

inline void make_dir(const frakt_test::Harness& h, const std::string& relative) {
    std::filesystem::create_directories(h.host_path(relative));
}

}  // namespace file_test
