// The drive, directory and path services: the name rules, the path split,
// and what typed text does to the current drive, directory and mask.
#include "frakt/support/path.h"

#include "pc/dos/dos_fixture.h"

namespace {

using dos_test::DosTest;
namespace fs = std::filesystem;

TEST(PathNameValid, Rules) {
    struct Case {
        const char* name;
        uint8_t wildcards;
        int valid;
    };
    // A name has at most 8 characters, then optionally one full stop and up to 3 more. The part
    // before the stop may be empty (".dat"), but the whole may not. Blanks and bytes above 7Fh are
    // allowed, while * and ? pass only with wildcards set.
    const Case cases[] = {
        {"*.*", 1, 1},          {"fraktmp.dat", 1, 1},  {".dat", 1, 1},        {"x?.da*", 1, 1},
        {"abcdefgh", 1, 1},     {"abcdefgh.", 1, 1},    {"abcdefgh.ijk", 1, 1}, {"a\\b", 0, 1},
        {"abcdefghi", 1, 0},    {"a.b.c", 1, 0},        {"name.html", 1, 0},   {"a:b", 1, 0},
        {"", 1, 0},             {"x?.dat", 0, 0},       {"*.*", 0, 0},         {"abcdefghi.jk", 1, 0},
        {"a+b.dat", 1, 0},      {"a b.dat", 1, 1},      {"[x].dat", 1, 0},     {"abcdefgh.ijkl", 1, 0},
        {"123456789012", 1, 0}, {"\xE1\x84.dat", 1, 1}, {"a|b", 1, 0},         {"a=b", 1, 0},
    };
    for (const auto& k : cases)
        EXPECT_EQ(path_name_valid(k.name, k.wildcards), k.valid) << k.name << " " << int(k.wildcards);
    // The list includes * and ?, which the wildcards argument lets through, but not the backslash,
    // which is why "a\\b" counts as valid above.
    EXPECT_EQ(std::string(PATH_BAD_CHARS), "\"?*/[]{}<>+=,;.:|");
}

TEST(PathSplit, Parts) {
    struct Case {
        const char* path;
        const char *drive, *dir, *name, *ext;
        int flags;
    };
    // The flags add up from 0x10 drive, 0x08 directory, 0x04 name, 0x02 extension and 0x01
    // wildcard: a full path gives 0x1E, "*.pcx" gives 0x07. Leading blanks are skipped, the last
    // full stop starts the extension, and a final "." or ".." belongs to the directory. Names are
    // cut to 8 characters, extensions to 4 with their stop.
    const Case cases[] = {
        {"C:\\DATA\\BILD.DAT", "C:", "\\DATA\\", "BILD", ".DAT", 0x1E},
        {"bild.dat", "", "", "bild", ".dat", 0x06},
        {"  a:x", "a:", "", "x", "", 0x14},
        {"..", "", "..", "", "", 0x08},
        {"\\DATA\\..", "", "\\DATA\\..", "", "", 0x08},
        {".", "", ".", "", "", 0x08},
        {"a.b.c", "", "", "a.b", ".c", 0x06},
        {"toolongname.html", "", "", "toolongn", ".htm", 0x06},
        {"*.pcx", "", "", "*", ".pcx", 0x07},
        {"x?y*.dat", "", "", "x?y*", ".dat", 0x07},
        {"C:\\DOS\\", "C:", "\\DOS\\", "", "", 0x18},
        {"\\", "", "\\", "", "", 0x08},
        {"", "", "", "", "", 0},
        {".dat", "", "", "", ".dat", 0x02},
        {"dir.x\\name", "", "dir.x\\", "name", "", 0x0C},
    };
    for (const auto& k : cases) {
        PathParts p;
        int flags = path_split(k.path, p);
        EXPECT_STREQ(p.drive, k.drive) << k.path;
        EXPECT_STREQ(p.dir, k.dir) << k.path;
        EXPECT_STREQ(p.name, k.name) << k.path;
        EXPECT_STREQ(p.ext, k.ext) << k.path;
        EXPECT_EQ(flags, k.flags) << k.path;
    }
    // An overlong directory is cut to 65 characters.
    std::string deep = "\\" + std::string(100, 'a') + "\\x";
    PathParts p;
    path_split(deep.c_str(), p);
    // The directory given has 102 characters, both backslashes included.
    EXPECT_EQ(std::strlen(p.dir), 65u);
}

// A small C: with files and directories in the root, and a second drive D: holding only WORK. The
// host names are lower case, while DOS reports them in upper case.
class PathServices : public DosTest {
protected:
    // The order matters: the base class comes first because its paths are used here, and boot_ok()
    // last so that the files and the D: setting are in place when the PC starts.
    void SetUp() override {
        DosTest::SetUp();
        fs::create_directories(c / "dos");
        fs::create_directories(c / "sub");
        put(c / "readme", "r");
        put(c / "bild.dat", "b");
        put(c / "data" / "readme", "d");
        fs::create_directories(tmp / "d" / "work");
        env["FRAKT_DRIVE_D"] = (tmp / "d").string();
        boot_ok();
    }
    static std::string where() {
        char buf[81];
        path_current(buf);
        return buf;
    }
};

TEST_F(PathServices, DrivesAndSearches) {
    // Drives are numbered from 0, so 2 is C: and 3 is D:.
    EXPECT_EQ(drv_get_current(), 2);
    drv_set_current(3);
    EXPECT_EQ(drv_get_current(), 3);
    drv_set_current(16);  // no such drive
    EXPECT_EQ(drv_get_current(), 3);
    drv_set_current(0x102);  // low 8 bits: C:
    EXPECT_EQ(drv_get_current(), 2);

    DirDta dta;
    // The search calls put each hit into the registered DirDta, so it must be set before the first
    // search and stay alive while the search goes on.
    dir_set_dta(&dta);
    std::set<std::string> found;
    // The attribute adds directories to the ordinary files rather than selecting them alone, as
    // the found set shows.
    for (int ok = dir_find_first("*.*", DIR_ATTR_DIRECTORY); ok; ok = dir_find_next()) {
        found.insert(dta.name);
        if (std::string(dta.name) == "BILD.DAT") {
            EXPECT_EQ(dta.attr, DIR_ATTR_ARCHIVE);
            EXPECT_EQ(dir_dta_size(dta), 1u);
        }
    }
    EXPECT_EQ(found, (std::set<std::string>{"BILD.DAT", "DATA", "DOS", "README", "SUB"}));
    EXPECT_EQ(dir_find_first("*.pcx", 0), 0);
    // After a first search without a hit there is nothing to continue, and the next call fails
    // too.
    EXPECT_EQ(dir_find_next(), 0);

    EXPECT_EQ(dir_change("data"), 1);
    EXPECT_EQ(where(), "C:\\DATA");
    EXPECT_EQ(dir_change("nosuch"), 0);
    EXPECT_EQ(dir_change("\\"), 1);
    EXPECT_EQ(where(), "C:\\");
}

TEST_F(PathServices, FileExists) {
    struct Case {
        const char* name;
        uint8_t exists;
    };
    // Only an existing plain file without a full stop in its name counts. Directories, wildcards
    // that would match and an empty name give 0, while a directory in front of the name is
    // accepted.
    const Case cases[] = {
        {"readme", 1}, {"README", 1}, {"bild.dat", 0},  // every name with a full stop
        {"dos", 0},    {"nosuch", 0}, {"read*", 0},     {"data\\readme", 1}, {"", 0},
    };
    DirDta mine;
    for (const auto& k : cases) {
        dir_set_dta(&mine);
        EXPECT_EQ(path_file_exists(k.name), k.exists) << k.name;
        Regs r;
        // DOS function 2Fh returns the current transfer address in ES:BX.
        r.set_ah(0x2F);
        pc_int(0x21, r);
        // The check does not leave the caller's DirDta registered, so a caller with a search of
        // its own has to call dir_set_dta() again afterwards.
        EXPECT_NE(static_cast<uint8_t*>(r.es) + r.bx, reinterpret_cast<uint8_t*>(&mine)) << k.name;
    }
}

TEST_F(PathServices, ApplyWhatWasTyped) {
    struct Case {
        const char* start;   // current directory of C: before
        int start_drive;
        const char* typed;
        // 1 means an existing file was named and path now holds its full name; 0 means the drive,
        // directory or mask was taken over as far as possible; -1 means the drive or directory
        // could not be reached, and everything stays as it was.
        int16_t result;
        const char* mask;    // the mask afterwards ("*.dat" unchanged)
        const char* path;    // the path afterwards (result 1), else null
        const char* now;     // the current drive and directory afterwards
    };
    // "D:\\WORK\\*.txt" goes through every step: the drive becomes D:, the directory \WORK and the
    // mask *.txt. An invalid name such as "a+b.dat" turns the mask into *.*, an overlong one is
    // cut to 8 characters. "bild.dat" exists but gives 0, because path_file_exists() refuses names
    // with a full stop.
    const Case cases[] = {
        {"\\", 2, "", 0, "*.dat", nullptr, "C:\\"},
        {"\\SUB", 2, "..", 0, "*.dat", nullptr, "C:\\"},
        {"\\", 2, "..", -1, "*.dat", nullptr, "C:\\"},
        {"\\SUB", 3, "C:\\DOS\\", 0, "*.dat", nullptr, "C:\\DOS"},
        {"\\SUB", 2, "*.pcx", 0, "*.pcx", nullptr, "C:\\SUB"},
        {"\\", 2, "x?y*.dat", 0, "x?y*.dat", nullptr, "C:\\"},
        {"\\", 2, "toolongname.dat", 0, "toolongn.dat", nullptr, "C:\\"},
        {"\\", 2, "a+b.dat", 0, "*.*", nullptr, "C:\\"},
        {"\\", 2, "a.b.c", 0, "*.*", nullptr, "C:\\"},
        {"\\", 2, "\\NOSUCH\\a.dat", -1, "*.dat", nullptr, "C:\\"},
        {"\\", 2, "readme", 1, "readme", "C:\\readme", "C:\\"},
        {"\\", 2, "  readme", 1, "readme", "C:\\readme", "C:\\"},
        {"\\", 2, "data\\readme", 1, "readme", "C:\\DATA\\readme", "C:\\DATA"},
        {"\\", 2, "bild.dat", 0, "bild.dat", nullptr, "C:\\"},
        {"\\", 2, "nosuch.dat", 0, "nosuch.dat", nullptr, "C:\\"},
        {"\\", 2, "sub", 0, "sub", nullptr, "C:\\"},  // a plain name; directories are no files
        {"\\SUB", 2, "\\", 0, "*.dat", nullptr, "C:\\"},
        {"\\SUB", 2, "d:", 0, "*.dat", nullptr, "D:\\"},
        {"\\", 2, "D:\\WORK\\*.txt", 0, "*.txt", nullptr, "D:\\WORK"},
        {"\\", 2, "Q:\\SUB\\x.dat", -1, "*.dat", nullptr, "C:\\"},  // never C:'s \SUB instead
        {"\\", 2, "q:readme", -1, "*.dat", nullptr, "C:\\"},         // nor C:'s README
        {"\\SUB", 2, "q:", 0, "*.dat", nullptr, "C:\\SUB"},         // a missing drive alone: nothing changes
        {"\\", 2, "a:", 0, "*.dat", nullptr, "A:\\"},  // selecting touches nothing yet
        {"\\", 2, ".dat", 0, "*.dat", nullptr, "C:\\"},
    };
    for (const auto& k : cases) {
        // The start directory belongs to C:, so C: must be current before dir_change(); only then
        // is the drive of the case selected.
        drv_set_current(2);
        ASSERT_EQ(dir_change(k.start), 1) << k.start;
        drv_set_current(k.start_drive);
        char path[81], mask[81];
        // path_apply() works on both buffers in place, so each case needs fresh copies.
        std::strcpy(path, k.typed);
        std::strcpy(mask, "*.dat");
        EXPECT_EQ(path_apply(path, mask), k.result) << k.typed;
        EXPECT_STREQ(mask, k.mask) << k.typed;
        // Without a result of 1 the path must still be exactly what was typed.
        EXPECT_STREQ(path, k.path ? k.path : k.typed) << k.typed;
        // For the diskette drive only the drive number is compared, without asking for a directory
        // there.
        if (std::string(k.now) == "A:\\") {
            EXPECT_EQ(drv_get_current(), 0);
        } else {
            EXPECT_EQ(where(), k.now) << k.typed;
        }
        // One case leaves D: in \WORK. Going back to its root keeps the cases independent of their
        // order; C: is reset at the top of the loop.
        dir_change("D:\\");
    }
}

TEST_F(PathServices, TheLongestTypedPathFitsTheBuffers) {
    // The deepest directory DOS allows (64 characters) and a name of eight:
    // the full path never passes the 81-byte buffers.
    fs::path p = c;
    std::string typed;
    // Six names of 8 characters with a backslash each make 54, the last directory adds 9, and the
    // leading backslash of the full path brings it to 64.
    for (int i = 0; i < 6; ++i) {
        p /= "dir" + std::to_string(i) + "xxxx";
        typed += "dir" + std::to_string(i) + "xxxx\\";
    }
    p /= "abcdefg.e";
    typed += "abcdefg.e\\abcdefgh";
    fs::create_directories(p);
    put(p / "abcdefgh", "x");
    char path[81 + 8], mask[81 + 8];
    // The 8 bytes behind the 81 usable ones are filled with a mark that has to survive the call.
    std::memset(path, '#', sizeof path);
    std::memset(mask, '#', sizeof mask);
    std::strcpy(path, typed.c_str());
    mask[0] = 0;
    EXPECT_EQ(path_apply(path, mask), 1);
    // The drive, the directory, a backslash and the name add up to 75 characters, although the
    // typed text was relative and had 72.
    EXPECT_EQ(std::strlen(path), 2u + 64 + 1 + 8);
    EXPECT_EQ(path[81 + 7], '#');
    EXPECT_EQ(mask[81 + 7], '#');
    EXPECT_STREQ(mask, "abcdefgh");
}

// The answer 3 tells DOS to fail the call, so the error comes back to the caller without a box
// waiting for a key.
uint8_t give_up(uint16_t, uint16_t, uint16_t, uint16_t) { return 3; }

TEST_F(PathServices, AGivenUpCriticalErrorIsAFailedSearch) {
    pc_set_crit_handler(&give_up);
    char path[81] = "a:", mask[81] = "*.dat";
    // Choosing the empty drive works, since nothing is read from it yet; the searches that follow
    // are what raise the critical error.
    EXPECT_EQ(path_apply(path, mask), 0);
    DirDta dta;
    dir_set_dta(&dta);
    EXPECT_EQ(dir_find_first("*.*", DIR_ATTR_DIRECTORY), 0);
    // C: has a file of this name, but A: is the current drive now, so the search goes there and
    // fails.
    EXPECT_EQ(path_file_exists("readme"), 0);
    char here[81];
    path_current(here);
    EXPECT_STREQ(here, "A:\\");
    // A typed drive leads back from the empty one, and the file is then found on C: as usual.
    std::strcpy(path, "c:readme");
    EXPECT_EQ(path_apply(path, mask), 1);  // and everything goes on
    EXPECT_STREQ(path, "C:\\readme");
}

}  // namespace
