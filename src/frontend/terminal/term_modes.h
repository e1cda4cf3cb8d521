// The modes frakt switches on once the terminal's answers tell it can, and
// the bytes that give the terminal back as the answers said it was: what the
// close, the signal handlers and a stop write, prepared beforehand.
#pragma once

#include <string>

#include "frontend/terminal/term_caps.h"

namespace frakt {

struct TermModes {
    bool kitty = false;    // the kitty keyboard protocol pushed
    bool palette = false;  // the 16 colours set to the CGA ones
    bool meta = false;     // meta/alt send escape switched on (1036, 1039)
    bool operator==(const TermModes&) const = default;
};

// Mouse reporting (on from the start, when there is a mouse).
const char* term_modes_mouse_on();

// What the answers so far say should be on.
TermModes term_modes_wanted(const TermCaps& caps);

// The bytes that switch on what `to` has and `from` has not.
std::string term_modes_on(const TermCaps& caps, const TermModes& from, const TermModes& to);

// The three parts of giving the terminal back with the modes `m` on (see
// term_signals_set_bytes): `off` stops reporting; `restore` gives back the
// colours, modes and cursor style the answers reported; `resume` sets the
// terminal up again after a stop. What was not answered is not touched,
// except the cursor style: where frakt has set one (shape_sent) and the
// terminal did not say its own, the terminal's default (CSI 0 SP q).
struct TermRestore {
    std::string off, restore, resume;
};
TermRestore term_modes_restore(const TermCaps& caps, const TermModes& m, bool shape_sent);

}  // namespace frakt
