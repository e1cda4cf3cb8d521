// The terminal's input decoder: the escape-sequence state machine. Keys go to
// term_keymap.cpp; answers to queries are set apart as replies.
#include "frontend/terminal/term_input.h"

#include <cstdlib>

namespace frakt {

namespace {

// Longest control sequence or string kept; longer ones are consumed and dropped.
constexpr std::size_t MAX_SEQ = 64;
constexpr std::size_t MAX_STR = 4096;

using State = TermDecoder::State;

// The numeric parameters of a control sequence: ';' separates parameters,
// ':' sub-parameters.
struct Params {
    static constexpr int N = 8, SUB = 4;
    unsigned v[N][SUB] = {};
    bool has[N][SUB] = {};
    int subs[N] = {};
    int count = 0;
    bool bad = false;
    // The value, or def when it is absent or empty.
    unsigned get(int i, int sub = 0, unsigned def = 0) const {
        if (i >= count || sub >= subs[i] || !has[i][sub]) return def;
        return v[i][sub];
    }
};

Params parse_params(const std::string& s, std::size_t from) {
    Params p;
    if (from >= s.size()) return p;
    p.count = 1;
    p.subs[0] = 1;
    for (std::size_t i = from; i < s.size(); ++i) {
        const char c = s[i];
        const int k = p.count - 1, j = p.subs[k] - 1;
        if (c >= '0' && c <= '9') {
            unsigned& x = p.v[k][j];
            if (x > 100000000u) p.bad = true;
            else x = x * 10 + static_cast<unsigned>(c - '0');
            p.has[k][j] = true;
        } else if (c == ';') {
            if (p.count == Params::N) { p.bad = true; return p; }
            p.subs[p.count++] = 1;
        } else if (c == ':') {
            if (p.subs[k] == Params::SUB) { p.bad = true; return p; }
            ++p.subs[k];
        } else {
            p.bad = true;  // a marker or intermediate in the wrong place
            return p;
        }
    }
    return p;
}

// The modifiers of a key sequence's parameter ("1 + bits"), 0 when absent.
unsigned mods_of(unsigned param) { return param > 1 ? param - 1 : 0; }

void reply(TermInputOut& out, TermReply::Kind kind, std::string body) {
    TermReply r;
    r.kind = kind;
    r.body = std::move(body);
    out.replies.push_back(std::move(r));
}

// Keys of the "CSI number ~" family (xterm, VT220, rxvt, Linux console).
const char* tilde_key(unsigned n) {
    switch (n) {
    case 1: case 7: return "Home";
    case 2: return "Ins";
    case 3: return "Del";
    case 4: case 8: return "End";
    case 5: return "PgUp";
    case 6: return "PgDn";
    case 11: return "F1";
    case 12: return "F2";
    case 13: return "F3";
    case 14: return "F4";
    case 15: return "F5";
    case 17: return "F6";
    case 18: return "F7";
    case 19: return "F8";
    case 20: return "F9";
    case 21: return "F10";
    case 23: return "F11";
    case 24: return "F12";
    default: return nullptr;
    }
}

// Keys named by the final byte of CSI 1;mods X and SS3 X.
const char* letter_key(char f, bool ss3) {
    switch (f) {
    case 'A': return "Up";
    case 'B': return "Down";
    case 'C': return "Right";
    case 'D': return "Left";
    case 'H': return "Home";
    case 'F': return "End";
    case 'P': return "F1";
    case 'Q': return "F2";
    case 'R': return ss3 ? "F3" : nullptr;  // CSI R is a cursor report
    case 'S': return "F4";
    default: return nullptr;
    }
}

// The PC button bits of a mouse report's buttons 0, 1, 2 (left, middle, right).
constexpr uint8_t BUTTON_BIT[3] = {1, 4, 2};

// The cursor keys in the order of rxvt's finals a, b, c, d.
const char* const RXVT_ARROWS[4] = {"Up", "Down", "Right", "Left"};

void sgr_mouse(TermDecoder& d, const Params& p, bool release, TermInputOut& out) {
    const unsigned b = p.get(0), col = p.get(1), row = p.get(2);
    if (b & (64 | 128)) return;  // wheel and extra buttons
    uint8_t buttons = d.buttons;
    const unsigned which = b & 3;
    if (b & 32) {  // motion: the button held, or none
        if (which == 3) buttons = 0;
        else buttons |= BUTTON_BIT[which];
    } else if (which != 3) {
        if (release) buttons = static_cast<uint8_t>(buttons & ~BUTTON_BIT[which]);
        else buttons |= BUTTON_BIT[which];
    } else {
        buttons = 0;
    }
    term_post_mouse(d, static_cast<int>(col), static_cast<int>(row), buttons, out);
}

void x10_mouse(TermDecoder& d, const std::string& s, TermInputOut& out) {
    const unsigned b = static_cast<uint8_t>(s[0]) - 32u;
    const int col = static_cast<uint8_t>(s[1]) - 32, row = static_cast<uint8_t>(s[2]) - 32;
    if (b & (64 | 128)) return;
    uint8_t buttons = d.buttons;
    const unsigned which = b & 3;
    if (which == 3) buttons = 0;  // a release does not say which button
    else buttons |= BUTTON_BIT[which];
    term_post_mouse(d, col, row, buttons, out);
}

void dispatch_csi(TermDecoder& d, TermInputOut& out) {
    const std::string& s = d.seq;
    if (d.seq_overflow || s.empty()) return;
    const char f = s.back();
    const std::string body = s.substr(0, s.size() - 1);
    const char marker = body.empty() ? 0 : body[0];
    const bool has_marker = marker == '?' || marker == '>' || marker == '<' || marker == '=';
    // Intermediate bytes (0x20-0x2F) come between the parameters and the final.
    std::size_t pend = body.size();
    while (pend > 0 && body[pend - 1] >= 0x20 && body[pend - 1] <= 0x2F) --pend;
    const std::string inter = body.substr(pend);
    const std::string params = body.substr(0, pend);
    const Params p = parse_params(params, has_marker ? 1 : 0);

    if (marker == '?') {
        const std::string rest = params.substr(1);
        if (f == 'c' && inter.empty()) {
            reply(out, TermReply::Da1, rest);
            if (d.answers_due > 0) --d.answers_due;  // its batch is answered
        }
        else if (f == 'y' && inter == "$") reply(out, TermReply::ModeReport, rest);
        else if (f == 'u' && inter.empty()) reply(out, TermReply::KittyFlags, rest);
        else if (f == 'R') reply(out, TermReply::Cursor, rest);
        else reply(out, TermReply::Other, s);
        return;
    }
    if (marker == '>') {
        if (f == 'c' && inter.empty()) reply(out, TermReply::Da2, params.substr(1));
        else reply(out, TermReply::Other, s);
        return;
    }
    if (marker == '<') {
        if ((f == 'M' || f == 'm') && inter.empty() && !p.bad) sgr_mouse(d, p, f == 'm', out);
        return;
    }
    if (marker == '=' || p.bad) {
        reply(out, TermReply::Other, s);
        return;
    }
    if (f == '$') {
        // rxvt: CSI n $ is the Shift form of CSI n ~.
        if (const char* k = tilde_key(p.get(0))) term_key_named(d, k, TERM_MOD_SHIFT, out);
        return;
    }
    if (!inter.empty()) {  // no key has intermediates
        reply(out, TermReply::Other, s);
        return;
    }
    const unsigned mods = mods_of(p.get(1, 0, 1));
    const int event = static_cast<int>(p.get(1, 1, 1));
    switch (f) {
    case 'R':
        reply(out, TermReply::Cursor, params);
        return;
    case 't':
        if (p.count == 3 && (p.get(0) == 4 || p.get(0) == 6 || p.get(0) == 8)) reply(out, TermReply::Window, params);
        else reply(out, TermReply::Other, s);
        return;
    case 'n': case 'x':
        reply(out, TermReply::Other, s);
        return;
    case 'I': case 'O':  // focus in and out
        return;
    case 'Z':
        if (event != 3) term_key_named(d, "Tab", mods | TERM_MOD_SHIFT, out);
        return;
    case '~': {
        const unsigned n = p.get(0);
        if (n == 27 && p.count >= 3) {  // modifyOtherKeys: CSI 27 ; mods ; code ~
            term_key_unicode(d, p.get(2), mods, out);
            return;
        }
        if (event == 3) return;
        if (const char* k = tilde_key(n)) term_key_named(d, k, mods, out);
        return;
    }
    case '^': case '@':  // rxvt: Ctrl and Ctrl+Shift forms of CSI n ~
        if (const char* k = tilde_key(p.get(0)))
            term_key_named(d, k, f == '^' ? TERM_MOD_CTRL : TERM_MOD_CTRL | TERM_MOD_SHIFT, out);
        return;
    case 'a': case 'b': case 'c': case 'd':  // rxvt: Shift+cursor keys
        if (p.count == 0) term_key_named(d, RXVT_ARROWS[f - 'a'], TERM_MOD_SHIFT, out);
        else reply(out, TermReply::Other, s);
        return;
    case 'u': {
        if (p.count == 0) return;
        const uint32_t code = p.get(0), shifted = p.get(0, 1);
        const uint32_t text = p.get(2);
        term_key_kitty(d, code, shifted, mods, event, text, out);
        return;
    }
    case 'M':
        // urxvt's mouse report: CSI b ; x ; y M
        if (p.count == 3) {
            std::string raw = {static_cast<char>(p.get(0)), static_cast<char>(p.get(1) + 32),
                               static_cast<char>(p.get(2) + 32)};
            if (p.get(0) >= 32 && p.get(1) < 224 && p.get(2) < 224) x10_mouse(d, raw, out);
        }
        return;
    default:
        break;
    }
    if (const char* k = letter_key(f, false)) {
        if (event == 3) return;
        term_key_named(d, k, mods, out);
    }
}

void dispatch_ss3(TermDecoder& d, TermInputOut& out) {
    const std::string& s = d.seq;
    const char f = s.back();
    const unsigned mods = s.size() > 1 ? mods_of(static_cast<unsigned>(std::atoi(s.substr(0, s.size() - 1).c_str()))) : 0;
    if (const char* k = letter_key(f, true)) {
        term_key_named(d, k, mods, out);
        return;
    }
    if (f >= 'a' && f <= 'd') {  // rxvt: Ctrl+cursor keys
        term_key_named(d, RXVT_ARROWS[f - 'a'], TERM_MOD_CTRL, out);
        return;
    }
    if (f == 'M') {  // keypad Enter
        term_key_named(d, "Enter", mods, out);
        return;
    }
    // The application keypad: j..y are * + , - . / 0..9
    static const char keypad[] = "*+,-./0123456789";
    if (f >= 'j' && f <= 'y') term_key_char(d, static_cast<uint8_t>(keypad[f - 'j']), mods, out);
}

void dispatch_str(TermDecoder& d, TermInputOut& out) {
    if (d.str_kind == ']') reply(out, TermReply::Osc, d.seq);
    else if (d.str_kind == 'P') reply(out, TermReply::Dcs, d.seq);
    else if (d.str_kind == '_') reply(out, TermReply::Apc, d.seq);
    else reply(out, TermReply::Other, d.seq);
}

void start_seq(TermDecoder& d, State s) {
    d.state = s;
    d.seq.clear();
    d.seq_overflow = false;
}

void ground_byte(TermDecoder& d, uint8_t b, TermInputOut& out);

// A UTF-8 lead byte in the ground state (or after ESC).
void start_utf8(TermDecoder& d, uint8_t b, bool alt) {
    d.utf8_alt = alt;
    if ((b & 0xE0) == 0xC0 && b >= 0xC2) { d.utf8_cp = b & 0x1F; d.utf8_need = 1; }
    else if ((b & 0xF0) == 0xE0) { d.utf8_cp = b & 0x0F; d.utf8_need = 2; }
    else if ((b & 0xF8) == 0xF0 && b <= 0xF4) { d.utf8_cp = b & 0x07; d.utf8_need = 3; }
    else { d.state = State::Ground; return; }  // not a lead byte: dropped
    d.state = State::Utf8;
}

void esc_byte(TermDecoder& d, uint8_t b, TermInputOut& out) {
    switch (b) {
    case '[': start_seq(d, State::Csi); return;
    case 'O': start_seq(d, State::Ss3); return;
    case ']': case 'P': case '_': case '^': case 'X':
        start_seq(d, State::Str);
        d.str_kind = static_cast<char>(b);
        return;
    case 0x1B:  // Esc pressed twice: the first is a key of its own
        term_key_control(d, 0x1B, 0, out);
        start_seq(d, State::Esc);
        return;
    default:
        break;
    }
    d.state = State::Ground;
    if (b < 0x20 || b == 0x7F) term_key_control(d, b, TERM_MOD_ALT, out);
    else if (b < 0x80) term_key_char(d, b, TERM_MOD_ALT, out);
    else start_utf8(d, b, true);
}

void csi_byte(TermDecoder& d, uint8_t b, TermInputOut& out) {
    if (b == 0x1B) {  // a new sequence cancels this one
        start_seq(d, State::Esc);
        return;
    }
    if (b < 0x20 || b >= 0x7F) {  // not part of a sequence: cancel, then the byte itself
        d.state = State::Ground;
        ground_byte(d, b, out);
        return;
    }
    if (d.seq.empty() && b == '[') {  // Linux console: ESC [ [ A..E are F1..F5
        d.state = State::LinuxFn;
        return;
    }
    if (d.seq.empty() && b == 'M') {  // X10 mouse: three raw bytes follow
        start_seq(d, State::X10);
        return;
    }
    if (d.seq.size() < MAX_SEQ) d.seq += static_cast<char>(b);
    else d.seq_overflow = true;
    const bool final_byte = b >= 0x40 && b <= 0x7E;
    // rxvt ends its Shift forms with '$', which elsewhere is an intermediate;
    // no answer to our queries has '$' without a private marker.
    const bool rxvt_dollar = b == '$' && !d.seq.empty() && d.seq[0] >= '0' && d.seq[0] <= '9';
    if (final_byte || rxvt_dollar) {
        d.state = State::Ground;
        dispatch_csi(d, out);
    }
}

void ss3_byte(TermDecoder& d, uint8_t b, TermInputOut& out) {
    if (b >= '0' && b <= '9' && d.seq.size() < 2) {
        d.seq += static_cast<char>(b);
        return;
    }
    if (b >= 0x40 && b <= 0x7E) {
        d.seq += static_cast<char>(b);
        d.state = State::Ground;
        dispatch_ss3(d, out);
        return;
    }
    d.state = State::Ground;
    if (b == 0x1B) start_seq(d, State::Esc);
    else ground_byte(d, b, out);
}

void str_byte(TermDecoder& d, uint8_t b, TermInputOut& out) {
    if (b == 0x07) {
        d.state = State::Ground;
        dispatch_str(d, out);
        return;
    }
    if (b == 0x1B) {
        d.state = State::StrEsc;
        return;
    }
    if (b == 0x18 || b == 0x1A) {  // CAN, SUB: the string is abandoned
        d.state = State::Ground;
        return;
    }
    if (d.seq.size() < MAX_STR) d.seq += static_cast<char>(b);
    else d.seq_overflow = true;
}

void str_esc_byte(TermDecoder& d, uint8_t b, TermInputOut& out) {
    if (b == '\\') {
        d.state = State::Ground;
        dispatch_str(d, out);
        return;
    }
    // ESC followed by anything else ends the string unfinished and starts a
    // new sequence.
    d.state = State::Esc;
    esc_byte(d, b, out);
}

void utf8_byte(TermDecoder& d, uint8_t b, TermInputOut& out) {
    if ((b & 0xC0) != 0x80) {  // broken sequence: dropped, the byte starts anew
        d.state = State::Ground;
        ground_byte(d, b, out);
        return;
    }
    d.utf8_cp = (d.utf8_cp << 6) | (b & 0x3F);
    if (--d.utf8_need > 0) return;
    d.state = State::Ground;
    const uint32_t cp = d.utf8_cp;
    // Overlong forms and surrogates are not characters.
    if (cp < 0x80 || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return;
    if (cp < 0xA0) return;  // C1 controls
    term_key_unicode(d, cp, 0, out);
}

void ground_byte(TermDecoder& d, uint8_t b, TermInputOut& out) {
    if (b == 0x1B) {
        start_seq(d, State::Esc);
        return;
    }
    if (b < 0x20 || b == 0x7F) {
        term_key_control(d, b, 0, out);
        return;
    }
    if (b < 0x80) {
        term_key_char(d, b, 0, out);
        return;
    }
    start_utf8(d, b, false);
}

void byte(TermDecoder& d, uint8_t b, TermInputOut& out) {
    switch (d.state) {
    case State::Ground: ground_byte(d, b, out); break;
    case State::Esc: esc_byte(d, b, out); break;
    case State::Csi: csi_byte(d, b, out); break;
    case State::Ss3: ss3_byte(d, b, out); break;
    case State::Str: str_byte(d, b, out); break;
    case State::StrEsc: str_esc_byte(d, b, out); break;
    case State::X10:
        d.seq += static_cast<char>(b);
        if (d.seq.size() == 3) {
            d.state = State::Ground;
            x10_mouse(d, d.seq, out);
        }
        break;
    case State::LinuxFn:
        d.state = State::Ground;
        if (b >= 'A' && b <= 'E') {
            const char name[3] = {'F', static_cast<char>('1' + (b - 'A')), 0};
            term_key_named(d, name, 0, out);
        } else if (b == 0x1B) {
            start_seq(d, State::Esc);
        } else if (b < 0x20 || b >= 0x7F) {
            ground_byte(d, b, out);
        }
        break;
    case State::Utf8: utf8_byte(d, b, out); break;
    }
}

// Whether the pending sequence is one that a key alone could have begun
// (Esc, ESC and one more byte, part of a character): those resolve quickly.
bool short_pending(const TermDecoder& d) {
    switch (d.state) {
    case State::Esc: case State::Utf8: return true;
    case State::Csi: case State::Ss3: case State::Str: return d.seq.empty();
    default: return false;
    }
}

// Whether the pending sequence can still become an answer to a query: ESC
// alone, a control sequence of parameters so far (ESC [, ESC [ ? 6 2 ;, ...),
// or a string (OSC, DCS, APC, ...).
bool answer_prefix(const TermDecoder& d) {
    switch (d.state) {
    case State::Esc: case State::Str: case State::StrEsc: return true;
    case State::Csi:
        for (char c : d.seq)
            if (!((c >= '0' && c <= '9') || c == ';' || c == ':' || c == '?' || c == '$')) return false;
        return !d.seq_overflow;
    default: return false;
    }
}

// When the pending sequence is resolved if no answers were due.
uint64_t normal_deadline(const TermDecoder& d) {
    return d.last_ms + (short_pending(d) ? TERM_ESC_TIMEOUT_MS : TERM_SEQ_TIMEOUT_MS);
}

// Whether the pending sequence is held back for an answer.
bool held(const TermDecoder& d) {
    return d.state != State::Ground && answer_prefix(d) && term_input_awaiting(d, d.last_ms);
}

// The bytes that can follow the ESC of an answer.
bool answer_introducer(uint8_t b) {
    return b == '[' || b == ']' || b == 'P' || b == '_' || b == '^' || b == 'X';
}

}  // namespace

bool term_input_awaiting(const TermDecoder& d, uint64_t now_ms) {
    return d.answers_due > 0 && now_ms < d.answers_until;
}

uint64_t term_input_deadline(const TermDecoder& d) {
    if (d.state == State::Ground) return 0;
    const uint64_t normal = normal_deadline(d);
    if (held(d) && d.answers_until > normal) return d.answers_until;
    return normal;
}

void term_input_flush(TermDecoder& d, TermInputOut& out) {
    const State s = d.state;
    const bool bare = d.seq.empty();
    d.state = State::Ground;
    switch (s) {
    case State::Esc:
        term_key_control(d, 0x1B, 0, out);
        break;
    case State::Csi:
        if (bare) term_key_char(d, '[', TERM_MOD_ALT, out);
        break;
    case State::Ss3:
        if (bare) term_key_char(d, 'O', TERM_MOD_ALT, out);
        break;
    case State::Str:
        if (bare) term_key_char(d, static_cast<uint8_t>(d.str_kind), TERM_MOD_ALT, out);
        break;
    default:
        break;  // cut-off sequences and characters are dropped
    }
    d.seq.clear();
}

void term_input_expire(TermDecoder& d, uint64_t now_ms, TermInputOut& out) {
    const uint64_t deadline = term_input_deadline(d);
    if (deadline != 0 && now_ms >= deadline) term_input_flush(d, out);
}

void term_input_feed(TermDecoder& d, const uint8_t* data, std::size_t n, uint64_t now_ms, TermInputOut& out) {
    if (n == 0) return;
    term_input_expire(d, now_ms, out);
    // An ESC held back past the time an Esc alone waits, followed by what no
    // answer has after its ESC: it was the Esc key, and the byte a key of its
    // own, as without the answers due.
    if (d.state == State::Esc && now_ms >= normal_deadline(d) && !answer_introducer(data[0]))
        term_input_flush(d, out);
    for (std::size_t i = 0; i < n; ++i) byte(d, data[i], out);
    d.last_ms = now_ms;
}

}  // namespace frakt
