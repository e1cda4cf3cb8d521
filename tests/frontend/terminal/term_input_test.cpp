// The terminal's input decoder: key sequences of the usual terminals, text,
// mouse reports, Esc alone, answers to queries, split and broken input.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "frontend/terminal/term_input.h"
#include "pc/bios/keynames.h"

namespace {

// The inputs as a short text: "K13" a key by its KeyCode (character, else
// 256 + scan), "S08" the shift flags, "M80,40/1" the mouse, "Q" quit.
std::string describe(const std::vector<HostInput>& in) {
    std::string s;
    char buf[40];
    for (const HostInput& i : in) {
        if (!s.empty()) s += ' ';
        switch (i.kind) {
        case HostInput::Key:
            std::snprintf(buf, sizeof buf, "K%d", i.ch ? i.ch : 256 + i.scan);
            break;
        case HostInput::Shift:
            std::snprintf(buf, sizeof buf, "S%02X", i.shift);
            break;
        case HostInput::Mouse:
            std::snprintf(buf, sizeof buf, "M%d,%d/%d", i.x, i.y, i.buttons);
            break;
        case HostInput::Quit:
            std::snprintf(buf, sizeof buf, "Q");
            break;
        }
        s += buf;
    }
    return s;
}

// Keys with their BIOS words too: "K2884" style checks need the scan code.
std::string words(const std::vector<HostInput>& in) {
    std::string s;
    char buf[16];
    for (const HostInput& i : in)
        if (i.kind == HostInput::Key) {
            std::snprintf(buf, sizeof buf, "%s%02X%02X", s.empty() ? "" : " ", i.scan, i.ch);
            s += buf;
        }
    return s;
}

struct Fed {
    std::vector<HostInput> inputs;
    std::vector<TermReply> replies;
};

// Feeds the bytes in the pieces given (all at the same moment), then lets the
// deadline of whatever is left pass.
Fed feed_split(const std::string& bytes, const std::vector<std::size_t>& cuts, bool kitty = false) {
    TermDecoder d;
    d.key_events = kitty;
    TermInputOut out;
    std::size_t pos = 0;
    for (std::size_t c : cuts) {
        term_input_feed(d, reinterpret_cast<const uint8_t*>(bytes.data()) + pos, c - pos, 1000, out);
        pos = c;
    }
    term_input_feed(d, reinterpret_cast<const uint8_t*>(bytes.data()) + pos, bytes.size() - pos, 1000, out);
    term_input_expire(d, 1000 + TERM_SEQ_TIMEOUT_MS, out);
    return {out.inputs, out.replies};
}

Fed feed(const std::string& bytes, bool kitty = false) { return feed_split(bytes, {}, kitty); }

struct KeyCase {
    const char* bytes;
    const char* expect;
};

// The keys of the menus and dialogs in the encodings of xterm, VT220, rxvt
// and the Linux console.
const KeyCase KEYS[] = {
    {"\r", "K13"},
    {"\x1b", "K27"},
    {"\t", "K9"},
    {"\x1b[Z", "S02 K271 S00"},
    {"\x7f", "K8"},
    {"\x08", "K8"},
    {"\x1bOP", "K315"},       // F1: xterm
    {"\x1b[11~", "K315"},     //     VT220, rxvt
    {"\x1b[[A", "K315"},      //     Linux console
    {"\x1bOQ", "K316"},
    {"\x1b[12~", "K316"},
    {"\x1bOR", "K317"},
    {"\x1b[13~", "K317"},
    {"\x1bOS", "K318"},
    {"\x1b[[D", "K318"},
    {"\x1b[15~", "K319"},     // F5
    {"\x1b[[E", "K319"},
    {"\x1b[17~", "K320"},
    {"\x1b[18~", "K321"},
    {"\x1b[19~", "K322"},
    {"\x1b[20~", "K323"},
    {"\x1b[21~", "K324"},     // F10
    {"\x1b[A", "K328"},
    {"\x1bOA", "K328"},
    {"\x1b[D", "K331"},
    {"\x1b[C", "K333"},
    {"\x1b[B", "K336"},
    {"\x1bOB", "K336"},
    {"\x1b[H", "K327"},       // Home: xterm
    {"\x1bOH", "K327"},
    {"\x1b[1~", "K327"},      //       Linux console, VT220
    {"\x1b[7~", "K327"},      //       rxvt
    {"\x1b[F", "K335"},       // End
    {"\x1bOF", "K335"},
    {"\x1b[4~", "K335"},
    {"\x1b[8~", "K335"},
    {"\x1b[5~", "K329"},
    {"\x1b[6~", "K337"},
    {"\x1b[2~", "K338"},
    {"\x1b[3~", "K339"},
    {"\x1b[1;5D", "S04 K371 S00"},  // Ctrl+Left
    {"\x1b[1;5C", "S04 K372 S00"},  // Ctrl+Right
    {"\x1bOd", "S04 K371 S00"},     // rxvt
    {"\x1bOc", "S04 K372 S00"},
    {"\x1b[1;2A", "S02 K328 S00"},  // Shift+Up
    {"\x1b[a", "S02 K328 S00"},     // rxvt
    {"\x1b[5^", "S04 K388 S00"},    // rxvt Ctrl+PgUp
    {"\x1b[1;3P", "S08 K360 S00"},  // Alt+F1
    {"\x1b[15;5~", "S04 K354 S00"}, // Ctrl+F5
    {"\x1b[1;2Q", "S02 K341 S00"},  // Shift+F2
    {"\x15", "S04 K21 S00"},        // Ctrl+U
    {"\x19", "S04 K25 S00"},        // Ctrl+Y
    {"\x03", "S04 K3 S00"},         // Ctrl+C in raw mode: a key
    {"\x1b" "d", "S08 K288 S00"},   // Alt+D
    {"\x1b" "D", "S08 K288 S00"},
    {"\x1b" "z", "S08 K300 S00"},   // Alt+Z: the key labelled Z
    {"\x1b" "y", "S08 K277 S00"},
    {"\x1b" "1", "S08 K376 S00"},   // Alt+1
    {"\x1b" "0", "S08 K385 S00"},
    {"\x1b\x7f", "S08 K270 S00"},   // Alt+Backspace
    {"\x1b\x1b", "K27 K27"},
    {"a", "K97"},
    {"Z", "K90"},
    {" ", "K32"},
    {"\xc3\xa4", "K132"},           // ä
    {"\xc3\x9f", "K225"},           // ß
    {"\xc3\x84\xc3\xb6\xc3\x9c", "K142 K148 K154"},
    {"\xe2\x82\xac", ""},           // € is not in code page 437
    {"\xe2\x98\xba", ""},           // ☺ would type a control code
    {"\xf0\x9f\x98\x80", ""},       // nor an emoji
    // modifyOtherKeys (tmux's extended keys) and CSI u without key events.
    {"\x1b[27;5;100~", "S04 K4 S00"},
    {"\x1b[100;3u", "S08 K288 S00"},
};

}  // namespace

TEST(TermInput, KeysGiveTheirKeyCodes) {
    for (const KeyCase& k : KEYS) EXPECT_EQ(describe(feed(k.bytes).inputs), k.expect) << "bytes " << testing::PrintToString(std::string(k.bytes));
}

TEST(TermInput, ScanCodesAreTheBiosOnes) {
    const KeyCase cases[] = {
        {"\r", "1C0D"},   {"\x1b", "011B"},  {"\t", "0F09"},  {"a", "1E61"},   {"A", "1E41"},
        {"1", "0231"},    {"\x7f", "0E08"},  {"\x15", "1615"}, {"\xc3\xa4", "2884"}, {"\xc3\x9f", "0CE1"},
        {"\x1b" "d", "2000"}, {"\x1b[A", "4800"},
    };
    for (const KeyCase& k : cases) EXPECT_EQ(words(feed(k.bytes).inputs), k.expect) << testing::PrintToString(std::string(k.bytes));
}

TEST(TermInput, EverySequenceGivesTheSameKeysInAnyPieces) {
    std::mt19937 rng(42);
    std::string all;
    for (const KeyCase& k : KEYS) {
        const std::string b = k.bytes;
        all += b;
        const std::string whole = describe(feed(b).inputs);
        std::vector<std::size_t> bytewise;
        for (std::size_t i = 1; i < b.size(); ++i) bytewise.push_back(i);
        EXPECT_EQ(describe(feed_split(b, bytewise).inputs), whole) << testing::PrintToString(b);
    }
    // The whole table in one stream, cut at random places, gives the keys of
    // its parts one after the other. (Esc alone is left out: in one stream it
    // would join the next byte.)
    std::string stream, expect;
    for (const KeyCase& k : KEYS) {
        if (std::string(k.bytes) == "\x1b" || std::string(k.bytes) == "\x1b\x1b") continue;
        stream += k.bytes;
        const std::string e = describe(feed(k.bytes).inputs);
        if (!e.empty()) expect += (expect.empty() ? "" : " ") + e;
    }
    for (int round = 0; round < 200; ++round) {
        std::vector<std::size_t> cuts;
        for (std::size_t i = 1; i < stream.size(); ++i)
            if (rng() % 4 == 0) cuts.push_back(i);
        ASSERT_EQ(describe(feed_split(stream, cuts).inputs), expect) << "round " << round;
    }
}

TEST(TermInput, EscAloneWaitsForItsDeadline) {
    TermDecoder d;
    TermInputOut out;
    const uint8_t esc = 0x1b;
    term_input_feed(d, &esc, 1, 100, out);
    term_input_expire(d, 100 + TERM_ESC_TIMEOUT_MS - 1, out);
    EXPECT_EQ(describe(out.inputs), "") << "not yet";
    EXPECT_EQ(term_input_deadline(d), 100 + TERM_ESC_TIMEOUT_MS);
    term_input_expire(d, 100 + TERM_ESC_TIMEOUT_MS, out);
    EXPECT_EQ(describe(out.inputs), "K27");
    EXPECT_EQ(term_input_deadline(d), 0u);

    // The rest of a sequence in time: one key.
    out.clear();
    const std::string up = "[A";
    term_input_feed(d, &esc, 1, 200, out);
    term_input_feed(d, reinterpret_cast<const uint8_t*>(up.data()), up.size(), 210, out);
    EXPECT_EQ(describe(out.inputs), "K328");

    // A key typed after the deadline: Esc, then the key.
    out.clear();
    const uint8_t a = 'a';
    term_input_feed(d, &esc, 1, 300, out);
    term_input_feed(d, &a, 1, 300 + TERM_ESC_TIMEOUT_MS + 5, out);
    EXPECT_EQ(describe(out.inputs), "K27 K97");
}

TEST(TermInput, KittyKeyboardReportsAltPressAndRelease) {
    struct Case {
        const char* bytes;
        const char* expect;
    };
    const Case cases[] = {
        // Alt alone: down and up, so that it toggles the menu.
        {"\x1b[57443u\x1b[57443;1:3u", "S08 S00"},
        {"\x1b[57443;3:1u\x1b[57443;1:3u", "S08 S00"},
        // Alt+D: Alt down, the key, its release (ignored), Alt up.
        {"\x1b[57443u\x1b[100;3u\x1b[100;3:3u\x1b[57443;1:3u", "S08 K288 S00"},
        {"\x1b[57449u\x1b[122;3u\x1b[57449;1:3u", "S08 K300 S00"},  // right Alt + Z
        // Shift held: both flags; a shifted letter is its capital.
        {"\x1b[57441u\x1b[97;2;65u\x1b[57441;1:3u", "S02 K65 S00"},
        {"\x1b[97;2u", "S02 K65"},  // no Shift event: the key's modifiers set the flags
        {"\x1b[57447u\x1b[57447;1:3u", "S01 S00"},  // right Shift
        // Both Shift keys, the right one let go first: Shift is still held.
        {"\x1b[57441u\x1b[57447;2u\x1b[57447;2:3u\x1b[57441;1:3u", "S02 S03 S02 S00"},
        // Ctrl+C is the key 3; Ctrl+Left.
        {"\x1b[57442u\x1b[99;5u\x1b[57442;1:3u", "S04 K3 S00"},
        {"\x1b[57442u\x1b[1;5D\x1b[1;5:3D\x1b[57442;1:3u", "S04 K371 S00"},
        // Functional keys as escape codes; releases are dropped.
        {"\x1b[13u\x1b[13;1:3u", "K13"},
        {"\x1b[27u", "K27"},
        {"\x1b[9u", "K9"},
        {"\x1b[127u", "K8"},
        {"\x1b[A\x1b[1;1:3A", "K328"},
        {"\x1b[1;1:2A", "K328"},  // repeat
        {"\x1b[P", "K315"},
        {"\x1b[21~\x1b[21;1:3~", "K324"},
        {"\x1b[57414u", "K13"},   // keypad Enter
        {"\x1b[57399;129u", "K48"},  // keypad 0 with Num Lock
        // Text: the associated text wins.
        {"\x1b[228;1;228u", "K132"},  // ä
        {"\x1b[113;1;64u", "K64"},     // AltGr+Q on a German keyboard: @
        {"\x1b[57453u\x1b[57453;1:3u", ""},  // AltGr itself is no Alt
    };
    for (const Case& c : cases) EXPECT_EQ(describe(feed(c.bytes, true).inputs), c.expect) << testing::PrintToString(std::string(c.bytes));
}

TEST(TermInput, MouseReports) {
    struct Case {
        const char* bytes;
        const char* expect;
    };
    const Case cases[] = {
        {"\x1b[<0;11;6M", "M80,40/1"},                 // left press at column 10, row 5
        {"\x1b[<0;11;6M\x1b[<0;11;6m", "M80,40/1 M80,40/0"},
        {"\x1b[<35;12;6M", "M88,40/0"},                // motion, no button
        {"\x1b[<32;12;6M", "M88,40/1"},                // motion with the left button
        {"\x1b[<2;1;1M", "M0,0/2"},                    // right
        {"\x1b[<1;1;1M", "M0,0/4"},                    // middle
        {"\x1b[<0;5;5M\x1b[<2;5;5M\x1b[<0;5;5m", "M32,32/1 M32,32/3 M32,32/2"},
        {"\x1b[<64;5;5M\x1b[<65;5;5M", ""},            // wheel
        {"\x1b[<35;200;100M", "M639,199/0"},           // clamped
        {"\x1b[<35;5;5M\x1b[<35;5;5M", "M32,32/0"},    // unchanged: once
        {"\x1b[M +%", "M80,32/1"},                     // X10 encoding
        {"\x1b[M#+%", "M80,32/0"},
    };
    for (const Case& c : cases) EXPECT_EQ(describe(feed(c.bytes).inputs), c.expect) << testing::PrintToString(std::string(c.bytes));
    TermDecoder d;
    d.mouse = false;  // no mouse driver: nothing posted
    TermInputOut out;
    const std::string b = "\x1b[<0;11;6M";
    term_input_feed(d, reinterpret_cast<const uint8_t*>(b.data()), b.size(), 0, out);
    EXPECT_TRUE(out.inputs.empty());
}

namespace {

struct ReplyCase {
    const char* bytes;
    TermReply::Kind kind;
    const char* body;
};
const ReplyCase REPLIES[] = {
    {"\x1b[?62;4;22c", TermReply::Da1, "62;4;22"},
    {"\x1b[?1;2c", TermReply::Da1, "1;2"},
    {"\x1b[>41;380;0c", TermReply::Da2, "41;380;0"},
    {"\x1b[?2026;2$y", TermReply::ModeReport, "2026;2"},
    {"\x1b[?0u", TermReply::KittyFlags, "0"},
    {"\x1b[?31u", TermReply::KittyFlags, "31"},
    {"\x1b[24;80R", TermReply::Cursor, "24;80"},
    {"\x1b[1;5R", TermReply::Cursor, "1;5"},
    {"\x1b[?24;80;1R", TermReply::Cursor, "24;80;1"},
    {"\x1b]4;1;rgb:aaaa/0000/0000\x1b\\", TermReply::Osc, "4;1;rgb:aaaa/0000/0000"},
    {"\x1b]11;rgb:0000/0000/0000\x07", TermReply::Osc, "11;rgb:0000/0000/0000"},
    {"\x1bP1$r0;48:2::11:22:33m\x1b\\", TermReply::Dcs, "1$r0;48:2::11:22:33m"},
    {"\x1bP1+r524742=382F382F38\x1b\\", TermReply::Dcs, "1+r524742=382F382F38"},
    {"\x1bP0+r5463\x1b\\", TermReply::Dcs, "0+r5463"},
    {"\x1bP>|xterm(379)\x1b\\", TermReply::Dcs, ">|xterm(379)"},
    {"\x1b_Gi=31;OK\x1b\\", TermReply::Apc, "Gi=31;OK"},
    {"\x1b_Gi=31;ENOENT:no\x1b\\", TermReply::Apc, "Gi=31;ENOENT:no"},
    {"\x1b[8;25;80t", TermReply::Window, "8;25;80"},
    {"\x1b[6;13;6t", TermReply::Window, "6;13;6"},
    {"\x1b[4;325;480t", TermReply::Window, "4;325;480"},
    {"\x1b[1t", TermReply::Other, "1t"},
    {"\x1b[0n", TermReply::Other, "0n"},
};

}  // namespace

TEST(TermInput, RepliesAreSetApartAndNeverKeys) {
    for (const ReplyCase& c : REPLIES) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
        std::string b = c.bytes;
        std::vector<std::size_t> bytewise;
        for (std::size_t i = 1; i < b.size(); ++i) bytewise.push_back(i);
        for (const Fed& f : {feed(b), feed_split(b, bytewise), feed("a" + b + "b")}) {
            ASSERT_EQ(f.replies.size(), 1u);
            EXPECT_EQ(f.replies[0].kind, c.kind);
            EXPECT_EQ(f.replies[0].body, c.body);
        }
        EXPECT_EQ(describe(feed(b).inputs), "");
        EXPECT_EQ(describe(feed("a" + b + "b").inputs), "K97 K98");
    }
    // Focus reports are dropped too.
    EXPECT_EQ(describe(feed("\x1b[I\x1b[O").inputs), "");
}

TEST(TermInput, GarbageNeverCrashesAndLeavesRepliesAlone) {
    std::mt19937 rng(7);
    for (int round = 0; round < 3000; ++round) {
        std::string g;
        const int n = int(rng() % 40);
        for (int i = 0; i < n; ++i) {
            // Mostly the bytes sequences are made of.
            static const char pool[] = "\x1b[]P_O;:?<>$~^@uMmcRy0123456789\x07\\\x18\xc3\xa4\xe2\x82";
            g += rng() % 3 ? pool[rng() % (sizeof pool - 1)] : char(rng());
        }
        TermDecoder d;
        TermInputOut out;
        term_input_feed(d, reinterpret_cast<const uint8_t*>(g.data()), g.size(), 0, out);
        term_input_flush(d, out);
        // Whatever the garbage left behind, a reply after it is no key.
        out.clear();
        const ReplyCase& r = REPLIES[rng() % (sizeof REPLIES / sizeof REPLIES[0])];
        const std::string b = r.bytes;
        term_input_feed(d, reinterpret_cast<const uint8_t*>(b.data()), b.size(), 0, out);
        term_input_flush(d, out);
        for (const HostInput& in : out.inputs)
            ASSERT_NE(in.kind, HostInput::Key) << "garbage " << testing::PrintToString(g) << " then "
                                                << testing::PrintToString(b);
    }
}

TEST(TermInput, CutOffSequencesAreDroppedNotTyped) {
    // A reply cut off (the rest never comes) types nothing, and the next key
    // after the deadline is itself.
    for (const char* partial : {"\x1b[?62;4", "\x1b]4;1;rgb:aa", "\x1bP1$r0;48", "\x1b[<0;11"}) {
        TermDecoder d;
        TermInputOut out;
        const std::string b = partial;
        term_input_feed(d, reinterpret_cast<const uint8_t*>(b.data()), b.size(), 0, out);
        const uint8_t a = 'a';
        term_input_feed(d, &a, 1, TERM_SEQ_TIMEOUT_MS + 1, out);
        EXPECT_EQ(describe(out.inputs), "K97") << testing::PrintToString(b);
        EXPECT_TRUE(out.replies.empty());
    }
    // ESC and one byte alone are Alt and that key.
    EXPECT_EQ(describe(feed("\x1bO").inputs), "S08 K280 S00");
    EXPECT_EQ(describe(feed("\x1bP").inputs), "S08 K281 S00");
}

namespace {

// A decoder that waits for the answers to one batch of queries until 3 s.
constexpr uint64_t DUE_UNTIL = 3000;
TermDecoder awaiting() {
    TermDecoder d;
    d.answers_due = 1;
    d.answers_until = DUE_UNTIL;
    return d;
}

// Feeds `bytes` at `at`, first letting every deadline before it pass as the
// front end's timer would.
void feed_at(TermDecoder& d, const std::string& bytes, uint64_t at, TermInputOut& out) {
    for (uint64_t due = term_input_deadline(d); due != 0 && due <= at; due = term_input_deadline(d))
        term_input_expire(d, due, out);
    term_input_feed(d, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), at, out);
}

// What a terminal answers to the start's queries (xterm's kinds, DA1 last).
const char BATCH[] = "\x1b[?2026;0$y\x1b[?1036;2$y\x1bP1$r2 q\x1b\\\x1b]4;1;rgb:cdcd/0000/0000\x1b\\"
                     "\x1b_Gi=31;OK\x1b\\\x1b[6;13;6t\x1b[?64;1;2;6;9;22c";

}  // namespace

TEST(TermInput, AnswersDueAreNeverKeysHoweverLateAndSplit) {
    const std::string batch = BATCH;
    TermDecoder whole = awaiting();
    TermInputOut expect;
    feed_at(whole, batch, 300, expect);
    ASSERT_EQ(expect.replies.size(), 7u);
    EXPECT_EQ(whole.answers_due, 0) << "the device attributes end the batch";
    // Arriving after 0.3 s, cut at every byte, the rest after 10 ms to 1 s.
    for (std::size_t cut = 1; cut < batch.size(); ++cut)
        for (uint64_t gap : {10, 50, 100, 300, 600, 1000}) {
            SCOPED_TRACE(testing::Message() << "cut at " << cut << ", " << gap << " ms");
            TermDecoder d = awaiting();
            TermInputOut out;
            feed_at(d, batch.substr(0, cut), 300, out);
            feed_at(d, batch.substr(cut), 300 + gap, out);
            feed_at(d, "", 300 + gap + DUE_UNTIL, out);
            ASSERT_EQ(describe(out.inputs), "");
            ASSERT_EQ(out.replies.size(), expect.replies.size());
            for (std::size_t i = 0; i < out.replies.size(); ++i) {
                EXPECT_EQ(out.replies[i].kind, expect.replies[i].kind);
                EXPECT_EQ(out.replies[i].body, expect.replies[i].body);
            }
            EXPECT_EQ(d.answers_due, 0);
        }
}

TEST(TermInput, KeysWhileAnswersAreDue) {
    // Pieces (bytes at a time) fed to a decoder that waits for answers until
    // 3 s; then all deadlines pass.
    struct Piece {
        const char* bytes;
        uint64_t at;
    };
    struct Case {
        std::vector<Piece> pieces;
        const char* expect;
        uint64_t resolved_by;  // when the last key was out (0: at once)
    };
    const Case cases[] = {
        // Esc alone: held until the answers are in or their time is up.
        {{{"\x1b", 100}}, "K27", DUE_UNTIL},
        {{{"\x1b", 100}, {"\x1b[?62c", 500}}, "K27", 500},
        // The next byte cannot continue an answer: Esc and that key, as
        // without answers due (not Alt+X).
        {{{"\x1b", 100}, {"x", 300}}, "K27 K120", 300},
        {{{"\x1b", 100}, {"\xc3\xa4", 300}}, "K27 K132", 300},
        // In one piece, ESC x is Alt+X as always.
        {{{"\x1bx", 100}}, "S08 K301 S00", 0},
        // A key split after its ESC [ still is that key.
        {{{"\x1b[", 100}, {"A", 400}}, "K328", 400},
        // Keys that cannot begin an answer are not held.
        {{{"x", 100}, {"\x1bOP", 110}}, "K120 K315", 0},
        // After the batch's answer: Esc alone after the short wait.
        {{{"\x1b[?62c", 100}, {"\x1b", 200}}, "K27", 200 + TERM_ESC_TIMEOUT_MS},
        // After the time-out: the same.
        {{{"\x1b", DUE_UNTIL + 10}}, "K27", DUE_UNTIL + 10 + TERM_ESC_TIMEOUT_MS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.pieces[0].bytes)) + " ... " +
                     testing::PrintToString(std::string(c.pieces.back().bytes)));
        TermDecoder d = awaiting();
        TermInputOut out;
        for (const Piece& p : c.pieces) feed_at(d, p.bytes, p.at, out);
        if (c.resolved_by > c.pieces.back().at) {
            TermDecoder early_d = d;
            TermInputOut early = out;
            term_input_expire(early_d, c.resolved_by - 1, early);
            EXPECT_NE(describe(early.inputs), c.expect) << "not before its time";
        }
        term_input_expire(d, c.resolved_by, out);
        EXPECT_EQ(describe(out.inputs), c.expect);
    }
}

TEST(TermInput, WhileTheScreenIsHiddenOnlyReleasesReachThePc) {
    // (x, y, buttons) mouse records, shift flags and keys, each with whether
    // the screen is hidden; what the PC is given.
    struct Step {
        HostInput in;
        bool hidden;
        const char* gets;  // "" none
    };
    const HostInput shift_alt = pc_input_shift(0x08), shift_none = pc_input_shift(0x00),
                    shift_both = pc_input_shift(0x09), shift_left = pc_input_shift(0x01);
    const Step steps[] = {
        {pc_input_mouse(80, 40, 1), false, "M80,40/1"},   // pressed while shown
        {shift_alt, false, "S08"},
        {pc_input_key(0x2064), true, ""},                  // a key: dropped
        {pc_input_mouse(160, 80, 1), true, ""},           // moving with it held: dropped
        {pc_input_mouse(160, 80, 3), true, ""},           // another button pressed: dropped
        {pc_input_mouse(168, 80, 2), true, "M80,40/0"},   // the left one released: where the PC saw it
        {shift_both, true, ""},                            // Shift pressed: dropped
        {shift_left, true, "S00"},                         // Alt released: passes (Shift it never saw stays off)
        {pc_input_quit(), true, "Q"},
        {pc_input_mouse(168, 80, 0), false, "M168,80/0"}, // shown again: as ever
        {pc_input_key(0x2064), false, "K100"},
        {shift_none, false, "S00"},                        // shown: all as it comes
    };
    TermGate g;
    for (const Step& s : steps) {
        SCOPED_TRACE(describe({s.in}) + (s.hidden ? " hidden" : " shown"));
        HostInput pass;
        const bool passes = term_gate_pass(g, s.in, s.hidden, pass);
        EXPECT_EQ(passes ? describe({pass}) : "", s.gets);
    }
}
