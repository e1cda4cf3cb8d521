// How host files appear to the program: DOS names and aliases, the
// directory search with its patterns and attribute masks, and the DTA.
#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

#include "pc/dos/dos_fixture.h"
#include "frakt/base/cp437.h"

namespace dos_test {
namespace {

using Names = std::set<std::string>;

// Adds nothing to DosTest, so that these tests carry their own suite name. They share one course:
// host files are laid out under c, boot_ok starts the PC on that folder, and interrupt 21h calls
// then show the DOS view, mostly through names, find and slurp. Tests that need control of the DTA
// fill Regs themselves.
class DosFind : public DosTest {};

TEST_F(DosFind, HostNamesAsTheProgramSeesThem) {
    struct Case {
        std::string host;
        std::string dos;  // code page 437
    };
    // Lower case folds to upper and ü to Ü (0x9A), while ß keeps its own code 0xE1; the literal is
    // split after \xE1 because the hex escape would take in the following E. A host name that does
    // not fit 8.3 gets a numbered alias: "two.dots.here" takes its extension from the last dot,
    // loses the other dot, and is cut to TWODOT~1.HER. The + and characters outside the code page
    // become underscores.
    const Case cases[] = {
        {"readme.txt", "README.TXT"},
        {"Mixed.Dat", "MIXED.DAT"},
        {"UPPER", "UPPER"},
        {"grüße.txt", "GR\x9A\xE1" "E.TXT"},
        {"a long name.text", "ALONGN~1.TEX"},
        {"toolongname.dat", "TOOLON~1.DAT"},
        {"a+b.dat", "A_B~1.DAT"},
        {"two.dots.here", "TWODOT~1.HER"},
        {"name.", "NAME~1"},
        {"日本.txt", "__~1.TXT"},
        {"€uro", "_URO~1"},
        {"x{1}.d~t", "X{1}.D~T"},
    };
    for (const auto& k : cases) put(c / k.host, "1");
    put(c / ".hidden", "dot files are not shown");
    boot_ok();
    Names want;
    for (const auto& k : cases) want.insert(k.dos);
    EXPECT_EQ(names("*.*", 0), want);
    for (const auto& k : cases) {
        // Each name leads back to its own host file, in any case.
        std::string lower;
        // The cast to unsigned char is needed because code page 437 bytes above 0x7F can be
        // negative as char, which tolower does not accept.
        for (char ch : k.dos) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_EQ(slurp(k.dos.c_str()), "1") << k.host;
        EXPECT_EQ(slurp(lower.c_str()), "1") << k.host;
    }
    // Error 3 is path not found, not the 2 that a well-formed but absent name gives.
    EXPECT_EQ(slurp(".hidden"), "<error 3>");
}

TEST_F(DosFind, CollidingNamesGetAliasesThatLast) {
    // Both names fold to README, so this needs a host file system that tells case apart.
    put(c / "Readme", "mixed");
    put(c / "README", "upper");
    put(c / "long file one.dat", "one");
    fs::create_directories(c / "Long Folder Name");
    put(c / "Long Folder Name" / "inner.txt", "inner");
    boot_ok();
    // The pattern has no extension, so LONGFI~1.DAT is not in this list; attribute 0x10 brings in
    // the folder.
    EXPECT_EQ(names("*", 0x10), (Names{"README", "README~1", "LONGFO~1"}));
    EXPECT_EQ(slurp("README"), "upper");
    EXPECT_EQ(slurp("readme~1"), "mixed");
    EXPECT_EQ(slurp("LONGFI~1.DAT"), "one");
    EXPECT_EQ(slurp("LONGFO~1\\INNER.TXT"), "inner");
    ASSERT_EQ(chdir("longfo~1"), 0);
    EXPECT_EQ(getcwd(), "LONGFO~1");
    std::string host;
    ASSERT_TRUE(pc_dos_current_host_dir(host));
    // equivalent asks whether both paths lead to the same folder, so a different spelling of the
    // path does not matter.
    EXPECT_TRUE(fs::equivalent(host, c / "Long Folder Name"));
    // The searches below use relative patterns and would otherwise look inside LONGFO~1.
    ASSERT_EQ(chdir("\\"), 0);

    // Names that turn up later are numbered on; nothing seen is renumbered.
    put(c / "readme", "lower");
    // Two spaces make this a different host file, but spaces are dropped from the alias, so it
    // competes for LONGFI~1.DAT and gets number 2.
    put(c / "long file  one.dat", "two");
    EXPECT_EQ(names("*.*", 0), (Names{"README", "README~1", "README~2", "LONGFI~1.DAT", "LONGFI~2.DAT"}));
    EXPECT_EQ(slurp("README~1"), "mixed");
    EXPECT_EQ(slurp("README~2"), "lower");
    EXPECT_EQ(slurp("LONGFI~1.DAT"), "one");
    EXPECT_EQ(slurp("LONGFI~2.DAT"), "two");

    // A vanished file gives its name back; the others keep theirs.
    fs::remove(c / "README");
    // README~1 is not promoted to the freed README; programs may still hold the alias they saw
    // earlier.
    EXPECT_EQ(names("*", 0), (Names{"README~1", "README~2"}));
    EXPECT_EQ(slurp("README"), "<error 2>");
    EXPECT_EQ(slurp("README~2"), "lower");
}

TEST_F(DosFind, ManyAliasesOfOneStem) {
    for (int i = 0; i < 12; ++i) put(c / ("same stem " + std::to_string(i) + ".txt"), std::to_string(i));
    boot_ok();
    Names got = names("*.TXT", 0);
    EXPECT_EQ(got.size(), 12u);
    EXPECT_TRUE(got.count("SAMEST~9.TXT"));
    // The whole stem stays within eight characters: six letters with "~9", but only five with
    // "~10".
    EXPECT_TRUE(got.count("SAMES~10.TXT"));
    EXPECT_TRUE(got.count("SAMES~12.TXT"));
    // Numbered in sorted order of the host names: "same stem 10" sorts before "same stem 2".
    EXPECT_EQ(slurp("SAMEST~1.TXT"), "0");
    // Aliases count from 1 and the contents from 0. The host names sort as 0, 1, 10, 11, 2, so the
    // third alias belongs to file 10.
    EXPECT_EQ(slurp("SAMEST~2.TXT"), "1");
    EXPECT_EQ(slurp("SAMEST~3.TXT"), "10");
}

TEST_F(DosFind, PatternsMatchAsOnDos) {
    for (const char* n : {"a.dat", "ab.dat", "abc.txt", "b", "bild.dat", "bild", "x1y22.dat", "x.d", "data.dt"})
        put(c / n, "");
    // Every search below uses attribute 0, so this folder must stay out even where "*" and "*.*"
    // would match its name.
    fs::create_directories(c / "sub");
    boot_ok();
    struct Case {
        const char* pattern;
        Names want;
    };
    const Case cases[] = {
        {"*.*", {"A.DAT", "AB.DAT", "ABC.TXT", "B", "BILD.DAT", "BILD", "X1Y22.DAT", "X.D", "DATA.DT"}},
        {"*", {"B", "BILD"}},  // only names without an extension
        {"*.dat", {"A.DAT", "AB.DAT", "BILD.DAT", "X1Y22.DAT"}},
        {"?.*", {"A.DAT", "B", "X.D"}},
        {"a?.dat", {"A.DAT", "AB.DAT"}},  // ? matches the blank padding too
        {"x?y*.dat", {"X1Y22.DAT"}},
        {"*.d?", {"X.D", "DATA.DT"}},
        {"*.d*", {"A.DAT", "AB.DAT", "BILD.DAT", "X1Y22.DAT", "X.D", "DATA.DT"}},
        {"b*x.*", {"B", "BILD.DAT", "BILD"}},  // what follows * in a field is ignored
        {"bild", {"BILD"}},
        {"BILD.DAT", {"BILD.DAT"}},
        {"nosuch.*", {}},
        {"*.", {"B", "BILD"}},
    };
    for (const auto& k : cases) EXPECT_EQ(names(k.pattern, 0), k.want) << k.pattern;
}

TEST_F(DosFind, AttributeMasks) {
    put(c / "file.dat", "12345");
    fs::create_directories(c / "sub" / "inner");
    put(c / "sub" / "x.dat", "");
    boot_ok();
    struct Case {
        const char* wanted;
        uint16_t attr;
        Names want;
    };
    // The mask adds kinds of entries to the plain files instead of selecting them, so 0x20
    // (archive) changes nothing. 0x16 is directory, system and hidden together. The dot entries
    // have no extension and so match "sub\\*", which X.DAT does not.
    const Case cases[] = {
        {"*.*", 0x00, {"FILE.DAT"}},
        {"*.*", 0x20, {"FILE.DAT"}},
        {"*.*", 0x10, {"FILE.DAT", "SUB"}},  // directories and files
        {"*.*", 0x16, {"FILE.DAT", "SUB"}},
        {"*.*", 0x08, {}},                   // no volume labels
        {"sub\\*.*", 0x10, {".", "..", "INNER", "X.DAT"}},
        {"sub\\*.*", 0x00, {"X.DAT"}},
        {"sub\\*", 0x10, {".", "..", "INNER"}},
        {"sub\\..", 0x10, {".."}},
        {"\\*.*", 0x10, {"FILE.DAT", "SUB"}},  // no dot entries in a root
        {"sub", 0x10, {"SUB"}},
        {"sub", 0x00, {}},
    };
    for (const auto& k : cases) EXPECT_EQ(names(k.wanted, k.attr), k.want) << k.wanted << " " << k.attr;
    for (const auto& e : find("*.*", 0x10)) {
        if (e.name == "SUB") {
            EXPECT_EQ(e.attr, 0x10);
        } else {
            EXPECT_EQ(e.attr, 0x20);
            EXPECT_EQ(e.size, 5u);
        }
    }
    for (const auto& e : find("sub\\*.*", 0x10)) {
        if (e.name != "X.DAT") {
            EXPECT_EQ(e.attr, 0x10) << e.name;
        }
    }
}

TEST_F(DosFind, SearchErrors) {
    put(c / "file.dat", "");
    boot_ok();
    struct Case {
        const char* wanted;
        uint16_t error;
    };
    // Error 2 means the folder was found but nothing in it matched. Error 3 covers a folder that
    // is missing or is really a file, and also a malformed pattern: an empty one, a stem over
    // eight characters, a second dot, a wildcard in the folder part or no name at the end.
    const Case cases[] = {
        {"*.*", 0},          {"nosuch.*", 2},      {"nosuch\\*.*", 3},    {"file.dat\\*.*", 3},
        {"", 3},             {"toolongname.*", 3}, {"a.b.c", 3},          {"Q:*.*", 3},
        {"*.*\\*.*", 3},     {"\\", 3},            {"a|b", 3},
    };
    for (const auto& k : cases) {
        // 99 is none of the expected codes, so it cannot pass for a result.
        uint16_t e = 99;
        find(k.wanted, 0x10, &e);
        EXPECT_EQ(e, k.error) << k.wanted;
    }
    uint8_t fresh[44] = {};
    // The previous DTA was a local array of find, which has returned, so a live one must be set
    // before the next call.
    set_dta(fresh);
    Regs r;
    r.set_ah(0x4F);  // find next without a search in this DTA
    EXPECT_EQ(err(dos(r)), 0x12);
}

TEST_F(DosFind, TheDtaHoldsTheEntry) {
    put(c / "stamp.dat", std::string(1234, 'x'));
    std::tm tm{};
    tm.tm_year = 1995 - 1900;
    tm.tm_mon = 6 - 1;
    tm.tm_mday = 17;
    tm.tm_hour = 13;
    tm.tm_min = 45;
    tm.tm_sec = 31;
    tm.tm_isdst = -1;
    // mktime reads the fields as local time, and the DTA is expected to show that same local time;
    // the -1 above lets it work out daylight saving.
    std::time_t t = std::mktime(&tm);
    struct timespec times[2] = {{t, 0}, {t, 0}};
    // The time is set after the contents are written, since writing would move it again.
    ASSERT_EQ(::utimensat(AT_FDCWD, (c / "stamp.dat").c_str(), times, 0), 0);
    put(c / "old.dat", "");
    struct timespec old[2] = {{0, 0}, {0, 0}};  // 1970: before DOS's dates
    ASSERT_EQ(::utimensat(AT_FDCWD, (c / "old.dat").c_str(), old, 0), 0);
    boot_ok();

    uint8_t dta[44];
    // The filler makes visible which bytes the search writes and which it leaves alone.
    std::memset(dta, 0xEE, sizeof dta);
    set_dta(dta);
    Regs r;
    r.set_ah(0x4E);
    r.ds = const_cast<char*>("stamp.dat");
    ASSERT_FALSE(dos(r).carry);
    Entry e = entry_of(dta);
    EXPECT_EQ(e.name, "STAMP.DAT");
    EXPECT_EQ(e.size, 1234u);
    EXPECT_EQ(e.attr, 0x20);
    EXPECT_EQ(e.date, (1995 - 1980) << 9 | 6 << 5 | 17);
    // DOS keeps seconds in units of two, so 31 becomes 15. The whole word is 26624 + 1440 + 15 =
    // 28079.
    EXPECT_EQ(e.time, 13 << 11 | 45 << 5 | 15);
    // The name field is 13 bytes from offset 30 and STAMP.DAT takes nine, so bytes 39 to 42 must
    // be zero.
    for (int i = 30 + 9; i < 43; ++i) EXPECT_EQ(dta[i], 0) << i;  // the name is zero-filled
    EXPECT_EQ(dta[43], 0xEE);  // and nothing is written past it

    Entry o = find("old.dat", 0).at(0);
    EXPECT_EQ(o.date, 1 << 5 | 1);  // 1980-01-01
    EXPECT_EQ(o.time, 0);
}

TEST_F(DosFind, SizesAboveFourGigabytesAreClamped) {
    {
        std::ofstream(c / "huge.dat");
    }
    // The shift is done in 64 bits. Five gigabytes cut to 32 bits would read as one, so the check
    // below tells clamping from truncation.
    fs::resize_file(c / "huge.dat", (uint64_t(5) << 30));  // sparse
    boot_ok();
    EXPECT_EQ(find("huge.dat", 0).at(0).size, 0xFFFFFFFFu);
}

TEST_F(DosFind, SearchesInTwoDtasRunSideBySide) {
    for (const char* n : {"a1", "a2", "a3", "b1", "b2"}) put(c / n, "");
    boot_ok();
    uint8_t one[44], two[44];
    auto first = [](uint8_t* dta, const char* wanted) {
        // The PC has one current DTA, so it must be switched before each call; the state of each
        // search stays in its own block.
        set_dta(dta);
        Regs r;
        r.set_ah(0x4E);
        r.ds = const_cast<char*>(wanted);
        return !dos(r).carry;
    };
    auto next = [](uint8_t* dta) {
        set_dta(dta);
        Regs r;
        r.set_ah(0x4F);
        return !dos(r).carry;
    };
    Names a, b;
    ASSERT_TRUE(first(one, "a*"));
    a.insert(entry_of(one).name);
    ASSERT_TRUE(first(two, "b*"));
    b.insert(entry_of(two).name);
    // The second search gives B2 in the first round and runs out in the second, while the first
    // still delivers A3. The later next(two) therefore also checks that a finished search stays
    // finished.
    while (next(one)) {
        a.insert(entry_of(one).name);
        if (next(two)) b.insert(entry_of(two).name);
    }
    EXPECT_EQ(a, (Names{"A1", "A2", "A3"}));
    EXPECT_EQ(b, (Names{"B1", "B2"}));
    EXPECT_FALSE(next(two));

    // The order is stable from one search to the next.
    std::vector<std::string> order1, order2;
    for (const auto& e : find("*", 0)) order1.push_back(e.name);
    for (const auto& e : find("*", 0)) order2.push_back(e.name);
    EXPECT_EQ(order1, order2);
}

TEST_F(DosFind, TheDtaAddressIsKept) {
    put(c / "one", "");
    boot_ok();
    uint8_t dta[44] = {};
    set_dta(dta);
    Regs g;
    g.set_ah(0x2F);
    g = dos(g);
    // es holds a host pointer and bx an offset to it, so only their sum is the address that was
    // set.
    EXPECT_EQ(static_cast<uint8_t*>(g.es) + g.bx, dta);
    Regs r;
    r.set_ah(0x4E);
    r.ds = const_cast<char*>("one");
    ASSERT_FALSE(dos(r).carry);
    EXPECT_EQ(entry_of(dta).name, "ONE");
}

TEST_F(DosFind, PipesAndDevicesAreNotListed) {
    ASSERT_EQ(::mkfifo((c / "pipe").c_str(), 0600), 0);
    put(c / "plain", "");
    boot_ok();
    EXPECT_EQ(names("*", 0x10), (Names{"PLAIN"}));
    // On the host, opening a pipe for reading waits for a writer, and opening it for writing waits
    // for a reader, so a plain host open would hang the test. Error 5 is access denied.
    EXPECT_EQ(open("pipe", 0), -5);  // refused at once, without blocking
    EXPECT_EQ(create("pipe"), -5);
    EXPECT_EQ(open("pipe", 1), -5);
}

}  // namespace
}  // namespace dos_test
