// Fuzzes the terminal's input decoder: any bytes, in any pieces, at any
// times. Fed at one moment, the pieces must give what the whole gives; mouse
// positions stay on the screen; nothing crashes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "frontend/terminal/term_input.h"

namespace {

bool same(const TermInputOut& a, const TermInputOut& b) {
    if (a.inputs.size() != b.inputs.size() || a.replies.size() != b.replies.size()) return false;
    for (std::size_t i = 0; i < a.inputs.size(); ++i) {
        const HostInput &x = a.inputs[i], &y = b.inputs[i];
        if (x.kind != y.kind || x.scan != y.scan || x.ch != y.ch || x.shift != y.shift || x.x != y.x || x.y != y.y ||
            x.buttons != y.buttons)
            return false;
    }
    for (std::size_t i = 0; i < a.replies.size(); ++i)
        if (a.replies[i].kind != b.replies[i].kind || a.replies[i].body != b.replies[i].body) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const bool kitty = data[0] & 1;
    const bool awaiting = data[0] & 2;  // the timed pass waits for answers
    uint32_t seed = data[1] | (uint32_t(data[0]) << 8);
    data += 2;
    size -= 2;

    TermDecoder whole;
    whole.key_events = kitty;
    TermInputOut a;
    term_input_feed(whole, data, size, 1000, a);
    term_input_flush(whole, a);

    TermDecoder split;
    split.key_events = kitty;
    TermInputOut b;
    for (std::size_t pos = 0; pos < size;) {
        seed = seed * 1103515245u + 12345u;
        std::size_t n = 1 + (seed >> 16) % 7;
        if (n > size - pos) n = size - pos;
        term_input_feed(split, data + pos, n, 1000, b);
        pos += n;
    }
    term_input_flush(split, b);
    if (!same(a, b)) std::abort();

    for (const HostInput& in : a.inputs)
        if (in.kind == HostInput::Mouse && (in.x < 0 || in.x > 639 || in.y < 0 || in.y > 199)) std::abort();

    // The same bytes with time passing between the pieces: deadlines expire
    // in between, answers may be due (held back until 0.5 s); only
    // robustness is checked.
    TermDecoder timed;
    if (awaiting) {
        timed.answers_due = 1;
        timed.answers_until = 500;
    }
    TermInputOut c;
    uint64_t now = 0;
    for (std::size_t pos = 0; pos < size;) {
        seed = seed * 1103515245u + 12345u;
        std::size_t n = 1 + (seed >> 16) % 5;
        if (n > size - pos) n = size - pos;
        now += (seed >> 8) % 80;
        term_input_feed(timed, data + pos, n, now, c);
        term_input_expire(timed, now + (seed % 60), c);
        pos += n;
    }
    return 0;
}
