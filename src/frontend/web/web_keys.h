// The page's keyboard as a PC keyboard: a browser's KeyboardEvent (the
// physical key in `code`, what the layout types in `key`) becomes BIOS
// keystrokes and shift flags.
//
// The scan code comes from the key's position; the character from what the
// layout types (a German layout types ä ö ü ß, converted to code page 437).
// Alt and Ctrl combinations, function and cursor keys take their codes from
// the PC's key table. Only the left Alt key is Alt, and its own presses and
// releases reach the PC, so Alt alone works as on a PC; the right one is
// AltGr on most layouts and types characters. A dead key types nothing.
//
// The page takes the keys it hands to the PC from the browser (F1, F10, Tab,
// Alt+letter, ...) and leaves the browser its own: reload (F5, Ctrl+R), full
// screen (F11), the developer tools (F12, Ctrl+Shift+I) and anything with the
// system key.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "pc/host.h"

namespace frakt {

// The modifier keys held, as the page last saw them.
struct WebKeys {
    bool shift_left = false, shift_right = false;
    bool ctrl_left = false, ctrl_right = false;
    bool alt_left = false;
    uint8_t locks = 0;  // PC_SHIFT_NUM | PC_SHIFT_CAPS | PC_SHIFT_SCROLL
    uint8_t shift = 0;  // the shift flags last handed to the PC
};

// One keydown or keyup as the browser reports it.
struct WebKeyEvent {
    bool down = true;
    std::string_view code;  // KeyboardEvent.code: "KeyA", "AltLeft", "F10", ...
    std::string_view key;   // KeyboardEvent.key: "a", "ä", "Dead", "Enter", ...
    bool altgr = false;     // getModifierState("AltGraph")
    bool meta = false;      // the system key is held
    uint8_t locks = 0;      // from getModifierState: NumLock, CapsLock, ScrollLock
};

// Appends the PC input of the event to out. Returns whether the page keeps
// the event from the browser (preventDefault).
bool web_keys_event(WebKeys& keys, const WebKeyEvent& event, std::vector<HostInput>& out);

// The page lost the keyboard (focus gone, tab hidden): the keys held are no
// longer known to be held, so the PC sees them released.
void web_keys_release_all(WebKeys& keys, std::vector<HostInput>& out);

// Text that a phone's own keyboard typed, read from a text field's input
// events rather than as keys (its keydown says only "Unidentified"): each
// character as the key that types it on a PC, the German letters (code page
// 437) included, a line break as Enter and a tab as Tab. A character the PC
// cannot show types nothing, as a control character does.
void web_keys_text(std::string_view utf8, std::vector<HostInput>& out);

// The PC scan code of the key at this position, 0 for none.
uint8_t web_keys_scan(std::string_view code);

}  // namespace frakt
