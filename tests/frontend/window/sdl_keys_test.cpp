// The window's keyboard: sequences of SDL key and text events against the
// keystrokes and shift flags a PC keyboard gives for them, on a US and a
// German layout.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "frontend/window/sdl_keys.h"

namespace {

// Builds one key event. The scan code is the key's position and sym what the layout puts there:
// the key left of X on a German keyboard is SDL_SCANCODE_Z with sym 'y'. SDL_Event is a union, so
// it is cleared whole first and no field is left undefined.
SDL_Event key(Uint32 type, SDL_Scancode code, SDL_Keycode sym, Uint16 mod, bool repeat = false) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = type;
    // The state has to agree with the type, as in events from SDL itself.
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
}
// mod is the modifier state with this event already counted: pressing left Shift passes LSHIFT,
// while releasing it, in up, passes 0.
SDL_Event down(SDL_Scancode code, SDL_Keycode sym, Uint16 mod = 0) { return key(SDL_KEYDOWN, code, sym, mod); }
SDL_Event up(SDL_Scancode code, SDL_Keycode sym, Uint16 mod = 0) { return key(SDL_KEYUP, code, sym, mod); }
// SDL reports typed characters apart from the key press, as UTF-8 in a fixed array inside the
// event. snprintf keeps the copy within that array and ends it with a null.
SDL_Event text(const char* utf8) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_TEXTINPUT;
    std::snprintf(e.text.text, sizeof e.text.text, "%s", utf8);
    return e;
}
// The marker is for run alone, which turns it into a call of sdl_keys_end_batch; sdl_keys_event
// never sees it.
SDL_Event end_of_batch() {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_LASTEVENT;  // marks where one read of the events ends
    return e;
}

// "K 1E 61" for a keystroke, "S 08" for shift flags.
std::string show(const HostInput& in) {
    // Both numbers of a keystroke are in hex, the scan code first. Any other kind of input becomes
    // a line with a question mark, so that it fails the comparison visibly instead of being
    // dropped.
    char buf[32];
    if (in.kind == HostInput::Key)
        std::snprintf(buf, sizeof buf, "K %02X %02X", in.scan, in.ch);
    else if (in.kind == HostInput::Shift)
        std::snprintf(buf, sizeof buf, "S %02X", in.shift);
    else
        std::snprintf(buf, sizeof buf, "? %d", int(in.kind));
    return buf;
}

// Feeds the events in order to a new SdlKeys and returns all that came out as text. The fresh
// object matters: many cases end with a modifier still held or a lock still on, which would
// otherwise leak into the next case.
std::vector<std::string> run(const std::vector<SDL_Event>& events) {
    SdlKeys keys;
    std::vector<HostInput> out;
    for (const SDL_Event& e : events) {
        if (e.type == SDL_LASTEVENT)
            sdl_keys_end_batch(keys);
        else
            sdl_keys_event(keys, e, out);
    }
    // The end of the list also ends a read, so a case needs a marker only where it splits its
    // events over several reads.
    sdl_keys_end_batch(keys);
    std::vector<std::string> shown;
    for (const HostInput& in : out) shown.push_back(show(in));
    return shown;
}

// The outputs are compared as a whole list, so an extra or misplaced keystroke fails a case just
// as a missing one does. An empty expect means that nothing may reach the PC.
struct Case {
    const char* what;
    std::vector<SDL_Event> events;
    std::vector<std::string> expect;
};

constexpr Uint16 LSHIFT = KMOD_LSHIFT, LCTRL = KMOD_LCTRL, LALT = KMOD_LALT;

}  // namespace

// A keystroke pairs the scan code of the key's position with a character in the PC's code page: ä
// arrives as UTF-8 and leaves as 84. With Ctrl the character comes from the layout's letter
// instead: German Ctrl+Z sits on the Y key, so its scan code is 15, and z, the 26th letter, gives
// 1A. Alt codes, function and cursor keys have character 00, and text that follows an Alt code is
// swallowed, or Alt+D would also type a d.
TEST(SdlKeys, EventsBecomeThePcKeystrokesAndShiftFlags) {
    using S = SDL_Scancode;
    // Each S line gives the whole set of flags, not the change: 01 right Shift, 02 left Shift, 04
    // Ctrl, 08 Alt, 20 Num Lock, 40 Caps Lock. It appears only when the set changes, so pressing
    // and releasing Caps Lock gives a single S 40. Locks are taken from an event's mod: the keypad
    // 7 brings S 20 before its keystroke although Num Lock itself was never pressed. AltGr gives
    // no S line, whether SDL reports it as SDLK_MODE or as right Alt.
    const Case cases[] = {
        {"plain letter", {down(SDL_SCANCODE_A, 'a'), text("a"), up(SDL_SCANCODE_A, 'a')}, {"K 1E 61"}},
        {"shifted letter",
         {down(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, LSHIFT), down(SDL_SCANCODE_A, 'a', LSHIFT), text("A"),
          up(SDL_SCANCODE_A, 'a', LSHIFT), up(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT)},
         {"S 02", "K 1E 41", "S 00"}},
        {"right shift has its own bit",
         {down(SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, KMOD_RSHIFT), up(SDL_SCANCODE_RSHIFT, SDLK_RSHIFT)},
         {"S 01", "S 00"}},
        {"German ä on the apostrophe key", {down(SDL_SCANCODE_APOSTROPHE, 0xE4), text("ä")}, {"K 28 84"}},
        {"German ß on the minus key", {down(SDL_SCANCODE_MINUS, 0xDF), text("ß")}, {"K 0C E1"}},
        {"German y on the Z key", {down(SDL_SCANCODE_Z, 'y'), text("y")}, {"K 2C 79"}},
        {"dead key, then e gives ê",
         {down(SDL_SCANCODE_GRAVE, SDLK_CARET), end_of_batch(), down(SDL_SCANCODE_E, 'e'), text("ê")},
         {"K 12 88"}},
        {"dead key, then space gives the accent",
         {down(SDL_SCANCODE_GRAVE, SDLK_CARET), down(SDL_SCANCODE_SPACE, ' '), text("^")},
         {"K 39 5E"}},
        {"AltGr+Q types @ without touching Alt",
         {down(SDL_SCANCODE_RALT, SDLK_MODE, KMOD_MODE), down(SDL_SCANCODE_Q, 'q', KMOD_MODE), text("@"),
          up(SDL_SCANCODE_Q, 'q', KMOD_MODE), up(SDL_SCANCODE_RALT, SDLK_MODE)},
         {"K 10 40"}},
        {"AltGr reported as right Alt types a backslash",
         {down(SDL_SCANCODE_RALT, SDLK_RALT, KMOD_RALT), down(SDL_SCANCODE_MINUS, 0xDF, KMOD_RALT), text("\\"),
          up(SDL_SCANCODE_RALT, SDLK_RALT)},
         {"K 0C 5C"}},
        {"Alt alone goes down and up",
         {down(SDL_SCANCODE_LALT, SDLK_LALT, LALT), up(SDL_SCANCODE_LALT, SDLK_LALT)},
         {"S 08", "S 00"}},
        {"Alt+D is the Alt code, its text is not typed",
         {down(SDL_SCANCODE_LALT, SDLK_LALT, LALT), down(SDL_SCANCODE_D, 'd', LALT), text("d"),
          up(SDL_SCANCODE_D, 'd', LALT), up(SDL_SCANCODE_LALT, SDLK_LALT)},
         {"S 08", "K 20 00", "S 00"}},
        {"Alt+1", {down(SDL_SCANCODE_LALT, SDLK_LALT, LALT), down(SDL_SCANCODE_1, '1', LALT), text("1")},
         {"S 08", "K 78 00"}},
        {"Alt keeps the key's position on a German layout (Alt+Y)",
         {down(SDL_SCANCODE_LALT, SDLK_LALT, LALT), down(SDL_SCANCODE_Z, 'y', LALT)},
         {"S 08", "K 2C 00"}},
        {"Ctrl+U is a control character",
         {down(SDL_SCANCODE_LCTRL, SDLK_LCTRL, LCTRL), down(SDL_SCANCODE_U, 'u', LCTRL),
          up(SDL_SCANCODE_LCTRL, SDLK_LCTRL)},
         {"S 04", "K 16 15", "S 00"}},
        {"Ctrl takes the layout's letter (German Ctrl+Z)",
         {down(SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_RCTRL), down(SDL_SCANCODE_Y, 'z', KMOD_RCTRL)},
         {"S 04", "K 15 1A"}},
        {"Ctrl+Left and Ctrl+Right",
         {down(SDL_SCANCODE_LCTRL, SDLK_LCTRL, LCTRL), down(SDL_SCANCODE_LEFT, SDLK_LEFT, LCTRL),
          down(SDL_SCANCODE_RIGHT, SDLK_RIGHT, LCTRL)},
         {"S 04", "K 73 00", "K 74 00"}},
        {"Enter, Esc, Tab, Backspace",
         {down(SDL_SCANCODE_RETURN, SDLK_RETURN), down(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE),
          down(SDL_SCANCODE_TAB, SDLK_TAB), down(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE)},
         {"K 1C 0D", "K 01 1B", "K 0F 09", "K 0E 08"}},
        {"Shift+Tab",
         {down(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, LSHIFT), down(SDL_SCANCODE_TAB, SDLK_TAB, LSHIFT)},
         {"S 02", "K 0F 00"}},
        {"F1 and F10", {down(SDL_SCANCODE_F1, SDLK_F1), down(SDL_SCANCODE_F10, SDLK_F10)}, {"K 3B 00", "K 44 00"}},
        {"cursor and editing keys",
         {down(SDL_SCANCODE_HOME, SDLK_HOME), down(SDL_SCANCODE_UP, SDLK_UP), down(SDL_SCANCODE_PAGEUP, SDLK_PAGEUP),
          down(SDL_SCANCODE_LEFT, SDLK_LEFT), down(SDL_SCANCODE_RIGHT, SDLK_RIGHT), down(SDL_SCANCODE_END, SDLK_END),
          down(SDL_SCANCODE_DOWN, SDLK_DOWN), down(SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN),
          down(SDL_SCANCODE_INSERT, SDLK_INSERT), down(SDL_SCANCODE_DELETE, SDLK_DELETE)},
         {"K 47 00", "K 48 00", "K 49 00", "K 4B 00", "K 4D 00", "K 4F 00", "K 50 00", "K 51 00", "K 52 00",
          "K 53 00"}},
        {"keypad with Num Lock types digits", {down(SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NUM), text("7")},
         {"S 20", "K 47 37"}},
        {"keypad without Num Lock moves", {down(SDL_SCANCODE_KP_8, SDLK_KP_8), down(SDL_SCANCODE_KP_5, SDLK_KP_5)},
         {"K 48 00"}},
        {"keypad Enter", {down(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER)}, {"K 1C 0D"}},
        {"Caps Lock sets its flag once",
         {down(SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, KMOD_CAPS), up(SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, KMOD_CAPS),
          down(SDL_SCANCODE_A, 'a', KMOD_CAPS), text("A")},
         {"S 40", "K 1E 41"}},
        {"held key repeats", {down(SDL_SCANCODE_X, 'x'), text("x"), key(SDL_KEYDOWN, S(SDL_SCANCODE_X), 'x', 0, true),
                              text("x")},
         {"K 2D 78", "K 2D 78"}},
        {"text without a key: as typed on its key, or with scan code 0", {text("x"), text("ü")},
         {"K 2D 78", "K 00 81"}},
        {"a character the PC lacks types nothing",
         {down(SDL_SCANCODE_E, 'e', KMOD_MODE), text("€"), down(SDL_SCANCODE_A, 'a'), text("a")}, {"K 1E 61"}},
        {"the window's F11 never reaches the PC", {down(SDL_SCANCODE_F11, SDLK_F11), up(SDL_SCANCODE_F11, SDLK_F11)},
         {}},
    };
    // EXPECT lets the remaining cases run after a failure, and c.what tells which one failed.
    for (const Case& c : cases) EXPECT_EQ(run(c.events), c.expect) << c.what;
}

// Two results are kept apart: the return value is for the window itself, out is for the PC. All
// calls share one SdlKeys and one out, so the state of F11 carries over between them.
TEST(SdlKeys, F11TogglesFullScreenOncePerPress) {
    SdlKeys keys;
    std::vector<HostInput> out;
    EXPECT_EQ(sdl_keys_event(keys, down(SDL_SCANCODE_F11, SDLK_F11), out), SdlHostKey::Fullscreen);
    // A held key sends repeated presses; acting on them would flip the window in and out of full
    // screen for as long as F11 is down.
    EXPECT_EQ(sdl_keys_event(keys, key(SDL_KEYDOWN, SDL_SCANCODE_F11, SDLK_F11, 0, true), out), SdlHostKey::None);
    EXPECT_EQ(sdl_keys_event(keys, up(SDL_SCANCODE_F11, SDLK_F11), out), SdlHostKey::None);
    // F10 shows that only F11 is kept back: it asks nothing of the window and reaches the PC.
    EXPECT_EQ(sdl_keys_event(keys, down(SDL_SCANCODE_F10, SDLK_F10), out), SdlHostKey::None);
    // After four events there is one keystroke, F10's, so neither the presses of F11 nor its
    // release left anything. ASSERT guards the access to out[0].
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(show(out[0]), "K 44 00");
}

// Y and Z stand for positions on a US keyboard, whatever letters the layout puts there: 15 lies in
// the top letter row, 2C in the bottom one.
TEST(SdlKeys, ScanCodesFollowThePhysicalKeys) {
    struct Pair {
        SDL_Scancode sdl;
        uint8_t pc;
    };
    // Scan code 0 is the answer for keys without a mapping here, Print Screen and the left GUI
    // key. The extra key of European keyboards and F12 have codes beyond the 53 of Delete.
    const Pair pairs[] = {{SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_Q, 0x10}, {SDL_SCANCODE_Y, 0x15},
                          {SDL_SCANCODE_Z, 0x2C},      {SDL_SCANCODE_M, 0x32}, {SDL_SCANCODE_SPACE, 0x39},
                          {SDL_SCANCODE_NONUSBACKSLASH, 0x56}, {SDL_SCANCODE_F12, 0x58},
                          {SDL_SCANCODE_PRINTSCREEN, 0}, {SDL_SCANCODE_LGUI, 0}};
    for (const Pair& p : pairs) EXPECT_EQ(sdl_keys_scan(p.sdl), p.pc) << SDL_GetScancodeName(p.sdl);
}
