// In-place operations on zero-terminated code-page-437 strings in caller-owned
// buffers, and a collation for German text.
//
// No operation knows a buffer's capacity: the caller provides room for every
// character an operation adds, plus the terminator. Positions are pointers
// into the caller's buffer; an operation given a position treats the text
// from there to the terminator as its string. Only txt_pad uses the heap.
#pragma once

#include <cstdint>

#include "frakt/base/namespace.h"

namespace frakt {

// The German letters in code page 437 (as unsigned bytes).
enum : uint8_t {
    TXT_AE_LOWER = 0x84,  // ä
    TXT_AE_UPPER = 0x8E,  // Ä
    TXT_OE_LOWER = 0x94,  // ö
    TXT_OE_UPPER = 0x99,  // Ö
    TXT_UE_LOWER = 0x81,  // ü
    TXT_UE_UPPER = 0x9A,  // Ü
    TXT_SZ = 0xE1,        // ß
};

// ------------------------------------------------------------ copying parts
// Copies the first n bytes of src and a terminator; returns dst + n + 1.
// When n reaches past the end of src the copy ends with src's terminator and
// the remaining bytes up to dst[n] are zero (nothing behind the terminator is
// read). A count below 1 writes just the terminator and returns dst + 1.
char* txt_left(const char* src, int n, char* dst);
// Copies the last n characters of src and its terminator; returns dst.
// A count outside 0..length is clamped to it.
char* txt_right(const char* src, int n, char* dst);
// Copies the n bytes from index start and a terminator, like txt_left;
// returns dst. A start outside the string or a count below 1 gives the empty
// string.
char* txt_mid(const char* src, int start, int n, char* dst);

// --------------------------------------------------- inserting and deleting
// Moves the string at pos right by the length of text and copies text
// (without terminator) into the gap; returns text.
const char* txt_insert(const char* text, char* pos);
// Moves the string at pos right by one and stores c there; returns pos.
char* txt_insert_char(int c, char* pos);
// Removes the characters index .. index + n - 1 (or up to the end); index and
// n compare as unsigned 16-bit numbers. 1 when something was removed, 0 when
// index is at or past the end (nothing changes).
uint8_t txt_delete(char* s, int index, int n);

// ------------------------------------------- filling, blanks, trimming
// Stores c in every byte from first to last inclusive, from last down to
// first; nothing when last < first. No terminator.
void txt_fill_range(int c, char* first, char* last);
// n copies of c (only the low 8 bits of n count) and a terminator; returns buf.
char* txt_fill(char* buf, int c, int n);
// Appends n blanks (n mod 256) through a temporary heap buffer; returns s.
// n = 0: unchanged, returns s. n < 0, or no heap buffer: unchanged, null.
char* txt_pad(char* s, int n);
// Removes trailing blanks (20h only); returns s.
char* txt_trim_right(char* s);

// ------------------------------------------------------------ case mapping
// Strings: the umlauts ä ö ü <-> Ä Ö Ü, and a..z <-> A..Z; ß stays.
char* txt_upcase(char* s);
char* txt_lowcase(char* s);
// Characters in signed form (the signed 8-bit character widened: ä is -124):
// the umlauts, and 0..127 through the standard mapping; every other value,
// including 128..255, comes back unchanged.
int txt_upcase_char(int c);
int txt_lowcase_char(int c);

// ---------------------------------------------------------------- searching
// The first occurrence of pattern in text, or null. An empty text gives null
// for every pattern; an empty pattern is found at the start of a non-empty
// text.
const char* txt_find(const char* text, const char* pattern);
inline char* txt_find(char* text, const char* pattern) {
    return const_cast<char*>(txt_find(static_cast<const char*>(text), pattern));
}
// The start of the word left of pos, never left of begin. The delimiters are
// the characters of delims and the terminator.
const char* txt_word_left(const char* begin, const char* pos, const char* delims);
inline char* txt_word_left(char* begin, char* pos, const char* delims) {
    return const_cast<char*>(
        txt_word_left(static_cast<const char*>(begin), static_cast<const char*>(pos), delims));
}
// The start of the next word right of pos, or null when there is none.
const char* txt_word_right(const char* pos, const char* delims);
inline char* txt_word_right(char* pos, const char* delims) {
    return const_cast<char*>(txt_word_right(static_cast<const char*>(pos), delims));
}

// ---------------------------------------------------------------- collation
// The sort key of src in dst: umlauts become their base vowels, ß becomes ss,
// then everything is lower-cased. dst needs room for the expanded key.
char* txt_sort_key(const char* src, char* dst);
// Compares the sort keys of a and b byte by byte as unsigned values: < 0 when
// a sorts first, 0 when equal, > 0 otherwise (the difference of the first
// differing bytes). The keys are held in 32-byte work buffers, so only their
// first 31 characters count.
int txt_compare_german(const char* a, const char* b);

}  // namespace frakt
