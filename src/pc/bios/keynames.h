// Key names as people write them ("Alt+D", "F10", "Ctrl+Left", "Shift+Tab",
// "a", "Enter") turned into host input: the shift-flag changes and keystrokes
// a PC keyboard produces for them. Used by the headless front end's script and
// the test harness.
//
// A name is a key of the PC key table (keys.h; case does not matter, aliases
// "Escape", "Return", "PageUp", "PageDown", "Insert", "Delete" are accepted) or
// a single printable character, optionally with modifiers joined by '+':
// "Shift+", "Ctrl+", "Alt+" (any order, e.g. "Ctrl+Shift+Tab"). A modifier is
// pressed before the key and released after it, unless it was already held.
// Special names: "Alt" (Alt pressed and released alone), "AltDown", "AltUp",
// and likewise "ShiftDown", "ShiftUp", "CtrlDown", "CtrlUp".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/host.h"

namespace frakt {

// Appends the input of one key name. `shift` is the shift-flags byte before
// the key (modifiers held) and is updated. False with a message for an
// unknown name; nothing is appended then.
bool pc_key_name_input(std::string_view name, uint8_t& shift, std::vector<HostInput>& out, std::string& error);

// The same for names separated by white space.
bool pc_key_names_input(std::string_view names, uint8_t& shift, std::vector<HostInput>& out, std::string& error);

// Keystrokes for typed code-page-437 text: each character as the key that
// gives it (no shift changes, as a terminal delivers text); characters without
// a key of their own arrive with scan code 0, as typed on the numeric keypad.
void pc_text_input(std::string_view cp437, std::vector<HostInput>& out);

// Builders for single changes.
HostInput pc_input_key(uint16_t word);  // (scan << 8) | character
HostInput pc_input_shift(uint8_t flags);
HostInput pc_input_mouse(int16_t x, int16_t y, uint8_t buttons);
HostInput pc_input_quit();

}  // namespace frakt
