// The window's keyboard as a PC keyboard: SDL's key events (physical key
// positions) become BIOS scan codes, the characters come from SDL's text
// input (so that the host's layout, dead keys and AltGr type what they print),
// and every change of the modifiers becomes the BIOS shift-flags byte.
//
// A character key is held back until the text it types arrives and then
// handed over as one keystroke (its scan code, the text's code-page-437
// character); a key that types nothing (a dead key) gives nothing. Text that
// comes without a key (from an input method) is typed as on the key that
// carries the character. Alt and
// Ctrl combinations, function and cursor keys take their codes from the PC's
// key table. Only the left Alt key is Alt: the right one is AltGr on most
// layouts and types characters.
//
// F11 is the window's own key (full screen on and off); the program never
// sees it.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "pc/host.h"

namespace frakt {

struct SdlKeys {
    uint8_t shift = 0;          // the shift flags last handed to the PC
    bool text_pending = false;  // a character key waits for its text
    uint8_t pending_scan = 0;
    bool drop_text = false;     // the last key went over as a code of its own
};

enum class SdlHostKey : uint8_t { None, Fullscreen };

// Turns one SDL_KEYDOWN, SDL_KEYUP or SDL_TEXTINPUT event into PC input,
// appended to out. Other events are ignored. Returns the window's own key.
SdlHostKey sdl_keys_event(SdlKeys& keys, const SDL_Event& event, std::vector<HostInput>& out);

// Called after each batch of events: text that comes later is not the text of
// a key that went over as a code of its own.
void sdl_keys_end_batch(SdlKeys& keys);

// The PC scan code of the key at this position, 0 for none.
uint8_t sdl_keys_scan(SDL_Scancode code);

// The BIOS shift flags for SDL's modifier state (only the left Alt key
// counts as Alt).
uint8_t sdl_keys_shift_flags(uint16_t mod);

}  // namespace frakt
