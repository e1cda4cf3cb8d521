// String utilities on caller-owned zero-terminated code-page-437 buffers.
#include "frakt/support/txt.h"

#include <cstring>

#include "frakt/pc/pc.h"

namespace frakt {

namespace {

// The work buffers of txt_compare_german: a key keeps its first 31
// characters.
constexpr std::size_t KEY_BUF = 32;
char key_a[KEY_BUF];
char key_b[KEY_BUF];

inline uint8_t u8(char c) { return static_cast<uint8_t>(c); }

std::size_t length(const char* s) { return std::strlen(s); }

// The standard mappings, which change only a..z and A..Z.
inline uint8_t ascii_upper(uint8_t c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }
inline uint8_t ascii_lower(uint8_t c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; }

uint8_t upcase_byte(uint8_t c) {
    switch (c) {
    case TXT_AE_LOWER: return TXT_AE_UPPER;
    case TXT_OE_LOWER: return TXT_OE_UPPER;
    case TXT_UE_LOWER: return TXT_UE_UPPER;
    default: return ascii_upper(c);
    }
}

uint8_t lowcase_byte(uint8_t c) {
    switch (c) {
    case TXT_AE_UPPER: return TXT_AE_LOWER;
    case TXT_OE_UPPER: return TXT_OE_LOWER;
    case TXT_UE_UPPER: return TXT_UE_LOWER;
    default: return ascii_lower(c);
    }
}

bool is_delimiter(char c, const char* delims) {
    return c == 0 || std::strchr(delims, c) != nullptr;
}

// Builds the sort key of src into dst, keeping at most `limit` characters
// (ß may be cut after its first s), then terminates and lower-cases it.
char* build_key(const char* src, char* dst, std::size_t limit) {
    std::size_t n = 0;
    for (const char* p = src; *p != 0 && n < limit; ++p) {
        switch (u8(*p)) {
        case TXT_UE_LOWER: case TXT_UE_UPPER: dst[n++] = 'u'; break;
        case TXT_AE_LOWER: case TXT_AE_UPPER: dst[n++] = 'a'; break;
        case TXT_OE_LOWER: case TXT_OE_UPPER: dst[n++] = 'o'; break;
        case TXT_SZ:
            dst[n++] = 's';
            if (n < limit) dst[n++] = 's';
            break;
        default: dst[n++] = *p; break;
        }
    }
    dst[n] = 0;
    return txt_lowcase(dst);
}

}  // namespace

// ------------------------------------------------------------ copying parts

// Copies up to n bytes of src and stops after its terminator: the bytes
// behind a terminator may lie outside the source's buffer. The rest of the n
// bytes are zeroed, so the result always ends where the source ends.
static void copy_counted(const char* src, std::size_t n, char* dst) {
    std::size_t i = 0;
    for (; i < n && src[i] != 0; ++i) dst[i] = src[i];
    for (; i <= n; ++i) dst[i] = 0;
}

char* txt_left(const char* src, int n, char* dst) {
    const std::size_t count = n < 1 ? 0 : static_cast<std::size_t>(n);
    copy_counted(src, count, dst);
    return dst + count + 1;
}

char* txt_right(const char* src, int n, char* dst) {
    const std::size_t len = length(src);
    std::size_t count = n < 0 ? 0 : static_cast<std::size_t>(n);
    if (count > len) count = len;
    std::memmove(dst, src + (len - count), count + 1);
    return dst;
}

char* txt_mid(const char* src, int start, int n, char* dst) {
    // A start outside the string copies nothing rather than bytes outside it.
    const std::size_t len = length(src);
    const std::size_t from = start < 0 ? len : static_cast<std::size_t>(start);
    copy_counted(from >= len ? src + len : src + from, n < 1 ? 0 : static_cast<std::size_t>(n), dst);
    return dst;
}

// --------------------------------------------------- inserting and deleting

const char* txt_insert(const char* text, char* pos) {
    const std::size_t n = length(text);
    std::memmove(pos + n, pos, length(pos) + 1);
    std::memmove(pos, text, n);
    return text;
}

char* txt_insert_char(int c, char* pos) {
    std::memmove(pos + 1, pos, length(pos) + 1);
    *pos = static_cast<char>(c);
    return pos;
}

uint8_t txt_delete(char* s, int index, int n) {
    const std::size_t len = length(s);
    const uint32_t from = static_cast<uint16_t>(index);
    if (from >= len) return 0;
    uint32_t to = from + static_cast<uint16_t>(n);
    if (to > len) to = static_cast<uint32_t>(len);
    std::memmove(s + from, s + to, len - to + 1);
    return 1;
}

// ------------------------------------------- filling, blanks, trimming

void txt_fill_range(int c, char* first, char* last) {
    for (char* p = last; p >= first; --p) {
        *p = static_cast<char>(c);
        if (p == first) break;
    }
}

char* txt_fill(char* buf, int c, int n) {
    const uint8_t count = static_cast<uint8_t>(n);
    std::memset(buf, static_cast<uint8_t>(c), count);
    buf[count] = 0;
    return buf;
}

char* txt_pad(char* s, int n) {
    if (n < 0) return nullptr;
    if (n == 0) return s;
    char* blanks = static_cast<char*>(pc_malloc(static_cast<std::size_t>(n) + 1));
    if (blanks == nullptr) return nullptr;
    txt_fill(blanks, ' ', n);
    std::strcat(s, blanks);
    pc_free(blanks);
    return s;
}

char* txt_trim_right(char* s) {
    std::size_t len = length(s);
    while (len > 0 && s[len - 1] == ' ') --len;
    s[len] = 0;
    return s;
}

// ------------------------------------------------------------ case mapping

char* txt_upcase(char* s) {
    for (char* p = s; *p != 0; ++p) *p = static_cast<char>(upcase_byte(u8(*p)));
    return s;
}

char* txt_lowcase(char* s) {
    for (char* p = s; *p != 0; ++p) *p = static_cast<char>(lowcase_byte(u8(*p)));
    return s;
}

// Signed form: the umlauts arrive as negative values; 128..255 are not
// umlauts here and pass unchanged.
int txt_upcase_char(int c) {
    if (c >= 0 && c <= 127) return ascii_upper(static_cast<uint8_t>(c));
    if (c >= -128 && c < 0) {
        const uint8_t b = static_cast<uint8_t>(c);
        if (b == TXT_AE_LOWER || b == TXT_OE_LOWER || b == TXT_UE_LOWER)
            return static_cast<int8_t>(upcase_byte(b));
    }
    return c;
}

int txt_lowcase_char(int c) {
    if (c >= 0 && c <= 127) return ascii_lower(static_cast<uint8_t>(c));
    if (c >= -128 && c < 0) {
        const uint8_t b = static_cast<uint8_t>(c);
        if (b == TXT_AE_UPPER || b == TXT_OE_UPPER || b == TXT_UE_UPPER)
            return static_cast<int8_t>(lowcase_byte(b));
    }
    return c;
}

// ---------------------------------------------------------------- searching

const char* txt_find(const char* text, const char* pattern) {
    if (*text == 0) return nullptr;
    return std::strstr(text, pattern);
}

const char* txt_word_left(const char* begin, const char* pos, const char* delims) {
    const char* p = pos;
    // Each phase ends the scan at begin rather than step past it.
    while (!is_delimiter(*p, delims)) {  // the rest of the current word
        if (p == begin) return begin;
        --p;
    }
    while (is_delimiter(*p, delims)) {  // the gap before it
        if (p == begin) return begin;
        --p;
    }
    while (!is_delimiter(*p, delims)) {  // the previous word
        if (p == begin) return begin;
        --p;
    }
    return p + 1;
}

const char* txt_word_right(const char* pos, const char* delims) {
    const char* p = pos;
    while (!is_delimiter(*p, delims)) ++p;
    while (*p != 0 && is_delimiter(*p, delims)) ++p;
    return *p == 0 ? nullptr : p;
}

// ---------------------------------------------------------------- collation

char* txt_sort_key(const char* src, char* dst) {
    return build_key(src, dst, static_cast<std::size_t>(-1) - 1);
}

int txt_compare_german(const char* a, const char* b) {
    build_key(a, key_a, KEY_BUF - 1);
    build_key(b, key_b, KEY_BUF - 1);
    for (std::size_t i = 0;; ++i) {
        const int d = u8(key_a[i]) - u8(key_b[i]);
        if (d != 0 || key_a[i] == 0) return d;
    }
}

}  // namespace frakt
