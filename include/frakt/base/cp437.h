// Code page 437 text in UTF-8 sources.
//
// The program's texts are code-page-437 bytes. The sources stay readable UTF-8
// and the literals are converted while compiling:
//
//     const char* help = "Lädt eine Grafikdatei von Platte"_cp;   // ä is 84h
//     char title[] = CP437_ARRAY(" Hilfe für Hilfe ");             // writable copy
//
// A character that code page 437 lacks is a compile error. The table maps every
// byte 00h..FFh to the glyph a PC shows for it, so the graphic characters of
// 01h..1Fh and 7Fh (☺ ↑ ↓ ⌂ …) can be written too; plain ASCII control codes are
// better written as escapes ('\x18').
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "frakt/base/namespace.h"

namespace frakt {

// The Unicode code point of each code-page-437 byte as a PC displays it.
inline constexpr char32_t CP437_TO_UNICODE[256] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// The byte for a code point, or -1 when code page 437 has no such character.
// Plain ASCII (00h..7Fh) maps to itself; the glyph code points of the control
// range map to their bytes as well. A few common look-alikes that PCs show the
// same way are accepted: U+03B2 (β) as E1h (ß), U+2205 and U+00D8 are not.
constexpr int cp437_from_unicode(char32_t cp) {
    if (cp < 0x80) return static_cast<int>(cp);
    if (cp == 0x03B2) return 0xE1;
    for (int b = 1; b < 256; ++b)
        if (CP437_TO_UNICODE[b] == cp) return b;
    return -1;
}

namespace cp437_detail {

template <std::size_t N>
struct Utf8Literal {
    char bytes[N]{};
    constexpr Utf8Literal(const char (&s)[N]) {
        for (std::size_t i = 0; i < N; ++i) bytes[i] = s[i];
    }
};

// Decodes the UTF-8 sequence at in[i] (n bytes in all) into cp and moves i
// past it. False for a malformed or truncated sequence (i then moves past the
// offending byte).
constexpr bool utf8_next(const char* in, std::size_t n, std::size_t& i, char32_t& cp) {
    const unsigned char c = static_cast<unsigned char>(in[i++]);
    int extra;
    if (c < 0x80) { cp = c; extra = 0; }
    else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
    else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; }
    else return false;
    for (int k = 0; k < extra; ++k) {
        if (i >= n || (static_cast<unsigned char>(in[i]) & 0xC0) != 0x80) return false;
        cp = (cp << 6) | (static_cast<unsigned char>(in[i++]) & 0x3F);
    }
    return true;
}

// Converts the UTF-8 literal; returns the number of code-page-437 bytes written
// into out (without terminator). A malformed sequence or a character code page
// 437 lacks makes the call not a constant expression, so the program does not
// compile.
template <std::size_t N>
consteval std::size_t convert(const char (&in)[N], char* out) {
    std::size_t n = 0;
    for (std::size_t i = 0; i + 1 < N;) {
        char32_t cp = 0;
        if (!utf8_next(in, N - 1, i, cp)) throw "malformed UTF-8 in a code-page-437 literal";
        const int b = cp437_from_unicode(cp);
        if (b < 0) throw "character not in code page 437";
        if (out) out[n] = static_cast<char>(b);
        ++n;
    }
    return n;
}

template <Utf8Literal S>
consteval std::size_t length() {
    return convert(S.bytes, nullptr);
}

template <Utf8Literal S, std::size_t M>
consteval std::array<char, M> converted() {
    std::array<char, M> a{};
    convert(S.bytes, a.data());
    a[M - 1] = 0;
    return a;
}

template <Utf8Literal S>
struct Holder {
    static constexpr std::size_t size = length<S>();
    static constexpr std::array<char, size + 1> value = converted<S, size + 1>();
};

}  // namespace cp437_detail

// "text"_cp: a pointer to the zero-terminated code-page-437 bytes of the text.
template <cp437_detail::Utf8Literal S>
constexpr const char* operator""_cp() {
    return cp437_detail::Holder<S>::value.data();
}

// A writable array (std::array<char, N>) holding the converted text and its
// terminator, for storage the program may change (menu texts, buffers).
template <cp437_detail::Utf8Literal S>
constexpr auto cp437_array() {
    return cp437_detail::Holder<S>::value;
}
#define CP437_ARRAY(text) (cp437_array<text>())

// Run-time conversions, for the front ends and the tests.
std::string cp437_to_utf8(std::string_view cp437);
std::string cp437_char_to_utf8(uint8_t c);
// UTF-8 to code page 437; characters code page 437 lacks are dropped
// (or replaced by `replacement` when it is not 0).
std::string utf8_to_cp437(std::string_view utf8, char replacement = 0);

}  // namespace frakt
