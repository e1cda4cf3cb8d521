// String utilities on caller-owned buffers.
#include "frakt/support/txt.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frakt/base/cp437.h"

namespace {

// The input line's word delimiters.
const char* const DELIMS = "\\ !\"$%&/()=?{[]}#-.:,;";

// A writable copy of a literal for the functions that edit in place. The text and its terminator
// must fit in 128 bytes, since strcpy checks no bound. The fill of Z makes a lost terminator show
// up as extra characters in str().
struct Buf {
    char b[128];
    explicit Buf(const char* s) {
        std::memset(b, 'Z', sizeof b);  // garbage behind the string
        std::strcpy(b, s);
    }
    std::string str() const { return b; }
};

TEST(TxtCopy, LeftRightMid) {
    char src[16] = "abcdef";
    char dst[16];

    std::memset(dst, 'Z', sizeof dst);
    // The result points behind the terminator, not at it: three characters plus the zero make dst
    // + 4. txt_right and txt_mid below return dst itself.
    EXPECT_EQ(txt_left(src, 3, dst), dst + 4);
    EXPECT_STREQ(dst, "abc");

    // Past the end: the copy ends with the source and nothing is read
    // behind its terminator.
    std::memset(dst, 'Z', sizeof dst);
    // The array is exactly full with two letters and the terminator, so a read behind the zero
    // would leave it.
    char shortsrc[3] = "ab";
    // With a count of 6 the function still writes 6 + 1 = 7 bytes: two letters, then zeros at 2 to
    // 6. The destination therefore needs count + 1 bytes however short the source is, and byte 7
    // must keep its Z.
    EXPECT_EQ(txt_left(shortsrc, 6, dst), dst + 7);
    EXPECT_STREQ(dst, "ab");
    for (int i = 2; i <= 6; ++i) EXPECT_EQ(dst[i], 0) << i;
    EXPECT_EQ(dst[7], 'Z');

    EXPECT_EQ(txt_left(src, 0, dst), dst + 1);
    EXPECT_STREQ(dst, "");

    struct RightCase { int n; const char* expected; };
    // A count above the length gives the whole string, zero or a negative one gives an empty
    // string. The first element names its type so that the braced list can be deduced.
    for (const RightCase& c : {RightCase{2, "ef"}, {0, ""}, {6, "abcdef"}, {9, "abcdef"}, {-1, ""}}) {
        std::memset(dst, 'Z', sizeof dst);
        EXPECT_EQ(txt_right(src, c.n, dst), dst);
        EXPECT_STREQ(dst, c.expected) << c.n;
    }

    struct MidCase { int start, n; const char* expected; };
    // The count is cut at the end of the source: from 4, five characters give just "ef". A start
    // at the terminator (6), behind it or below zero gives an empty string instead of reading
    // there.
    for (const MidCase& c : {MidCase{2, 3, "cde"}, {0, 1, "a"}, {4, 5, "ef"}, {6, 2, ""},
                             {10, 2, ""}, {-3, 2, ""}, {1, 0, ""}}) {
        std::memset(dst, 'Z', sizeof dst);
        EXPECT_EQ(txt_mid(src, c.start, c.n, dst), dst);
        EXPECT_STREQ(dst, c.expected) << c.start << "," << c.n;
    }
}

TEST(TxtInsert, MovesTheRestRight) {
    Buf s("world");
    const char* hello = "hello ";
    // The result is the inserted text, the first argument, whereas txt_insert_char below returns
    // the position it inserted at.
    EXPECT_EQ(txt_insert(hello, s.b), hello);
    EXPECT_EQ(s.str(), "hello world");
    // Inserting at the terminator appends, because the zero is the part that moves right.
    txt_insert("!", s.b + std::strlen(s.b));
    EXPECT_EQ(s.str(), "hello world!");
    txt_insert("", s.b + 2);
    EXPECT_EQ(s.str(), "hello world!");

    Buf t("abc");
    EXPECT_EQ(txt_insert_char('X', t.b + 1), t.b + 1);
    EXPECT_EQ(t.str(), "aXbc");
    // Index 4 is the terminator of "aXbc", so this appends too. The cast is there because 0x84 is
    // above the range of a signed char.
    txt_insert_char(static_cast<char>(0x84), t.b + 4);
    EXPECT_EQ(t.str(), "aXbc\x84");
}

TEST(TxtDelete, RemovesUpToTheEnd) {
    struct Case { const char* s; int index, n; uint8_t result; const char* expected; };
    // The result says whether the index lay before the terminator, not whether the text changed:
    // index 0 with count 0 gives 1 and removes nothing, while index 3 of "abc" is the terminator
    // and gives 0.
    const Case cases[] = {
        {"abc", 1, 5, 1, "a"},
        {"abc", 3, 1, 0, "abc"},
        {"abc", 7, 1, 0, "abc"},
        {"abcdef", 2, 2, 1, "abef"},
        {"abc", 0, 0, 1, "abc"},    // in range, removes nothing
        {"abc", -1, 1, 0, "abc"},   // an unsigned index far past the end
        {"abc", 1, -1, 1, "a"},     // an unsigned count reaching past the end
        {"", 0, 1, 0, ""},
    };
    for (const Case& c : cases) {
        Buf s(c.s);
        EXPECT_EQ(txt_delete(s.b, c.index, c.n), c.result) << c.s << " " << c.index << " " << c.n;
        EXPECT_EQ(s.str(), c.expected) << c.s << " " << c.index << " " << c.n;
    }
}

TEST(TxtFill, CountsTheLowByteOnly) {
    struct Case { int n; std::size_t length; };
    // The length is n & 0xFF: 300 gives 44, 256 gives 0 and -1 gives 255. With the terminator that
    // is at most 256 bytes, so the buffer of 300 has room for any count.
    for (const Case& c : {Case{300, 44}, {0, 0}, {256, 0}, {255, 255}, {5, 5}, {-1, 255}}) {
        char buf[300];
        std::memset(buf, 'Z', sizeof buf);
        EXPECT_EQ(txt_fill(buf, '-', c.n), buf);
        EXPECT_EQ(std::strlen(buf), c.length) << c.n;
        // This search also succeeds on an empty string, so the length check before it is what
        // proves the count.
        EXPECT_EQ(std::string(buf).find_first_not_of('-'), std::string::npos);
    }
}

TEST(TxtFillRange, FillsInclusiveWithoutTerminator) {
    char buf[8] = {'a', 'b', 'c', 'd', 'e', 'f', 0, 'Z'};
    // Both ends are filled: buf + 1 to buf + 3 are three characters, b, c and d.
    txt_fill_range('*', buf + 1, buf + 3);
    // The explicit length of 8 makes the comparison go past the zero at index 6, so a terminator
    // written by mistake or a change to the Z behind it would be seen.
    EXPECT_EQ(std::string(buf, 8), std::string("a***ef\0Z", 8));
    // A last position before the first means nothing to fill. The loop must test before it writes,
    // or the e at index 4 would be lost.
    txt_fill_range('#', buf + 4, buf + 3);  // empty range
    EXPECT_EQ(std::string(buf, 8), std::string("a***ef\0Z", 8));
    txt_fill_range('#', buf + 5, buf + 5);
    EXPECT_EQ(std::string(buf, 8), std::string("a***e#\0Z", 8));
}

TEST(TxtTrimRight, BlanksOnly) {
    struct Case { const char* s; const char* expected; };
    // Trimming stops at the first character from the right that is not a blank. A tab counts as
    // text, so "ab\t " loses its blank and keeps the tab.
    for (const Case& c : {Case{"   ", ""}, {"", ""}, {"ab  ", "ab"}, {"ab\t", "ab\t"},
                          {" a b ", " a b"}, {"ab\t ", "ab\t"}}) {
        Buf s(c.s);
        EXPECT_EQ(txt_trim_right(s.b), s.b);
        EXPECT_EQ(s.str(), c.expected) << '"' << c.s << '"';
    }
}

TEST(TxtCase, StringsMapUmlautsAndAsciiOnly) {
    Buf up("straße ärger öl über é{z}"_cp);
    EXPECT_EQ(txt_upcase(up.b), up.b);
    // The sharp s has no capital and é is left as it is, although both are letters. The brace
    // stays too, so just a to z and the three umlauts change.
    EXPECT_EQ(up.str(), "STRAßE ÄRGER ÖL ÜBER é{Z}"_cp);

    Buf low("STRAßE ÄRGER ÖL ÜBER É[A]"_cp);
    EXPECT_EQ(txt_lowcase(low.b), low.b);
    EXPECT_EQ(low.str(), "straße ärger öl über É[a]"_cp);
}

TEST(TxtCase, CharactersInSignedForm) {
    struct Case { int c, up, low; };
    // The argument is a character as a signed char yields it: ä is byte 0x84, which is 132 - 256 =
    // -124. A caller that passes the unsigned code 132 gets it back unchanged.
    const Case cases[] = {
        {-124, -114, -124},   // ä
        {-114, -114, -124},   // Ä
        {-108, -103, -108},   // ö
        {-103, -103, -108},   // Ö
        {-127, -102, -127},   // ü
        {-102, -102, -127},   // Ü
        {-31, -31, -31},      // ß has no capital
        {132, 132, 132},      // ä as an unsigned code is not an umlaut here
        {142, 142, 142},
        {'a', 'A', 'a'},
        {'Z', 'Z', 'z'},
        {'{', '{', '{'},
        {'@', '@', '@'},
        {-126, -126, -126},   // é
        {0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(txt_upcase_char(c.c), c.up) << c.c;
        EXPECT_EQ(txt_lowcase_char(c.c), c.low) << c.c;
    }
}

TEST(TxtFind, FirstOccurrence) {
    struct Case { const char* text; const char* pattern; int at; };  // -1: null
    // An empty text gives null even for an empty pattern, but an empty pattern in a text that has
    // characters is found at its start.
    const Case cases[] = {
        {"", "", -1}, {"", "a", -1}, {"abc", "", 0}, {"abcabc", "ca", 2},
        {"abc", "abcd", -1}, {"abc", "c", 2}, {"#Datei ", "#", 0},
    };
    for (const Case& c : cases) {
        const char* r = txt_find(c.text, c.pattern);
        if (c.at < 0) EXPECT_EQ(r, nullptr) << c.text << "/" << c.pattern;
        else EXPECT_EQ(r, c.text + c.at) << c.text << "/" << c.pattern;
    }
}

TEST(TxtWord, Right) {
    struct Case { const char* s; int from; int expected; };  // -1: null
    // The search skips the rest of the current word and then the delimiters. From 0 in "name.dat"
    // it lands behind the dot at 5; from 5 no further word follows, so the result is null and not
    // the terminator.
    const Case cases[] = {
        {"name.dat", 0, 5}, {"name.dat", 5, -1}, {"name.dat", 4, 5}, {"a  b", 0, 3},
        {"abc", 0, -1}, {"  b", 0, 2}, {"", 0, -1}, {"a, ", 0, -1},
    };
    for (const Case& c : cases) {
        const char* r = txt_word_right(c.s + c.from, DELIMS);
        if (c.expected < 0) EXPECT_EQ(r, nullptr) << c.s << " from " << c.from;
        else EXPECT_EQ(r, c.s + c.expected) << c.s << " from " << c.from;
    }
}

TEST(TxtWord, Left) {
    struct Case { const char* s; int from; int expected; };
    // The search first steps back over delimiters, then to the start of the word before them.
    // Unlike txt_word_right it has no null result: with no word to the left, the start of the text
    // comes back.
    const Case cases[] = {
        {"A:\\DOS\\FILE", 11, 7},  // from the terminator: the F of FILE
        {"A:\\DOS\\FILE", 7, 3},   // from that F: the D of DOS
        {"A:\\DOS\\FILE", 3, 0},   // from that D: begin
        {"A:\\DOS\\FILE", 9, 3},   // inside a word: the previous word
        {"ab cd", 3, 0},
        {" abc", 4, 1},            // a delimiter at begin itself
        {"  ", 2, 0},              // no word at all
        {"", 0, 0},
        {"abc", 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(txt_word_left(c.s, c.s + c.from, DELIMS), c.s + c.expected) << c.s << " from " << c.from;
}

TEST(TxtCollation, SortKey) {
    struct Case { const char* s; const char* key; };
    // A sharp s becomes two letters, so a key can be twice as long as its text. Twenty of them
    // give 40 characters plus the terminator, which fits the 64 bytes of key below.
    const Case cases[] = {
        {"Straße"_cp, "strasse"},
        {"ÄÖÜäöü"_cp, "aouaou"},
        {"ABC é"_cp, "abc é"_cp},
        {"ßßßßßßßßßßßßßßßßßßßß"_cp, "ssssssssssssssssssssssssssssssssssssssss"},  // not limited
    };
    for (const Case& c : cases) {
        char key[64];
        EXPECT_EQ(txt_sort_key(c.s, key), key);
        EXPECT_STREQ(key, c.key) << cp437_to_utf8(c.s);
    }
}

TEST(TxtCollation, CompareGerman) {
    struct Case { const char* a; const char* b; int expected; };
    // The result is the difference of the first two key bytes that differ, with the terminator
    // counting as 0: "ab" against "abc" gives 0 - 'c'. Case and umlauts are gone from the keys, so
    // "Öl" and "ol" give 0 and are not told apart.
    const Case cases[] = {
        {"Öl"_cp, "ol", 0},
        {"Maße"_cp, "Masse", 0},
        {"Zebra", "apfel", 'z' - 'a'},
        {"apfel", "Zebra", 'a' - 'z'},
        {"Ärger"_cp, "arger", 0},
        {"über"_cp, "UBER", 0},
        {"ab", "abc", -'c'},
        {"", "", 0},
        {"é"_cp, "z", 0x82 - 'z'},  // bytes compare unsigned
        {"Ü"_cp, "v", 'u' - 'v'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(txt_compare_german(c.a, c.b), c.expected) << cp437_to_utf8(c.a) << " / " << cp437_to_utf8(c.b);
}

TEST(TxtCollation, CompareGermanUsesTheFirst31KeyCharacters) {
    // Thirty equal letters put the next key character at position 31, the last one that counts.
    const std::string base(30, 'a');
    struct Case { std::string a, b; int sign; };
    // The cut applies to the key, not to the text. After the base, a sharp s fills positions 31
    // and 32, so its second s is dropped and the row with "sy" compares equal. Forty sharp s make
    // a key of 80, of which 31 are compared.
    const Case cases[] = {
        {base + "bX", base + "bY", 0},                    // differ at the 32nd
        {base + "b" + std::string(200, 'x'), base + "b", 0},
        {base + "X", base + "Y", -1},                     // differ at the 31st
        {base + "\xE1" + "x", base + "sy", 0},            // ß cut after its first s
        {base + "\xE1", base + "t", -1},
        {std::string(40, '\xE1'), std::string(31, 's'), 0},
        {std::string(40, '\x84'), std::string(31, 'A') + "b", 0},
    };
    for (const Case& c : cases) {
        const int r = txt_compare_german(c.a.c_str(), c.b.c_str());
        // Reduces the result to -1, 0 or 1, since these rows fix the order and not the distance.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << cp437_to_utf8(c.a) << " / " << cp437_to_utf8(c.b);
    }
}

}  // namespace
