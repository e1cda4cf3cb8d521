// The terminal's modes: switched on after the answers, given back at the end.
#include "frontend/terminal/term_modes.h"

#include "frontend/terminal/term_gfx.h"
#include "frontend/terminal/term_render.h"

namespace frakt {

namespace {

// 1000 reports presses and releases, 1003 adds motion with no button held, and 1006 selects the
// SGR coordinate format; MOUSE_OFF undoes them in reverse order.
const char MOUSE_ON[] = "\x1b[?1000h\x1b[?1003h\x1b[?1006h";
const char MOUSE_OFF[] = "\x1b[?1006l\x1b[?1003l\x1b[?1000l";

}  // namespace

TermModes term_modes_wanted(const TermCaps& caps) {
    TermModes m;
    m.kitty = caps.kitty_keyboard;
    m.palette = caps.use_palette();
    m.meta = !term_caps_meta_on(caps).empty();
    return m;
}

// Only switches on: a mode that `from` has and `to` lacks yields no bytes here.
std::string term_modes_on(const TermCaps& caps, const TermModes& from, const TermModes& to) {
    std::string on;
    if (to.kitty && !from.kitty) on += "\x1b[>" + std::to_string(TERM_KITTY_FLAGS) + "u";
    if (to.palette && !from.palette) on += term_palette_set(caps.linux_console);
    if (to.meta && !from.meta) on += term_caps_meta_on(caps);
    return on;
}

const char* term_modes_mouse_on() { return MOUSE_ON; }

TermRestore term_modes_restore(const TermCaps& caps, const TermModes& m, bool shape_sent) {
    TermRestore r;
    if (m.kitty) r.off += "\x1b[<u";
    // Sent even when caps.mouse is false, unlike MOUSE_ON in `resume`.
    r.off += MOUSE_OFF;
    if (m.palette) r.restore += caps.linux_console ? "\x1b]R" : term_caps_colors_restore(caps);
    if (m.meta) r.restore += term_caps_meta_off(caps);
    if (caps.use_kitty_graphics()) r.restore += term_gfx_kitty_delete();
    if (caps.sixel_mode == 2) r.restore += "\x1b[?80l";  // a picture may have been cut off
    if (caps.cursor_style >= 0) r.restore += "\x1b[" + std::to_string(caps.cursor_style) + " q";
    else if (shape_sent) r.restore += "\x1b[0 q";
    // The order matters at the end: the alternate screen is cleared while still shown, then 1049l
    // returns to the main one.
    r.restore += "\x1b[?2026l\x1b[0m\x1b[?25h\x1b[?7h\x1b[H\x1b[2J\x1b[?1049l";
    // Starts from an empty TermModes, so every mode in `m` is sent again after `restore` has given
    // it back.
    r.resume = std::string(TERM_SETUP) + (caps.mouse ? MOUSE_ON : "") + term_modes_on(caps, TermModes{}, m);
    return r;
}

}  // namespace frakt
