// Browser keyboard events to PC keystrokes and shift flags; see web_keys.h.
#include "frontend/web/web_keys.h"

#include <string>

#include "frakt/base/cp437.h"
#include "frontend/key_positions.h"
#include "pc/bios/keynames.h"
#include "pc/bios/keys.h"

namespace frakt {

namespace {

bool is_modifier(std::string_view code) {
    for (std::string_view m : {"ShiftLeft", "ShiftRight", "ControlLeft", "ControlRight", "AltLeft", "AltRight",
                               "MetaLeft", "MetaRight", "OSLeft", "OSRight", "CapsLock", "NumLock", "ScrollLock",
                               "ContextMenu"})
        if (code == m) return true;
    return false;
}

// The keypad's keys but its Enter, which is Enter with Alt and Ctrl too.
bool is_keypad(std::string_view code) { return code.substr(0, 6) == "Numpad" && code != "NumpadEnter"; }

// Keys the browser keeps: reload, full screen, developer tools.
bool browser_key(std::string_view code, bool ctrl, bool shift) {
    if (code == "F5" || code == "F11" || code == "F12") return true;
    if (ctrl && code == "KeyR") return true;
    if (ctrl && shift && (code == "KeyI" || code == "KeyJ" || code == "KeyC")) return true;
    return false;
}

uint8_t flags_of(const WebKeys& k) {
    uint8_t f = k.locks;
    if (k.shift_right) f |= PC_SHIFT_RIGHT;
    if (k.shift_left) f |= PC_SHIFT_LEFT;
    if (k.ctrl_left || k.ctrl_right) f |= PC_SHIFT_CTRL;
    if (k.alt_left) f |= PC_SHIFT_ALT;
    return f;
}

void sync_shift(WebKeys& k, std::vector<HostInput>& out) {
    const uint8_t f = flags_of(k);
    if (f == k.shift) return;
    k.shift = f;
    out.push_back(pc_input_shift(f));
}

void push_key(std::vector<HostInput>& out, uint16_t word) {
    if (word != 0) out.push_back(pc_input_key(word));
}

// Whether the key value is one character (what the layout types) rather
// than a name ("Enter", "ArrowUp", "Dead").
bool is_character(std::string_view key) {
    std::size_t points = 0;
    for (unsigned char c : key)
        if ((c & 0xC0) != 0x80) ++points;
    return points == 1;
}

// The code-page-437 character a key types, or -1 (a named key, a control
// character, a character the PC cannot show).
int char_of(std::string_view key) {
    if (!is_character(key)) return -1;
    const std::string text = utf8_to_cp437(key);
    if (text.size() != 1) return -1;
    const uint8_t c = uint8_t(text[0]);
    return c >= 0x20 && c != 0x7F ? c : -1;
}

void key_down(WebKeys& k, const WebKeyEvent& e, std::vector<HostInput>& out) {
    const uint8_t scan = web_keys_scan(e.code);
    const bool alt = k.alt_left && !e.altgr;
    // AltGr is Ctrl + Alt on some systems: the Ctrl then belongs to it.
    const bool ctrl = (k.ctrl_left || k.ctrl_right) && !e.altgr;
    const bool shifted = k.shift_left || k.shift_right;
    const PcKey* key = scan ? pc_key_by_scan(scan) : nullptr;
    const int ch = char_of(e.key);
    const bool keypad = is_keypad(e.code);

    if (keypad && ch >= '0' && ch <= '9' && (alt || ctrl)) return;  // no key
    if (alt) {
        // Alt with a key gives its scan code and no character, whatever the
        // layout prints on the key.
        if (key && !keypad) push_key(out, key->alt);
        return;
    }
    if (ctrl) {
        // Ctrl with a letter is the control character of the letter the
        // layout puts on that key.
        if (ch >= 'a' && ch <= 'z') push_key(out, uint16_t((scan << 8) | (ch - 'a' + 1)));
        else if (ch >= 'A' && ch <= 'Z') push_key(out, uint16_t((scan << 8) | (ch - 'A' + 1)));
        else if (key && !keypad) push_key(out, key->ctrl);
        return;
    }
    if (ch >= 0) {
        // What the layout types, on the key's own position; a character
        // without a PC key of its own arrives as typed on the keypad.
        if (scan) push_key(out, uint16_t((scan << 8) | uint8_t(ch)));
        else pc_text_input(std::string(1, char(ch)), out);
        return;
    }
    // A character the PC cannot show types nothing, like a dead key.
    if (e.key == "Dead" || is_character(e.key)) return;
    if (key) push_key(out, shifted ? key->shift : key->plain);
}

}  // namespace

uint8_t web_keys_scan(std::string_view code) { return key_position_scan_by_code(code); }

bool web_keys_event(WebKeys& k, const WebKeyEvent& e, std::vector<HostInput>& out) {
    k.locks = e.locks & (PC_SHIFT_NUM | PC_SHIFT_CAPS | PC_SHIFT_SCROLL);
    const std::string_view c = e.code;
    if (c == "ShiftLeft") k.shift_left = e.down;
    else if (c == "ShiftRight") k.shift_right = e.down;
    else if (c == "ControlLeft") k.ctrl_left = e.down;
    else if (c == "ControlRight") k.ctrl_right = e.down;
    else if (c == "AltLeft") k.alt_left = e.down;
    sync_shift(k, out);
    if (e.meta) return false;
    if (browser_key(c, k.ctrl_left || k.ctrl_right, k.shift_left || k.shift_right)) return false;
    // Alt alone would open the browser's menu; the program has its own.
    if (is_modifier(c)) return c == "AltLeft" || c == "AltRight";
    if (e.down) key_down(k, e, out);
    return true;
}

void web_keys_text(std::string_view utf8, std::vector<HostInput>& out) {
    std::size_t i = 0;
    while (i < utf8.size()) {
        std::size_t n = 1;
        while (i + n < utf8.size() && (uint8_t(utf8[i + n]) & 0xC0) == 0x80) ++n;
        const std::string_view one = utf8.substr(i, n);
        i += n;
        if (one == "\n" || one == "\r") push_key(out, pc_key_by_name("Enter")->plain);
        else if (one == "\t") push_key(out, pc_key_by_name("Tab")->plain);
        else if (const int ch = char_of(one); ch >= 0) pc_text_input(std::string(1, char(ch)), out);
    }
}

void web_keys_release_all(WebKeys& k, std::vector<HostInput>& out) {
    k.shift_left = k.shift_right = k.ctrl_left = k.ctrl_right = k.alt_left = false;
    sync_shift(k, out);
}

}  // namespace frakt
