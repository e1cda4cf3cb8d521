// Runs the input line editor on the program thread for the dialog tests: a
// field at a given place, keys and mouse actions from the test, the text and
// the result read back after the editor returned.
#pragma once

#include <cstring>
#include <string>

#include "frakt/dialog/inp.h"
#include "frakt/dialog/save_as.h"
#include "harness/harness.h"
#include "frakt/input/kbd.h"
#include "frakt/base/cp437.h"

namespace inp_test {

struct FieldSpec {
    int col = 27;
    int row = 11;
    int16_t length = 80;
    int16_t width = 40;
    uint8_t fresh = 0;
    const char* accept = SAVE_AS_ACCEPT;
};

inline constexpr KeyCode EXIT_KEYS[] = {KEY_ENTER, KEY_ESC, KEY_F1, KEY_TAB, KEY_SHIFT_TAB, 0};

// One editor call. The buffer is larger than any field, so that a write past
// the field's length + 1 bytes shows as a changed guard byte.
struct Editor {
    frakt_test::Harness& h;
    FieldSpec spec;
    char buf[256];
    KeyCode result = 0xFFFF;

    Editor(frakt_test::Harness& harness, const std::string& initial_cp437, FieldSpec s = {})
        : h(harness), spec(s) {
        std::memset(buf, 'G', sizeof buf);
        std::memcpy(buf, initial_cp437.c_str(), initial_cp437.size() + 1);
    }
    void start() {
        h.start([this] {
            result = inp_line(buf, spec.col, spec.row, spec.length, spec.width, spec.fresh, spec.accept, EXIT_KEYS);
        });
    }
    // The cursor's index in the text, from the hardware cursor and the
    // characters shown (valid while scroll is known to be `scroll`).
    int cursor_index(int scroll = 0) const { return h.cursor_col() - spec.col + scroll; }
    std::string text() const { return buf; }
    bool guard_intact() const {
        for (std::size_t i = static_cast<std::size_t>(spec.length) + 1; i < sizeof buf; ++i)
            if (buf[i] != 'G') return false;
        return true;
    }
};

}  // namespace inp_test
