// SDL keyboard events to PC keystrokes and shift flags; see sdl_keys.h.
#include "frontend/window/sdl_keys.h"

#include <string>

#include "frontend/key_positions.h"
#include "pc/bios/keynames.h"
#include "pc/bios/keys.h"
#include "frakt/base/cp437.h"

namespace frakt {

namespace {

bool is_modifier(SDL_Scancode c) {
    switch (c) {
    case SDL_SCANCODE_LSHIFT: case SDL_SCANCODE_RSHIFT: case SDL_SCANCODE_LCTRL: case SDL_SCANCODE_RCTRL:
    case SDL_SCANCODE_LALT: case SDL_SCANCODE_RALT: case SDL_SCANCODE_LGUI: case SDL_SCANCODE_RGUI:
    case SDL_SCANCODE_MODE: case SDL_SCANCODE_CAPSLOCK: case SDL_SCANCODE_NUMLOCKCLEAR:
    case SDL_SCANCODE_SCROLLLOCK:
        return true;
    default:
        return false;
    }
}

// The keypad's digit and point keys: numbers with Num Lock (or Shift), the
// cursor keys of the same scan codes without.
bool is_keypad_number(SDL_Scancode c) { return c >= SDL_SCANCODE_KP_1 && c <= SDL_SCANCODE_KP_PERIOD; }

// Keys whose character comes from the text they type.
bool is_text_key(SDL_Scancode c, uint8_t scan) {
    switch (c) {
    case SDL_SCANCODE_KP_DIVIDE: case SDL_SCANCODE_KP_MULTIPLY: case SDL_SCANCODE_KP_MINUS:
    case SDL_SCANCODE_KP_PLUS: case SDL_SCANCODE_NONUSBACKSLASH:
        return true;
    default:
        break;
    }
    if (c >= SDL_SCANCODE_KP_DIVIDE && c <= SDL_SCANCODE_KP_PERIOD) return false;
    const PcKey* key = pc_key_by_scan(scan);
    if (!key) return false;
    const uint8_t ch = uint8_t(key->plain & 0xFF);
    return ch >= 0x20 && ch < 0x7F;
}

void push_key(std::vector<HostInput>& out, uint16_t word) {
    if (word != 0) out.push_back(pc_input_key(word));
}

void sync_shift(SdlKeys& k, uint16_t mod, std::vector<HostInput>& out) {
    const uint8_t flags = sdl_keys_shift_flags(mod);
    if (flags == k.shift) return;
    k.shift = flags;
    out.push_back(pc_input_shift(flags));
}

void key_down(SdlKeys& k, const SDL_KeyboardEvent& e, std::vector<HostInput>& out) {
    const SDL_Scancode code = e.keysym.scancode;
    // A key that waited for text and got none was a dead key.
    k.text_pending = false;
    k.drop_text = false;
    const uint8_t scan = sdl_keys_scan(code);
    if (scan == 0) return;
    const bool alt = k.shift & PC_SHIFT_ALT;
    const bool ctrl = k.shift & PC_SHIFT_CTRL;
    const bool shifted = k.shift & (PC_SHIFT_LEFT | PC_SHIFT_RIGHT);
    // Whatever SDL types for a key handed over here is not typed again.
    k.drop_text = true;

    if (is_keypad_number(code)) {
        const bool numbers = ((k.shift & PC_SHIFT_NUM) != 0) != shifted;
        if (numbers && !alt && !ctrl) {
            k.drop_text = false;
            k.text_pending = true;
            k.pending_scan = scan;
            return;
        }
        if (numbers) return;  // Alt or Ctrl with a keypad number: no key
        const PcKey* nav = pc_key_by_scan(scan);
        if (!nav) return;  // the keypad's 5 moves nothing
        push_key(out, alt ? nav->alt : ctrl ? nav->ctrl : nav->plain);
        return;
    }
    if (code == SDL_SCANCODE_KP_ENTER) {
        const PcKey* enter = pc_key_by_scan(PC_SCAN_ENTER);
        push_key(out, alt ? enter->alt : ctrl ? enter->ctrl : enter->plain);
        return;
    }

    const PcKey* key = pc_key_by_scan(scan);
    const bool keypad = code >= SDL_SCANCODE_KP_DIVIDE && code <= SDL_SCANCODE_KP_PERIOD;
    if (alt) {
        // Alt with a key gives its scan code and no character, whatever the
        // layout prints on the key.
        if (key && !keypad) push_key(out, key->alt);
        return;
    }
    if (ctrl) {
        // Ctrl with a letter is the control character of the letter the
        // layout puts on that key.
        const SDL_Keycode sym = e.keysym.sym;
        if (sym >= 'a' && sym <= 'z')
            push_key(out, uint16_t((scan << 8) | (sym - 'a' + 1)));
        else if (key && !keypad)
            push_key(out, key->ctrl);
        return;
    }
    if (is_text_key(code, scan)) {
        k.drop_text = false;
        k.text_pending = true;
        k.pending_scan = scan;
        return;
    }
    if (key) push_key(out, shifted ? key->shift : key->plain);
}

void text_input(SdlKeys& k, const char* utf8, std::vector<HostInput>& out) {
    if (k.drop_text) {
        k.drop_text = false;
        return;
    }
    const std::string text = utf8_to_cp437(utf8);
    if (text.empty()) {
        k.text_pending = false;  // a character the PC cannot show: nothing typed
        return;
    }
    std::size_t from = 0;
    if (k.text_pending) {
        k.text_pending = false;
        out.push_back(pc_input_key(uint16_t((k.pending_scan << 8) | uint8_t(text[0]))));
        from = 1;
    }
    // Text without a key of its own (an input method, a dead key's second
    // character) arrives as typed on the key that carries it.
    if (from < text.size()) pc_text_input(std::string_view(text).substr(from), out);
}

}  // namespace

// SDL's scan codes are the keys' USB HID usages.
uint8_t sdl_keys_scan(SDL_Scancode code) { return key_position_scan_by_usage(unsigned(code)); }

uint8_t sdl_keys_shift_flags(uint16_t mod) {
    uint8_t f = 0;
    if (mod & KMOD_RSHIFT) f |= PC_SHIFT_RIGHT;
    if (mod & KMOD_LSHIFT) f |= PC_SHIFT_LEFT;
    if (mod & KMOD_CTRL) f |= PC_SHIFT_CTRL;
    if (mod & KMOD_LALT) f |= PC_SHIFT_ALT;
    if (mod & KMOD_SCROLL) f |= PC_SHIFT_SCROLL;
    if (mod & KMOD_NUM) f |= PC_SHIFT_NUM;
    if (mod & KMOD_CAPS) f |= PC_SHIFT_CAPS;
    return f;
}

SdlHostKey sdl_keys_event(SdlKeys& k, const SDL_Event& e, std::vector<HostInput>& out) {
    switch (e.type) {
    case SDL_KEYDOWN:
        sync_shift(k, e.key.keysym.mod, out);
        if (e.key.keysym.scancode == SDL_SCANCODE_F11) {
            k.text_pending = false;
            k.drop_text = true;
            return e.key.repeat ? SdlHostKey::None : SdlHostKey::Fullscreen;
        }
        if (is_modifier(e.key.keysym.scancode)) return SdlHostKey::None;
        key_down(k, e.key, out);
        return SdlHostKey::None;
    case SDL_KEYUP:
        sync_shift(k, e.key.keysym.mod, out);
        return SdlHostKey::None;
    case SDL_TEXTINPUT:
        text_input(k, e.text.text, out);
        return SdlHostKey::None;
    default:
        return SdlHostKey::None;
    }
}

void sdl_keys_end_batch(SdlKeys& k) { k.drop_text = false; }

}  // namespace frakt
