/*
 * Checks the conversion between UTF-8 text and code page 437 bytes, for literals through _cp and
 * CP437_ARRAY and at run time through a pair of functions that must undo each other.
 */
#include "frakt/base/cp437.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Cp437, LiteralsBecomeCodePageBytes) {
    const char* s = "Lädt"_cp;
    ASSERT_EQ(std::strlen(s), 4u);
    EXPECT_EQ(static_cast<uint8_t>(s[1]), 0x84);
    struct Case { const char* text; uint8_t byte; } cases[] = {
        {"ü"_cp, 0x81}, {"Ä"_cp, 0x8E}, {"ö"_cp, 0x94}, {"Ö"_cp, 0x99}, {"Ü"_cp, 0x9A},
        {"ß"_cp, 0xE1}, {"─"_cp, 0xC4}, {"┘"_cp, 0xD9}, {"■"_cp, 0xFE}, {"▒"_cp, 0xB1},
        {"√"_cp, 0xFB}, {"↑"_cp, 0x18}, {"↓"_cp, 0x19}, {"█"_cp, 0xDB},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(std::strlen(c.text), 1u);
        EXPECT_EQ(static_cast<uint8_t>(c.text[0]), c.byte);
    }
}

TEST(Cp437, WritableArrayKeepsTerminator) {
    // 13 characters and the terminator make 14, so a[13] is the zero.
    auto a = CP437_ARRAY("Datei #laden ");
    EXPECT_EQ(a.size(), 14u);
    EXPECT_EQ(a[13], 0);
    a[0] = 'X';
    EXPECT_STREQ(a.data(), "Xatei #laden ");
}

TEST(Cp437, RunTimeConversionsRoundTrip) {
    EXPECT_EQ(cp437_to_utf8("Gr\x81\xE1"), "Grüß");
    // The euro sign has no byte in the code page; without a replacement argument it is dropped.
    EXPECT_EQ(utf8_to_cp437("Grüß€"), "Gr\x81\xE1");
    EXPECT_EQ(utf8_to_cp437("a€b", '?'), "a?b");
    for (int b = 1; b < 256; ++b) {
        std::string one(1, static_cast<char>(b));
        EXPECT_EQ(utf8_to_cp437(cp437_to_utf8(one)), one) << b;
    }
}
