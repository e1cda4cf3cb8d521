// DOS names: upper-case 8.3 names in code page 437, their patterns, and what
// a host name is shown under (its own name when it is a valid DOS name, a
// short alias otherwise; dos_folders.cpp hands them out).
#include "pc/dos/dos.h"
#include "frakt/base/cp437.h"

namespace frakt {

namespace {

// Lower-case letters of code page 437 that have a capital of their own.
constexpr uint8_t CASE_PAIRS[][2] = {
    {0x81, 0x9A},  // ü Ü
    {0x82, 0x90},  // é É
    {0x84, 0x8E},  // ä Ä
    {0x86, 0x8F},  // å Å
    {0x87, 0x80},  // ç Ç
    {0x91, 0x92},  // æ Æ
    {0x94, 0x99},  // ö Ö
    {0xA4, 0xA5},  // ñ Ñ
};

// Printable ASCII is the same in code page 437; only other names need the
// conversion (a folder of many names is mostly ASCII).
bool plain_ascii(const std::string& s) {
    for (char ch : s)
        if (static_cast<uint8_t>(ch) < 0x20 || static_cast<uint8_t>(ch) > 0x7E) return false;
    return true;
}

}  // namespace

std::string dos_own_name(const std::string& host) {
    const bool ascii = plain_ascii(host);
    if (ascii && host.size() > 12) return {};  // longer than any 8.3 name
    std::string cp = ascii ? host : utf8_to_cp437(host);
    if (cp.empty() || (!ascii && cp437_to_utf8(cp) != host)) return {};  // not all of it is code page 437
    std::string out;
    if (!dos_parse_name(cp, false, out)) return {};
    // "name." would shed its full stop; such a name is not shown as it is.
    std::string upper;
    for (char c : cp) upper += static_cast<char>(dos_upcase(static_cast<uint8_t>(c)));
    // A device's name never stands for a file: such a file is shown under
    // an alias, so that it can still be reached.
    return out == upper && !dos_is_device(out) ? out : std::string();
}

void dos_alias_basis(const std::string& host, std::string& stem, std::string& ext) {
    std::string converted;
    std::string_view cp = host;
    if (!plain_ascii(host)) cp = converted = utf8_to_cp437(host, '_');
    std::size_t dot = cp.rfind('.');
    std::string_view raw_stem = cp, raw_ext;
    if (dot != std::string_view::npos && dot > 0) {
        raw_stem = cp.substr(0, dot);
        raw_ext = cp.substr(dot + 1);
    }
    auto clean = [](std::string_view raw, std::size_t max, std::string& s) {
        s.clear();
        for (char ch : raw) {
            uint8_t c = static_cast<uint8_t>(ch);
            if (c == ' ' || c == '.') continue;
            c = dos_upcase(c);
            s += dos_name_char(c) ? static_cast<char>(c) : '_';
            if (s.size() == max) break;
        }
    };
    clean(raw_stem, 8, stem);
    clean(raw_ext, 3, ext);
    if (stem.empty()) stem = "_";
}

std::string dos_alias_name(const std::string& stem, const std::string& ext, unsigned n) {
    std::string suffix = "~" + std::to_string(n);
    std::string name = stem.substr(0, 8 - suffix.size()) + suffix;
    if (!ext.empty()) name += "." + ext;
    return name;
}

uint8_t dos_upcase(uint8_t c) {
    if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 'a' + 'A');
    for (const auto& p : CASE_PAIRS)
        if (p[0] == c) return p[1];
    return c;
}

uint8_t dos_lowcase(uint8_t c) {
    if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(c - 'A' + 'a');
    for (const auto& p : CASE_PAIRS)
        if (p[1] == c) return p[0];
    return c;
}

bool dos_name_char(uint8_t c) {
    if (c >= 'A' && c <= 'Z') return true;
    if (c >= '0' && c <= '9') return true;
    if (c >= 0x80) return c != 0xFF;  // FFh shows as a blank
    switch (c) {
    case '!': case '#': case '$': case '%': case '&': case '\'': case '(': case ')':
    case '-': case '@': case '^': case '_': case '`': case '{': case '}': case '~':
        return true;
    default:
        return false;
    }
}

bool dos_parse_name(std::string_view in, bool wildcards, std::string& out) {
    out.clear();
    if (in.empty() || in == "." || in == "..") return false;
    std::size_t stem = 0, ext = 0;
    bool dot = false;
    for (char ch : in) {
        uint8_t c = dos_upcase(static_cast<uint8_t>(ch));
        if (c == '.') {
            if (dot || stem == 0) return false;
            dot = true;
            continue;
        }
        bool ok = dos_name_char(c) || (wildcards && (c == '*' || c == '?'));
        if (!ok) return false;
        if (dot) {
            if (++ext > 3) return false;
        } else if (++stem > 8) {
            return false;
        }
        if (dot && ext == 1) out += '.';
        out += static_cast<char>(c);
    }
    return stem > 0;
}

std::string dos_fcb_form(std::string_view name) {
    std::string fcb(11, ' ');
    if (name == "." || name == "..") {
        fcb.replace(0, name.size(), name);
        return fcb;
    }
    std::size_t dot = name.find('.');
    auto fill = [&fcb](std::string_view part, std::size_t at, std::size_t width) {
        for (std::size_t i = 0; i < part.size() && i < width; ++i) {
            if (part[i] == '*') {
                for (std::size_t k = i; k < width; ++k) fcb[at + k] = '?';
                return;
            }
            fcb[at + i] = part[i];
        }
    };
    fill(name.substr(0, dot), 0, 8);
    if (dot != std::string_view::npos) fill(name.substr(dot + 1), 8, 3);
    return fcb;
}

bool dos_fcb_match(std::string_view name, std::string_view pattern) {
    if (name.size() != 11 || pattern.size() != 11) return false;
    for (std::size_t i = 0; i < 11; ++i)
        if (pattern[i] != '?' && pattern[i] != name[i]) return false;
    return true;
}

bool dos_is_device(std::string_view name) {
    std::string stem;
    for (char ch : name.substr(0, name.find('.'))) stem += static_cast<char>(dos_upcase(static_cast<uint8_t>(ch)));
    static const char* const DEVICES[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2",
                                          "COM3", "COM4", "LPT1", "LPT2", "LPT3"};
    for (const char* d : DEVICES)
        if (stem == d) return true;
    return false;
}

std::string dos_host_name_for(std::string_view dos_name) {
    std::string lower;
    for (char c : dos_name) lower += static_cast<char>(dos_lowcase(static_cast<uint8_t>(c)));
    return cp437_to_utf8(lower);
}

}  // namespace frakt
