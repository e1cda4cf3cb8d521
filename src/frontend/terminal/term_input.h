// The terminal's input decoder: turns the bytes a terminal sends (keys in the
// xterm, VT, rxvt and Linux console encodings and the kitty keyboard protocol,
// UTF-8 text, SGR and X10 mouse reports) into the PC's host input, and sets
// apart the terminal's answers to queries (device attributes, mode reports,
// OSC and DCS strings, ...), so that an answer arriving late is never taken
// for keys.
//
// The decoder is a pure state machine: it never reads a clock. The caller
// passes the time with every call; a sequence left incomplete (Esc alone, a
// sequence cut off) is resolved once its deadline has passed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/host.h"

namespace frakt {

// One answer of the terminal to a query.
struct TermReply {
    enum Kind : uint8_t {
        Da1,         // ESC [ ? ... c           body: the parameters after '?'
        Da2,         // ESC [ > ... c           body: the parameters after '>'
        ModeReport,  // ESC [ ? mode ; value $ y   body: "mode;value"
        KittyFlags,  // ESC [ ? flags u         body: the flags
        Cursor,      // ESC [ row ; col R (or with '?')
        Window,      // ESC [ 4|6|8 ; height ; width t   body: the parameters
        Osc,         // ESC ] ... BEL/ST        body: the string
        Dcs,         // ESC P ... ST            body: the string
        Apc,         // ESC _ ... ST            body: the string
        Other,       // any other report (window size, status, focus, ...)
    };
    Kind kind = Other;
    std::string body;
};

// What one call of the decoder produced.
struct TermInputOut {
    std::vector<HostInput> inputs;
    std::vector<TermReply> replies;
    void clear() {
        inputs.clear();
        replies.clear();
    }
};

// How long an incomplete sequence may wait for the rest of its bytes. An Esc
// alone (or ESC with one more byte) is a key after the short time; a longer
// sequence cut off is dropped after the long one.
constexpr uint64_t TERM_ESC_TIMEOUT_MS = 40;
constexpr uint64_t TERM_SEQ_TIMEOUT_MS = 500;

struct TermDecoder {
    enum class State : uint8_t { Ground, Esc, Csi, Ss3, Str, StrEsc, X10, LinuxFn, Utf8 };
    State state = State::Ground;
    std::string seq;          // bytes of the sequence after its introducer
    bool seq_overflow = false;
    char str_kind = 0;        // ']' OSC, 'P' DCS, '_' APC, '^' PM, 'X' SOS
    bool utf8_alt = false;    // the character followed an ESC
    uint32_t utf8_cp = 0;
    int utf8_need = 0;
    uint64_t last_ms = 0;     // when the pending sequence got its last byte
    // Answers still due: each batch of queries ends with a device-attributes
    // request, which terminals answer in order, so the batch is answered when
    // that answer (ESC [ ? ... c) has come; each one counts answers_due down.
    // While some are due and answers_until has not passed, a pending sequence
    // that can be the start of an answer (ESC, ESC [, ESC [ ?..., a string)
    // is held back until more bytes decide it or answers_until passes, so
    // that an answer split anywhere is never taken for keys. An ESC held back
    // longer than an Esc alone waits is still the Esc key when the next byte
    // cannot continue an answer.
    int answers_due = 0;
    uint64_t answers_until = 0;

    // The key state as last posted to the PC.
    uint8_t shift = 0;        // shift-flag byte (bits 0-3)
    bool key_events = false;  // the terminal reports presses and releases (kitty keyboard)
    bool mouse = true;        // post mouse reports
    uint8_t buttons = 0;
    int16_t mouse_x = -1, mouse_y = -1;
};

// Feeds n bytes that arrived at now_ms. A pending sequence whose deadline has
// passed is resolved first.
void term_input_feed(TermDecoder& d, const uint8_t* data, std::size_t n, uint64_t now_ms, TermInputOut& out);

// The time at which the pending sequence is resolved; 0 when nothing pends.
uint64_t term_input_deadline(const TermDecoder& d);

// Resolves the pending sequence if its deadline has passed at now_ms.
void term_input_expire(TermDecoder& d, uint64_t now_ms, TermInputOut& out);

// Resolves the pending sequence now, as if its deadline had passed.
void term_input_flush(TermDecoder& d, TermInputOut& out);

// Whether answers are still due at now_ms (see answers_due).
bool term_input_awaiting(const TermDecoder& d, uint64_t now_ms);

// ------------------------------------------------------------ key mapping
// (term_keymap.cpp) The PC keystrokes for what the terminal reported.

// Terminal modifier bits (xterm's "1 + bits" parameter minus one; kitty adds
// super 8, hyper 16, meta 32, caps lock 64, num lock 128).
enum : uint8_t { TERM_MOD_SHIFT = 1, TERM_MOD_ALT = 2, TERM_MOD_CTRL = 4 };

// Posts a named PC key ("F1", "Up", "Enter", ...) pressed with the terminal
// modifiers `mods`. Where the terminal does not report modifier keys, the
// shift flags are set around the key and given back after it.
void term_key_named(TermDecoder& d, const char* name, unsigned mods, TermInputOut& out);

// Posts a character typed with the terminal modifiers: a code-page-437 byte
// (already converted), with Alt as the key's Alt code and with Ctrl as its
// control code. Characters without a PC key are dropped with Ctrl and typed
// without Alt.
void term_key_char(TermDecoder& d, uint8_t cp437, unsigned mods, TermInputOut& out);

// Posts a control byte of the legacy encoding (00h-1Fh, 7Fh) with modifiers
// (Alt when it followed an ESC).
void term_key_control(TermDecoder& d, uint8_t byte, unsigned mods, TermInputOut& out);

// Posts a Unicode character typed with modifiers (converted to code page 437,
// dropped when it has no such character).
void term_key_unicode(TermDecoder& d, uint32_t cp, unsigned mods, TermInputOut& out);

// A key of the kitty keyboard protocol: code (its Unicode value or the
// protocol's private-use number), the shifted key (0 if unknown), modifiers,
// event (1 press, 2 repeat, 3 release) and the text it produces (0 if none).
void term_key_kitty(TermDecoder& d, uint32_t code, uint32_t shifted, unsigned mods, int event, uint32_t text,
                    TermInputOut& out);

// Posts the shift flags when they differ from those last posted.
void term_post_shift(TermDecoder& d, uint8_t flags, TermInputOut& out);

// A mouse report: 1-based cell, the buttons held (PC bits: left 1, right 2,
// middle 4). Posted when position or buttons changed.
void term_post_mouse(TermDecoder& d, int col, int row, uint8_t buttons, TermInputOut& out);

// ------------------------------------------------------------ the gate
// (term_keymap.cpp) What reaches the PC while its screen cannot be shown
// (the terminal is too small for it): nothing that acts on it. Keys and
// presses are dropped; releases of modifiers and buttons still go (a
// button's at the place the PC last saw the mouse), so that nothing stays
// held when the screen returns. Quit requests are not input and always go.
struct TermGate {
    // What the PC was given last.
    uint8_t shift = 0, buttons = 0;
    int16_t x = 0, y = 0;
};

// The input to hand to the PC for `in` (false: none), noting what it gives.
bool term_gate_pass(TermGate& g, const HostInput& in, bool hidden, HostInput& pass);

}  // namespace frakt
