// Key names to host input; see keynames.h.
#include "pc/bios/keynames.h"

#include <cctype>

#include "pc/bios/keys.h"

namespace frakt {

namespace {

// The sizes are compared first, so the loop can index both views with i. The casts matter because
// std::tolower is undefined for a negative char.
bool equal_nocase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The left spelling is what a caller may write, the right one the name that find_key passes to
// pc_key_by_name.
struct Alias {
    const char* alias;
    const char* name;
};
constexpr Alias ALIASES[] = {
    {"Escape", "Esc"}, {"Return", "Enter"}, {"PageUp", "PgUp"}, {"PageDown", "PgDn"},
    {"Insert", "Ins"}, {"Delete", "Del"},   {"Bksp", "Backspace"},
};

struct Modifier {
    const char* name;
    uint8_t flag;
};
constexpr Modifier MODIFIERS[] = {
    {"Shift", PC_SHIFT_LEFT}, {"Ctrl", PC_SHIFT_CTRL}, {"Control", PC_SHIFT_CTRL}, {"Alt", PC_SHIFT_ALT},
};

// Returns 0 for a word that is no modifier. Callers test for that, so a table entry needs a
// nonzero flag.
uint8_t modifier_flag(std::string_view word) {
    for (const Modifier& m : MODIFIERS)
        if (equal_nocase(word, m.name)) return m.flag;
    return 0;
}

// The key with this name: the table, an alias, or a single character.
const PcKey* find_key(std::string_view word, bool& shifted) {
    shifted = false;
    std::string w(word);
    for (const Alias& a : ALIASES)
        if (equal_nocase(word, a.alias)) w = a.name;
    if (w.size() == 1) {
        unsigned char c = static_cast<unsigned char>(w[0]);
        // A letter's case goes into shifted, not into the lookup: "D" and "d" should name one key,
        // with "D" asking for its shifted word.
        if (std::isalpha(c)) {
            shifted = std::isupper(c);
            return pc_key_by_name(w.c_str());
        }
        return pc_key_for_char(c, &shifted);
    }
    return pc_key_by_name(w.c_str());
}

}  // namespace

HostInput pc_input_key(uint16_t word) {
    HostInput in;
    in.kind = HostInput::Key;
    // The high byte is the scan code, the low byte the character: 0x1E61 gives scan 0x1E and ch
    // 0x61.
    in.scan = uint8_t(word >> 8);
    in.ch = uint8_t(word);
    return in;
}

HostInput pc_input_shift(uint8_t flags) {
    HostInput in;
    in.kind = HostInput::Shift;
    in.shift = flags;
    return in;
}

HostInput pc_input_mouse(int16_t x, int16_t y, uint8_t buttons) {
    HostInput in;
    in.kind = HostInput::Mouse;
    in.x = x;
    in.y = y;
    in.buttons = buttons;
    return in;
}

HostInput pc_input_quit() {
    HostInput in;
    in.kind = HostInput::Quit;
    return in;
}

// Each check that can fail comes before the first push_back on its path, which is how out stays
// untouched on an error. Only the Down and Up names change shift; other names put the held flags
// back at the end.
bool pc_key_name_input(std::string_view name, uint8_t& shift, std::vector<HostInput>& out, std::string& error) {
    if (name.empty()) {
        error = "empty key name";
        return false;
    }
    // Held-modifier names.
    struct Hold {
        const char* name;
        uint8_t flag;
        bool down;
    };
    static constexpr Hold HOLDS[] = {
        {"AltDown", PC_SHIFT_ALT, true},     {"AltUp", PC_SHIFT_ALT, false},
        {"ShiftDown", PC_SHIFT_LEFT, true},  {"ShiftUp", PC_SHIFT_LEFT, false},
        {"CtrlDown", PC_SHIFT_CTRL, true},   {"CtrlUp", PC_SHIFT_CTRL, false},
    };
    for (const Hold& h : HOLDS) {
        if (!equal_nocase(name, h.name)) continue;
        shift = h.down ? uint8_t(shift | h.flag) : uint8_t(shift & ~h.flag);
        out.push_back(pc_input_shift(shift));
        return true;
    }

    // Split "Ctrl+Shift+X"; a trailing "+" ("Alt++", "+") is the key '+'.
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // "Alt++" gives "Alt" and moves start to 4, where the '+' found at start itself becomes the
    // second part. start is then 6, past the size of 5, and the loop ends.
    while (start < name.size()) {
        std::size_t plus = name.find('+', start);
        if (plus == start) {  // the '+' key itself
            parts.push_back(name.substr(start, 1));
            start = plus + 2;  // skip the joining '+' after it, if any
            continue;
        }
        if (plus == std::string_view::npos) {
            parts.push_back(name.substr(start));
            break;
        }
        parts.push_back(name.substr(start, plus - start));
        start = plus + 1;
        // Without this check "Alt+" would leave the single part "Alt" and pass for the modifier
        // pressed alone.
        if (start == name.size()) {
            error = "key name ends in '+': " + std::string(name);
            return false;
        }
    }
    uint8_t mods = 0;
    // All parts but the last must be modifiers. A non-empty name yields at least one part, so
    // parts.back() below is valid.
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        uint8_t f = modifier_flag(parts[i]);
        if (!f) {
            error = "unknown modifier '" + std::string(parts[i]) + "' in key name " + std::string(name);
            return false;
        }
        mods |= f;
    }
    std::string_view last = parts.back();

    uint8_t held = shift;
    uint8_t pressed = uint8_t(mods & ~held);  // modifiers to press and release around the key
    if (parts.size() == 1 && modifier_flag(last)) {
        // A modifier alone: pressed and released ("Alt" opens the menu bar).
        uint8_t f = modifier_flag(last);
        // With the flag already held, held | f equals held, so the two entries below would show no
        // change.
        if (held & f) {
            error = "key name " + std::string(name) + ": the key is held already";
            return false;
        }
        out.push_back(pc_input_shift(uint8_t(held | f)));
        out.push_back(pc_input_shift(held));
        return true;
    }

    bool shifted = false;
    const PcKey* key = find_key(last, shifted);
    if (!key) {
        error = "unknown key name '" + std::string(name) + "'";
        return false;
    }
    // Held modifiers choose the word too: after "AltDown", plain "d" takes key->alt. Alt wins over
    // Ctrl and Ctrl over Shift, so "Ctrl+Shift+Tab" takes key->ctrl and its Shift shows only in
    // the flags.
    uint8_t effective = uint8_t(held | mods);
    uint16_t word;
    if (effective & PC_SHIFT_ALT) word = key->alt;
    else if (effective & PC_SHIFT_CTRL) word = key->ctrl;
    else if ((effective & (PC_SHIFT_LEFT | PC_SHIFT_RIGHT)) || shifted) word = key->shift;
    else word = key->plain;

    // With nothing held, "Shift+Tab" gives flags on, keystroke, flags back. A word of 0 leaves
    // just the two flag changes.
    if (pressed) out.push_back(pc_input_shift(uint8_t(held | pressed)));
    if (word) out.push_back(pc_input_key(word));  // some combinations give no key
    if (pressed) out.push_back(pc_input_shift(held));
    return true;
}

bool pc_key_names_input(std::string_view names, uint8_t& shift, std::vector<HostInput>& out, std::string& error) {
    // Work goes into copies, so a bad third name also discards the input of the first two and
    // leaves the caller's shift alone.
    std::vector<HostInput> all;
    uint8_t s = shift;
    std::size_t i = 0;
    while (i < names.size()) {
        while (i < names.size() && std::isspace(static_cast<unsigned char>(names[i]))) ++i;
        std::size_t j = i;
        while (j < names.size() && !std::isspace(static_cast<unsigned char>(names[j]))) ++j;
        // s carries over from name to name, which lets "AltDown" affect those after it. j equals i
        // when only white space was left.
        if (j > i && !pc_key_name_input(names.substr(i, j - i), s, all, error)) return false;
        i = j;
    }
    out.insert(out.end(), all.begin(), all.end());
    shift = s;
    return true;
}

void pc_text_input(std::string_view cp437, std::vector<HostInput>& out) {
    for (char c : cp437) {
        uint8_t ch = static_cast<uint8_t>(c);
        bool shifted = false;
        const PcKey* key = ch < 0x80 ? pc_key_for_char(ch, &shifted) : nullptr;
        // Either line-end character becomes Enter, so "\r\n" types it twice.
        if (ch == '\r' || ch == '\n') key = pc_key_by_name("Enter"), shifted = false;
        if (key) out.push_back(pc_input_key(shifted ? key->shift : key->plain));
        else out.push_back(pc_input_key(ch));  // scan code 0
    }
}

}  // namespace frakt
