// SDL keyboard events to PC keystrokes and shift flags; see sdl_keys.h.
#include "frontend/window/sdl_keys.h"

#include <string>

#include "pc/keynames.h"
#include "pc/keys.h"
#include "base/cp437.h"

namespace {

// The scan codes of a PC keyboard by key position.
struct ScanPair {
    SDL_Scancode sdl;
    uint8_t pc;
};

constexpr ScanPair SCANS[] = {
    {SDL_SCANCODE_ESCAPE, 0x01},
    {SDL_SCANCODE_1, 0x02}, {SDL_SCANCODE_2, 0x03}, {SDL_SCANCODE_3, 0x04}, {SDL_SCANCODE_4, 0x05},
    {SDL_SCANCODE_5, 0x06}, {SDL_SCANCODE_6, 0x07}, {SDL_SCANCODE_7, 0x08}, {SDL_SCANCODE_8, 0x09},
    {SDL_SCANCODE_9, 0x0A}, {SDL_SCANCODE_0, 0x0B}, {SDL_SCANCODE_MINUS, 0x0C}, {SDL_SCANCODE_EQUALS, 0x0D},
    {SDL_SCANCODE_BACKSPACE, 0x0E}, {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10}, {SDL_SCANCODE_W, 0x11}, {SDL_SCANCODE_E, 0x12}, {SDL_SCANCODE_R, 0x13},
    {SDL_SCANCODE_T, 0x14}, {SDL_SCANCODE_Y, 0x15}, {SDL_SCANCODE_U, 0x16}, {SDL_SCANCODE_I, 0x17},
    {SDL_SCANCODE_O, 0x18}, {SDL_SCANCODE_P, 0x19}, {SDL_SCANCODE_LEFTBRACKET, 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B}, {SDL_SCANCODE_RETURN, 0x1C}, {SDL_SCANCODE_LCTRL, 0x1D},
    {SDL_SCANCODE_A, 0x1E}, {SDL_SCANCODE_S, 0x1F}, {SDL_SCANCODE_D, 0x20}, {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22}, {SDL_SCANCODE_H, 0x23}, {SDL_SCANCODE_J, 0x24}, {SDL_SCANCODE_K, 0x25},
    {SDL_SCANCODE_L, 0x26}, {SDL_SCANCODE_SEMICOLON, 0x27}, {SDL_SCANCODE_APOSTROPHE, 0x28},
    {SDL_SCANCODE_GRAVE, 0x29}, {SDL_SCANCODE_LSHIFT, 0x2A}, {SDL_SCANCODE_BACKSLASH, 0x2B},
    {SDL_SCANCODE_NONUSHASH, 0x2B},
    {SDL_SCANCODE_Z, 0x2C}, {SDL_SCANCODE_X, 0x2D}, {SDL_SCANCODE_C, 0x2E}, {SDL_SCANCODE_V, 0x2F},
    {SDL_SCANCODE_B, 0x30}, {SDL_SCANCODE_N, 0x31}, {SDL_SCANCODE_M, 0x32}, {SDL_SCANCODE_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, 0x34}, {SDL_SCANCODE_SLASH, 0x35}, {SDL_SCANCODE_RSHIFT, 0x36},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37}, {SDL_SCANCODE_LALT, 0x38}, {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_CAPSLOCK, 0x3A},
    {SDL_SCANCODE_F1, 0x3B}, {SDL_SCANCODE_F2, 0x3C}, {SDL_SCANCODE_F3, 0x3D}, {SDL_SCANCODE_F4, 0x3E},
    {SDL_SCANCODE_F5, 0x3F}, {SDL_SCANCODE_F6, 0x40}, {SDL_SCANCODE_F7, 0x41}, {SDL_SCANCODE_F8, 0x42},
    {SDL_SCANCODE_F9, 0x43}, {SDL_SCANCODE_F10, 0x44}, {SDL_SCANCODE_NUMLOCKCLEAR, 0x45},
    {SDL_SCANCODE_SCROLLLOCK, 0x46},
    {SDL_SCANCODE_KP_7, 0x47}, {SDL_SCANCODE_KP_8, 0x48}, {SDL_SCANCODE_KP_9, 0x49},
    {SDL_SCANCODE_KP_MINUS, 0x4A}, {SDL_SCANCODE_KP_4, 0x4B}, {SDL_SCANCODE_KP_5, 0x4C},
    {SDL_SCANCODE_KP_6, 0x4D}, {SDL_SCANCODE_KP_PLUS, 0x4E}, {SDL_SCANCODE_KP_1, 0x4F},
    {SDL_SCANCODE_KP_2, 0x50}, {SDL_SCANCODE_KP_3, 0x51}, {SDL_SCANCODE_KP_0, 0x52},
    {SDL_SCANCODE_KP_PERIOD, 0x53}, {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
    {SDL_SCANCODE_F11, 0x57}, {SDL_SCANCODE_F12, 0x58},
    // The keys an enhanced keyboard added share the scan codes of their
    // keypad twins (their E0h prefix does not reach the BIOS's buffer).
    {SDL_SCANCODE_KP_ENTER, 0x1C}, {SDL_SCANCODE_RCTRL, 0x1D}, {SDL_SCANCODE_KP_DIVIDE, 0x35},
    {SDL_SCANCODE_RALT, 0x38},
    {SDL_SCANCODE_HOME, 0x47}, {SDL_SCANCODE_UP, 0x48}, {SDL_SCANCODE_PAGEUP, 0x49},
    {SDL_SCANCODE_LEFT, 0x4B}, {SDL_SCANCODE_RIGHT, 0x4D}, {SDL_SCANCODE_END, 0x4F},
    {SDL_SCANCODE_DOWN, 0x50}, {SDL_SCANCODE_PAGEDOWN, 0x51}, {SDL_SCANCODE_INSERT, 0x52},
    {SDL_SCANCODE_DELETE, 0x53},
};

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

uint8_t sdl_keys_scan(SDL_Scancode code) {
    for (const ScanPair& p : SCANS)
        if (p.sdl == code) return p.pc;
    return 0;
}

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
