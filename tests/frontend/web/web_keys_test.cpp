// The page's keyboard: browser keydown/keyup events (physical key, the
// layout's key value, AltGr and lock states) against the keystrokes and shift
// flags a PC keyboard gives, on a US and a German layout, and which events
// the page keeps from the browser.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "frontend/web/web_keys.h"
#include "pc/bios/keys.h"

namespace {

struct Ev {
    bool down;
    const char* code;
    const char* key;
    bool altgr = false;
    bool meta = false;
    uint8_t locks = 0;
};
Ev down(const char* code, const char* key) { return {true, code, key}; }
Ev up(const char* code, const char* key) { return {false, code, key}; }

std::string show(const HostInput& in) {
    char buf[32];
    if (in.kind == HostInput::Key) std::snprintf(buf, sizeof buf, "K %02X %02X", in.scan, in.ch);
    else if (in.kind == HostInput::Shift) std::snprintf(buf, sizeof buf, "S %02X", in.shift);
    else std::snprintf(buf, sizeof buf, "? %d", int(in.kind));
    return buf;
}

struct Run {
    std::vector<std::string> input;
    std::vector<bool> kept;
};

Run run(const std::vector<Ev>& events) {
    WebKeys keys;
    Run r;
    for (const Ev& e : events) {
        WebKeyEvent we;
        we.down = e.down;
        we.code = e.code;
        we.key = e.key;
        we.altgr = e.altgr;
        we.meta = e.meta;
        we.locks = e.locks;
        std::vector<HostInput> out;
        r.kept.push_back(web_keys_event(keys, we, out));
        for (const HostInput& in : out) r.input.push_back(show(in));
    }
    return r;
}

using Strings = std::vector<std::string>;

TEST(WebKeys, KeysGiveTheirScanCodeAndTheLayoutsCharacter) {
    const struct {
        const char* name;
        std::vector<Ev> events;
        Strings input;
    } cases[] = {
        {"letter", {down("KeyA", "a"), up("KeyA", "a")}, {"K 1E 61"}},
        {"shifted letter", {down("ShiftLeft", "Shift"), down("KeyA", "A"), up("KeyA", "A"), up("ShiftLeft", "Shift")},
         {"S 02", "K 1E 41", "S 00"}},
        // German layout: Z and Y swapped, umlauts and sharp s on their keys.
        {"German z", {down("KeyY", "z")}, {"K 15 7A"}},
        {"German umlauts", {down("Quote", "ä"), down("Semicolon", "ö"), down("BracketLeft", "ü"), down("Minus", "ß")},
         {"K 28 84", "K 27 94", "K 1A 81", "K 0C E1"}},
        {"AltGr types, never Alt", {{true, "AltRight", "AltGraph", true}, {true, "KeyQ", "@", true}}, {"K 10 40"}},
        // On some systems AltGr arrives as Ctrl + AltGr: the Ctrl is AltGr's.
        {"AltGr with Ctrl", {down("ControlLeft", "Control"), {true, "Digit7", "{", true}}, {"S 04", "K 08 7B"}},
        {"dead key types nothing", {down("Equal", "Dead")}, {}},
        {"character the PC cannot show", {down("KeyE", "€")}, {}},
        {"Enter", {down("Enter", "Enter")}, {"K 1C 0D"}},
        {"keypad Enter", {down("NumpadEnter", "Enter")}, {"K 1C 0D"}},
        {"Alt+keypad Enter", {down("AltLeft", "Alt"), down("NumpadEnter", "Enter")}, {"S 08", "K A6 00"}},
        {"Ctrl+keypad Enter", {down("ControlLeft", "Control"), down("NumpadEnter", "Enter")}, {"S 04", "K 1C 0A"}},
        {"Alt+keypad digit", {{true, "AltLeft", "Alt", false, false, PC_SHIFT_NUM}, {true, "Numpad7", "7", false, false, PC_SHIFT_NUM}},
         {"S 28"}},
        {"Ctrl+keypad minus", {down("ControlLeft", "Control"), down("NumpadSubtract", "-")}, {"S 04"}},
        {"F1 and F10", {down("F1", "F1"), down("F10", "F10")}, {"K 3B 00", "K 44 00"}},
        {"Shift+Tab", {down("ShiftLeft", "Shift"), down("Tab", "Tab")}, {"S 02", "K 0F 00"}},
        {"arrow", {down("ArrowUp", "ArrowUp")}, {"K 48 00"}},
        {"keypad with Num Lock", {{true, "Numpad7", "7", false, false, PC_SHIFT_NUM}}, {"S 20", "K 47 37"}},
        {"keypad without Num Lock", {down("Numpad7", "Home")}, {"K 47 00"}},
        {"Ctrl+letter of the layout", {down("ControlLeft", "Control"), down("KeyY", "z")}, {"S 04", "K 15 1A"}},
        {"Ctrl+Left", {down("ControlLeft", "Control"), down("ArrowLeft", "ArrowLeft")}, {"S 04", "K 73 00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(c.events).input, c.input);
    }
}

TEST(WebKeys, LeftAltIsARealKeyDownAndUpSoAltAloneReachesThePc) {
    // Alt alone: the flags go up and down, no key.
    EXPECT_EQ(run({down("AltLeft", "Alt"), up("AltLeft", "Alt")}).input, (Strings{"S 08", "S 00"}));
    // Alt+D: the scan code without a character, whatever the layout prints.
    EXPECT_EQ(run({down("AltLeft", "Alt"), down("KeyD", "d"), up("KeyD", "d"), up("AltLeft", "Alt")}).input,
              (Strings{"S 08", "K 20 00", "S 00"}));
    // The right Alt key is AltGr: no Alt flag.
    EXPECT_EQ(run({{true, "AltRight", "AltGraph", true}, {false, "AltRight", "AltGraph", false}}).input, Strings{});
}

TEST(WebKeys, ThePageKeepsTheProgramsKeysAndLeavesTheBrowserItsOwn) {
    const struct {
        const char* name;
        std::vector<Ev> events;
        bool kept;  // of the last event
    } cases[] = {
        {"F1", {down("F1", "F1")}, true},
        {"F10", {down("F10", "F10")}, true},
        {"Tab", {down("Tab", "Tab")}, true},
        {"Alt alone", {down("AltLeft", "Alt")}, true},
        {"Alt up", {down("AltLeft", "Alt"), up("AltLeft", "Alt")}, true},
        {"Alt+letter", {down("AltLeft", "Alt"), down("KeyD", "d")}, true},
        {"letter", {down("KeyA", "a")}, true},
        {"reload F5", {down("F5", "F5")}, false},
        {"reload Ctrl+R", {down("ControlLeft", "Control"), down("KeyR", "r")}, false},
        {"full screen F11", {down("F11", "F11")}, false},
        {"developer tools F12", {down("F12", "F12")}, false},
        {"system key", {{true, "KeyL", "l", false, true}}, false},
        {"Shift alone", {down("ShiftLeft", "Shift")}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(c.events).kept.back(), c.kept);
    }
    // The browser's own keys give the PC nothing.
    EXPECT_EQ(run({down("F5", "F5"), down("F11", "F11")}).input, Strings{});
}

TEST(WebKeys, LosingTheKeyboardReleasesTheModifiersHeld) {
    WebKeys keys;
    std::vector<HostInput> out;
    WebKeyEvent alt;
    alt.code = "AltLeft";
    alt.key = "Alt";
    alt.locks = PC_SHIFT_CAPS;
    web_keys_event(keys, alt, out);
    WebKeyEvent ctrl = alt;
    ctrl.code = "ControlRight";
    web_keys_event(keys, ctrl, out);
    out.clear();
    web_keys_release_all(keys, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(show(out[0]), "S 40");  // Caps Lock stays, as it is a state, not a key held
    out.clear();
    web_keys_release_all(keys, out);
    EXPECT_TRUE(out.empty());
}

// A phone's keyboard reaches the page as text: each character the key of a
// PC keyboard that types it, the German letters as code page 437.
TEST(WebKeys, TextFromThePhonesKeyboardBecomesTheKeysThatTypeIt) {
    const struct {
        const char* text;
        Strings keys;
    } cases[] = {
        {"a", {"K 1E 61"}},
        {"Bär", {"K 30 42", "K 00 84", "K 13 72"}},
        {"ÄÖÜäöüß", {"K 00 8E", "K 00 99", "K 00 9A", "K 00 84", "K 00 94", "K 00 81", "K 00 E1"}},
        {"1.", {"K 02 31", "K 34 2E"}},
        {" ", {"K 39 20"}},
        {"\n", {"K 1C 0D"}},
        {"\t", {"K 0F 09"}},
        // What the PC cannot show, and control characters, type nothing.
        {"€日😀\x01\x7f", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<HostInput> out;
        web_keys_text(c.text, out);
        Strings got;
        for (const HostInput& in : out) got.push_back(show(in));
        EXPECT_EQ(got, c.keys);
    }
}

}  // namespace
