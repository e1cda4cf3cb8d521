// Alt codes of hotkey characters and the range helpers.
#include <gtest/gtest.h>

#include <cctype>

#include "frakt/input/kbd.h"

namespace {

struct AltCase {
    char ch;
    KeyCode code;
};

// The Alt codes of the standard key positions, as the BIOS delivers them.
constexpr AltCase ALT_CASES[] = {
    {'A', 286}, {'B', 304}, {'C', 302}, {'D', 288}, {'E', 274}, {'F', 289},
    {'G', 290}, {'H', 291}, {'I', 279}, {'J', 292}, {'K', 293}, {'L', 294},
    {'M', 306}, {'N', 305}, {'O', 280}, {'P', 281}, {'Q', 272}, {'R', 275},
    {'S', 287}, {'T', 276}, {'U', 278}, {'V', 303}, {'W', 273}, {'X', 301},
    {'Y', 277}, {'Z', 300}, {'1', 376}, {'2', 377}, {'3', 378}, {'4', 379},
    {'5', 380}, {'6', 381}, {'7', 382}, {'8', 383}, {'9', 384}, {'0', 385},
};

TEST(KbdAltCode, LettersAndDigitsInEitherCase) {
    for (const AltCase& c : ALT_CASES) {
        SCOPED_TRACE(std::string(1, c.ch));
        EXPECT_EQ(kbd_alt_code(c.ch), c.code);
        EXPECT_EQ(kbd_alt_code(std::tolower(static_cast<unsigned char>(c.ch))), c.code);
        EXPECT_EQ(KBD_ALT_CODES[static_cast<unsigned char>(c.ch)], c.code);
    }
}

TEST(KbdAltCode, CharactersWithoutAnAltKeyGiveNoKey) {
    // Umlauts in signed and unsigned form, blanks, punctuation, and values
    // that are key codes rather than characters.
    for (int ch : {0, int(' '), int('#'), int('.'), -124, 0x84, 0x8E, 255, 256, 288, 315, -1, 1000})
        EXPECT_EQ(kbd_alt_code(ch), 0) << ch;
    // The lower-case row of the table stays empty: only upper case indexes it.
    for (int ch = 'a'; ch <= 'z'; ++ch) EXPECT_EQ(KBD_ALT_CODES[ch], 0) << ch;
}

TEST(KbdAltCode, MinusAndEqualsOfTheTopRow) {
    EXPECT_EQ(kbd_alt_code('-'), 256 + 0x82);
    EXPECT_EQ(kbd_alt_code('='), 256 + 0x83);
}

TEST(KbdRange, CycleWrapsAroundBothEnds) {
    struct Case {
        int16_t low, high, v, want;
    };
    const Case cases[] = {
        {2, 7, 1, 7},   {2, 7, 8, 2},  {2, 7, 5, 5},   {2, 7, 2, 2},    {2, 7, 7, 7},
        {2, 2, 1, 2},   {2, 2, 3, 2},  {-3, 3, -4, 3}, {-3, 3, 4, -3},
        // Signed comparison: a large unsigned value is below low.
        {0, 10, static_cast<int16_t>(0xFFFF), 10},
        {0, 10, INT16_MIN, 10},        {0, 10, INT16_MAX, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cycle_range(c.low, c.high, c.v), c.want) << c.low << ".." << c.high << " " << c.v;
}

TEST(KbdRange, ClampComparesUnsigned) {
    struct Case {
        uint16_t low, high, v, want;
    };
    const Case cases[] = {
        {2, 7, 1, 2},  {2, 7, 8, 7}, {2, 7, 5, 5}, {2, 7, 2, 2}, {2, 7, 7, 7},
        // 0xFFFF is large, not -1.
        {0, 10, 0xFFFF, 10}, {0x8000, 0xFFFF, 0x7FFF, 0x8000}, {0x8000, 0xFFFF, 0x9000, 0x9000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(clamp_range(c.low, c.high, c.v), c.want) << c.low << ".." << c.high << " " << c.v;
}

}  // namespace
