/*
 * Converts text between code page 437 and UTF-8: bytes go through CP437_TO_UNICODE and
 * append_utf8, and the way back decodes one code point at a time and looks up its byte.
 */
#include "frakt/base/cp437.h"

namespace frakt {

namespace {

// The size of cp picks one to four bytes, the top bits going first: U+2502 becomes E2 94 82.
void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::string cp437_char_to_utf8(uint8_t c) {
    std::string out;
    // Byte 0 becomes a blank, whatever its table entry.
    append_utf8(out, c == 0 ? U' ' : CP437_TO_UNICODE[c]);
    return out;
}

std::string cp437_to_utf8(std::string_view cp437) {
    std::string out;
    out.reserve(cp437.size() * 2);
    for (unsigned char c : cp437) append_utf8(out, c == 0 ? U' ' : CP437_TO_UNICODE[c]);
    return out;
}

std::string utf8_to_cp437(std::string_view in, char replacement) {
    std::string out;
    std::size_t i = 0;
    while (i < in.size()) {
        char32_t cp = 0;
        // utf8_next must advance i even when it fails, or the loop would not end. With replacement
        // 0 the character is dropped.
        const int b = cp437_detail::utf8_next(in.data(), in.size(), i, cp) ? cp437_from_unicode(cp) : -1;
        if (b >= 0) out += static_cast<char>(b);
        else if (replacement) out += replacement;
    }
    return out;
}

}  // namespace frakt
