// Key names to host input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/bios/keynames.h"
#include "pc/bios/keys.h"

namespace {

// A compact picture of a HostInput list: "S08" shift flags 08h, "K2000" a
// keystroke with its BIOS word.
std::string picture(const std::vector<HostInput>& in) {
    // A separating space goes in front of each item but the first, so an empty list gives an empty
    // string and nothing trails at the end.
    std::string s;
    char buf[16];
    for (const HostInput& i : in) {
        if (!s.empty()) s += ' ';
        // A key prints as one word with the scan code in the high byte: scan 1Eh and character 61h
        // give K1E61.
        if (i.kind == HostInput::Shift) std::snprintf(buf, sizeof buf, "S%02X", i.shift);
        else if (i.kind == HostInput::Key) std::snprintf(buf, sizeof buf, "K%04X", (i.scan << 8) | i.ch);
        else std::snprintf(buf, sizeof buf, "?");
        s += buf;
    }
    return s;
}

TEST(KeyNames, NamesGiveTheKeystrokesAndShiftChangesOfAPcKeyboard) {
    struct Case {
        const char* names;
        const char* expected;
    };
    // Shift items carry the whole flag byte, 02h for Shift, 04h for Ctrl, 08h for Alt, so
    // Ctrl+Shift gives S06. Alt keeps the scan code and sets the character byte to 0. A bare "Z"
    // or "!" gives its shifted character with no S item; only a named modifier adds one.
    const Case cases[] = {
        {"a", "K1E61"},
        {"Z", "K2C5A"},
        {"5", "K0635"},
        {"Enter", "K1C0D"},
        {"esc", "K011B"},
        {"Escape", "K011B"},
        {"F1", "K3B00"},
        {"F10", "K4400"},
        {"Up", "K4800"},
        {"PgDn", "K5100"},
        {"PageUp", "K4900"},
        {"Del", "K5300"},
        {"Space", "K3920"},
        {"Backspace", "K0E08"},
        {"Tab", "K0F09"},
        {"Shift+Tab", "S02 K0F00 S00"},
        {"Ctrl+Left", "S04 K7300 S00"},
        {"Ctrl+U", "S04 K1615 S00"},
        {"Ctrl+y", "S04 K1519 S00"},
        {"Alt+D", "S08 K2000 S00"},
        {"alt+d", "S08 K2000 S00"},
        {"Alt+1", "S08 K7800 S00"},
        {"Alt", "S08 S00"},
        {"AltDown d AltUp", "S08 K2000 S00"},  // a key while Alt is held is Alt+key
        {"AltDown Alt+B AltUp", "S08 K3000 S00"},  // Alt already held: not pressed again
        {"Shift+1", "S02 K0221 S00"},
        {"!", "K0221"},
        {"+", "K0D2B"},
        {"Alt++", "S08 K8300 S00"},
        {"Ctrl+Shift+Tab", "S06 K9400 S00"},
        {"Ctrl+1", "S04 S00"},  // no keystroke on a PC
        {"Alt+B z x Alt+D e", "S08 K3000 S00 K2C7A K2D78 S08 K2000 S00 K1265"},
    };
    for (const Case& c : cases) {
        std::vector<HostInput> out;
        std::string error;
        // Starts at 0 for each row and must end there, so no row leaves a modifier held for the
        // next list.
        uint8_t shift = 0;
        ASSERT_TRUE(pc_key_names_input(c.names, shift, out, error)) << c.names << ": " << error;
        EXPECT_EQ(picture(out), c.expected) << c.names;
        EXPECT_EQ(shift, 0) << c.names;
    }
}

TEST(KeyNames, UnknownNamesAreRefusedAndAppendNothing) {
    // "a Foo" fails only at its second name, which shows that the valid first key is not left in
    // the list either.
    for (const char* bad : {"Foo", "Alt+", "Hyper+A", "F13", "Alt+Foo", "a Foo"}) {
        std::vector<HostInput> out;
        std::string error;
        uint8_t shift = 0;
        EXPECT_FALSE(pc_key_names_input(bad, shift, out, error)) << bad;
        EXPECT_TRUE(out.empty()) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

TEST(KeyNames, TextBecomesKeystrokesWithoutShiftChanges) {
    std::vector<HostInput> out;
    // A byte outside ASCII has no key of its own here and goes through with scan code 0, so 84h
    // gives K0084, while \r becomes Enter.
    pc_text_input("aB \x84\r", out);
    EXPECT_EQ(picture(out), "K1E61 K3042 K3920 K0084 K1C0D");
}

}  // namespace
