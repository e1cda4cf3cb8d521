// What the terminal can do: taken from the environment where that is
// reliable, else asked of the terminal itself. Every query ends with the
// primary device attributes request (ESC [ c), which every terminal answers,
// so that its answer marks the end of all answers.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "frontend/terminal/term_input.h"

namespace frakt {

enum class TermColorMode : uint8_t {
    Ansi16,     // the 16 ANSI colours (set to the CGA colours where the palette can be set)
    Indexed256, // xterm's 256 colours (pictures only; text uses the 16)
    Direct,     // 24-bit colour
};

struct TermCaps {
    // From the environment.
    bool truecolor_env = false;  // COLORTERM=truecolor|24bit
    bool colors256_env = false;  // TERM names a 256-colour terminal
    bool in_tmux = false;        // TMUX set: no graphics protocols
    bool linux_console = false;  // TERM=linux: no string queries
    bool mouse = true;           // FRAKT_MOUSE is not off
    // From the answers.
    bool truecolor_reply = false;// a direct colour read back, or the RGB/Tc capability
    bool palette = false;        // answered an OSC 4 colour query
    bool sync = false;           // knows synchronized output (mode 2026)
    bool kitty_keyboard = false; // answered the kitty keyboard query
    bool sixel = false;          // DA1 lists sixel graphics (4)
    bool kitty_graphics = false; // answered the kitty graphics query with OK
    // The user's settings, to be given back: the states DECRQM reported for
    // "meta sends escape" (1036), "alt sends escape" (1039) and sixel display
    // mode (80): 0 not known, 1 set, 2 reset, 3 always set, 4 always reset;
    // the cursor style (DECSCUSR number, -1 not known); the 16 colours as the
    // terminal wrote them (empty: not read).
    int meta_mode = 0, alt_mode = 0, sixel_mode = 0;
    int cursor_style = -1;
    std::array<std::string, 16> colors;
    // The pixel sizes the terminal reported (CSI 16 t, CSI 14 t); 0: none.
    int cell_w = 0, cell_h = 0, area_w = 0, area_h = 0;

    TermColorMode text_colors() const {
        return truecolor_env || truecolor_reply ? TermColorMode::Direct : TermColorMode::Ansi16;
    }
    TermColorMode picture_colors() const {
        if (truecolor_env || truecolor_reply) return TermColorMode::Direct;
        return colors256_env ? TermColorMode::Indexed256 : TermColorMode::Ansi16;
    }
    bool use_palette() const { return palette && text_colors() == TermColorMode::Ansi16; }
    bool use_sixel() const { return sixel && !in_tmux && !use_kitty_graphics(); }
    bool use_kitty_graphics() const { return kitty_graphics && !in_tmux; }
};

// Whether the terminal named by TERM can place the cursor: not when TERM is
// unset, empty or "dumb", nor when the local terminfo has an entry for it
// without cursor addressing. A terminal the local terminfo does not know is
// given the benefit of the doubt. False with the reason.
bool term_can_place_cursor(const std::function<const char*(const char*)>& getenv, std::string& why);

// Fills the environment half. getenv returns null for an unset variable.
void term_caps_from_env(TermCaps& caps, const std::function<const char*(const char*)>& getenv);

// The queries for what the environment left open, ending with ESC [ c; with
// ask_pixels the pixel sizes too (for a terminal whose window size has none).
std::string term_caps_query(const TermCaps& caps, bool ask_pixels = false);

// The pixel-size queries alone (after a resize), ending with ESC [ c.
std::string term_caps_pixel_query();

// Takes one answer into account. Returns true for the answer to ESC [ c,
// which ends a batch of queries: every answer before it is in.
bool term_caps_apply(TermCaps& caps, const TermReply& reply);

// The modes frakt switches on where the terminal knows them and has them
// off: meta and alt send escape, so that Alt+letter arrives as ESC letter.
std::string term_caps_meta_on(const TermCaps& caps);
// And the bytes that give them back.
std::string term_caps_meta_off(const TermCaps& caps);

// The bytes that give back the 16 colours frakt set: each as the terminal
// reported it at the start, else reset by its index (OSC 104 with indexes:
// some terminals ignore it without).
std::string term_caps_colors_restore(const TermCaps& caps);

// The kitty keyboard flags pushed when the terminal has the protocol:
// disambiguate, report event types, alternate keys, all keys as escape codes,
// associated text.
constexpr int TERM_KITTY_FLAGS = 31;

}  // namespace frakt
