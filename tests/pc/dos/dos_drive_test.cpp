// Drives and current directories of the emulated DOS: mapping letters to
// host folders, selecting drives, changing and reading the current
// directory.
#include "pc/dos/dos_fixture.h"

namespace dos_test {
namespace {

class DosDrives : public DosTest {
protected:
    fs::path d;
    void SetUp() override {
        DosTest::SetUp();
        d = tmp / "d";
        fs::create_directories(c / "Sub" / "deeper");
        fs::create_directories(c / "other");
        fs::create_directories(d / "work");
        put(c / "file.txt", "x");
        env["FRAKT_DRIVE_D"] = d.string();
    }
};

TEST_F(DosDrives, CIsTheStartFolderAndCurrent) {
    boot_ok();
    EXPECT_EQ(current_drive(), 2);
    EXPECT_EQ(getcwd(), "");
    std::string host;
    ASSERT_TRUE(pc_dos_current_host_dir(host));
    EXPECT_TRUE(fs::equivalent(host, c));
}

TEST_F(DosDrives, FraktDriveCReplacesTheStartFolder) {
    env["FRAKT_DRIVE_C"] = d.string();
    boot_ok();
    EXPECT_EQ(names("*.*", 0x10), (std::set<std::string>{"WORK"}));
}

TEST_F(DosDrives, RelativeMappingIsTakenFromTheStartFolder) {
    env["FRAKT_DRIVE_E"] = "Sub";
    boot_ok();
    EXPECT_EQ(names("E:*.*", 0x10), (std::set<std::string>{"DEEPER"}));
}

TEST_F(DosDrives, BadMappingsStopTheStart) {
    struct Case {
        const char* var;
        std::string value;
    };
    put(tmp / "plain", "not a folder");
    const Case cases[] = {
        {"FRAKT_DRIVE_D", (tmp / "missing").string()},
        {"FRAKT_DRIVE_Z", (tmp / "plain").string()},
        {"FRAKT_DRIVE_A", (tmp / "plain").string()},  // a diskette folder may be missing, not a file
        {"FRAKT_DRIVE_C", (tmp / "missing").string()},
    };
    for (const auto& k : cases) {
        env.clear();
        env[k.var] = k.value;
        std::string error;
        EXPECT_FALSE(boot(&error)) << k.var;
        EXPECT_NE(error.find(k.var), std::string::npos) << error;
    }
    env.clear();
    env["FRAKT_DRIVE_A"] = (tmp / "missing").string();
    env["FRAKT_DRIVE_B"] = "";
    EXPECT_TRUE(boot());
}

TEST_F(DosDrives, SelectingDrives) {
    boot_ok();
    EXPECT_EQ(select_drive(3), 5);  // D: is mapped; LASTDRIVE stays E
    EXPECT_EQ(current_drive(), 3);
    select_drive(16);  // Q: is no drive
    EXPECT_EQ(current_drive(), 3);
    select_drive(200);
    EXPECT_EQ(current_drive(), 3);
    select_drive(0);  // the empty diskette drive may be selected
    EXPECT_EQ(current_drive(), 0);
    std::string host;
    EXPECT_FALSE(pc_dos_current_host_dir(host));
    select_drive(2);
    EXPECT_EQ(current_drive(), 2);
}

TEST_F(DosDrives, LastDriveFollowsTheHighestMapping) {
    env["FRAKT_DRIVE_X"] = d.string();
    boot_ok();
    EXPECT_EQ(select_drive(2), 24);
}

TEST_F(DosDrives, ChangeDirectoryRules) {
    boot_ok();
    struct Case {
        const char* start;  // made current first
        const char* path;
        uint16_t error;
        const char* cwd;    // current directory of C: afterwards
    };
    const Case cases[] = {
        {"\\", "SUB", 0, "SUB"},
        {"\\", "sub\\DEEPER", 0, "SUB\\DEEPER"},
        {"\\", "Sub/deeper", 0, "SUB\\DEEPER"},
        {"\\", "C:\\SUB\\", 0, "SUB"},
        {"\\", "c:sub", 0, "SUB"},
        {"\\SUB", "deeper", 0, "SUB\\DEEPER"},
        {"\\SUB\\DEEPER", "..", 0, "SUB"},
        {"\\SUB\\DEEPER", "..\\..", 0, ""},
        {"\\SUB\\DEEPER", "\\", 0, ""},
        {"\\SUB\\DEEPER", "..\\..\\OTHER", 0, "OTHER"},
        {"\\SUB", ".", 0, "SUB"},
        {"\\SUB", "..\\sub\\.\\deeper", 0, "SUB\\DEEPER"},
        {"\\", "..", 3, ""},
        {"\\SUB", "..\\..", 3, "SUB"},
        {"\\SUB", "\\NOSUCH", 3, "SUB"},
        {"\\SUB", "file.txt", 3, "SUB"},
        {"\\SUB", "\\file.txt", 3, "SUB"},
        {"\\SUB", "", 3, "SUB"},
        {"\\SUB", "SUB\\\\DEEPER", 3, "SUB"},
        {"\\SUB", "\\SU?", 3, "SUB"},
        {"\\SUB", "\\toolongname", 3, "SUB"},
        {"\\SUB", "Q:\\", 3, "SUB"},
        {"\\SUB", "...", 3, "SUB"},
    };
    for (const auto& k : cases) {
        ASSERT_EQ(chdir(k.start), 0) << k.start;
        EXPECT_EQ(chdir(k.path), k.error) << k.path;
        EXPECT_EQ(getcwd(), k.cwd) << k.path;
    }
}

TEST_F(DosDrives, EachDriveHasItsOwnDirectory) {
    boot_ok();
    ASSERT_EQ(chdir("SUB"), 0);
    EXPECT_EQ(chdir("D:WORK"), 0);  // relative to D:'s own directory
    EXPECT_EQ(current_drive(), 2);  // a change on another drive does not select it
    EXPECT_EQ(getcwd(), "SUB");
    EXPECT_EQ(getcwd(4), "WORK");
    select_drive(3);
    EXPECT_EQ(getcwd(), "WORK");
    EXPECT_EQ(getcwd(3), "SUB");
    EXPECT_EQ(chdir("C:..\\OTHER"), 0);
    EXPECT_EQ(getcwd(3), "OTHER");
    std::string host;
    ASSERT_TRUE(pc_dos_current_host_dir(host));
    EXPECT_TRUE(fs::equivalent(host, d / "work"));
}

TEST_F(DosDrives, ReadingTheDirectoryOfABadDrive) {
    boot_ok();
    uint16_t e = 0;
    getcwd(17, &e);  // Q:
    EXPECT_EQ(e, 0x0F);
    getcwd(27, &e);
    EXPECT_EQ(e, 0x0F);
}

TEST_F(DosDrives, DirectoryPathsStayWithinSixtyFourCharacters) {
    // Six levels of eight characters and one "ABCDEFG.E" make
    // "\AAAAAAA1\...\ABCDEFG.E", 64 characters with the leading backslash:
    // the longest DOS lets a current directory be. "ABCDEFGH.E" is one more.
    fs::path p = c;
    for (int i = 1; i <= 6; ++i) p /= "aaaaaaa" + std::to_string(i);
    fs::create_directories(p / "abcdefg.e");
    fs::create_directories(p / "abcdefgh.e" / "x");
    boot_ok();
    std::string want;
    for (int i = 1; i <= 6; ++i) {
        std::string name = "AAAAAAA" + std::to_string(i);
        ASSERT_EQ(chdir(name.c_str()), 0) << i;
        want += (want.empty() ? "" : "\\") + name;
    }
    EXPECT_EQ(chdir("ABCDEFGH.E"), 3);
    EXPECT_EQ(find("ABCDEFGH.E\\*.*", 0x10).size(), 0u);
    EXPECT_EQ(names("*.*", 0x10).count("ABCDEFGH.E"), 1u);  // still listed, as on DOS
    ASSERT_EQ(chdir("ABCDEFG.E"), 0);
    want += "\\ABCDEFG.E";
    char buf[80];
    std::memset(buf, '#', sizeof buf);
    Regs r;
    r.set_ah(0x47);
    r.ds = buf;
    r = dos(r);
    ASSERT_FALSE(r.carry);
    EXPECT_EQ(std::string(buf), want);
    EXPECT_EQ(std::strlen(buf), 63u);
    EXPECT_EQ(buf[64], '#');  // nothing past the 64-byte buffer
    EXPECT_EQ(chdir("..\\ABCDEFGH.E\\X"), 3);
    EXPECT_EQ(getcwd(), want);
}

TEST_F(DosDrives, OverlongAndOddPathsAreRefused) {
    boot_ok();
    std::string longest(200, 'A');
    std::string many;
    for (int i = 0; i < 40; ++i) many += "SUB\\..\\";
    many += "SUB";  // a path above 127 characters
    const std::string cases[] = {longest, many, std::string("\xFF\xFF"), std::string("SUB\x01"), "C:", "C"};
    for (const auto& p : cases) EXPECT_EQ(chdir(p.c_str()), 3) << p;
    EXPECT_EQ(getcwd(), "");
    Regs r;
    r.set_ah(0x3B);  // no buffer at all
    EXPECT_EQ(err(dos(r)), 3);
}

// The current directory is the very folder made current. When its DOS path
// no longer leads to that folder (removed, replaced, renamed away, a folder
// of another name now under its alias) a call on it fails as for a missing
// path and nothing is done anywhere else; its name stays current, as on
// DOS, other paths still work, and it works again once its path leads to
// that folder again.
TEST_F(DosDrives, ACurrentDirectoryThatIsGoneActsNowhereElse) {
    struct Case {
        const char* name;
        const char* cwd;  // made current
        void (*change)(const fs::path& c);
        void (*undo)(const fs::path& c);  // puts the very folder back, or null
    };
    const Case cases[] = {
        {"Removed", "SUB\\DEEPER", [](const fs::path& c) { fs::remove(c / "Sub" / "deeper"); }, nullptr},
        {"ReplacedUnderItsName", "SUB\\DEEPER",
         [](const fs::path& c) {
             fs::remove(c / "Sub" / "deeper");
             fs::create_directory(c / "Sub" / "deeper");
         },
         nullptr},
        {"AnotherUnderItsAlias", "MYPICS~1",
         [](const fs::path& c) {
             fs::remove(c / "my pics");
             fs::create_directory(c / "m ypics");
         },
         nullptr},
        {"RenamedAway", "SUB\\DEEPER", [](const fs::path& c) { fs::rename(c / "Sub" / "deeper", c / "moved"); },
         [](const fs::path& c) { fs::rename(c / "moved", c / "Sub" / "deeper"); }},
        {"ParentRenamed", "SUB\\DEEPER", [](const fs::path& c) { fs::rename(c / "Sub", c / "Sub2"); },
         [](const fs::path& c) { fs::rename(c / "Sub2", c / "Sub"); }},
    };
    auto tree = [this] {
        std::string out;
        for (const auto& e : fs::recursive_directory_iterator(c)) out += e.path().lexically_relative(c).string() + " ";
        return out;
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        fs::create_directories(c / "my pics");
        boot_ok();
        ASSERT_EQ(chdir(k.cwd), 0);
        k.change(c);
        const std::string before = tree();
        EXPECT_EQ(create("fraktmp.dat"), -3);
        EXPECT_EQ(pc_freplace("fraktmp.dat"), nullptr);
        EXPECT_EQ(open("file.txt", 0), -3);
        EXPECT_EQ(pc_frename("fraktmp.dat", "bild.dat"), -1);
        uint16_t e = 0;
        find("*.*", 0x10, &e);
        EXPECT_EQ(e, 3);
        EXPECT_EQ(chdir("."), 3);
        EXPECT_EQ(getcwd(), k.cwd);
        std::string host;
        EXPECT_FALSE(pc_dos_current_host_dir(host));
        EXPECT_EQ(tree(), before) << "nothing written anywhere";
        if (k.undo) {
            k.undo(c);
            const int h = create("fraktmp.dat");
            EXPECT_GE(h, 0);
            close(h);
            EXPECT_TRUE(fs::exists(c / "Sub" / "deeper" / "fraktmp.dat"));
            fs::remove(c / "Sub" / "deeper" / "fraktmp.dat");
        }
        EXPECT_EQ(slurp("\\file.txt"), "x");
        EXPECT_EQ(chdir("\\"), 0);
        EXPECT_EQ(getcwd(), "");
        pc_shutdown();
        fs::remove_all(c / "m ypics");
        fs::create_directories(c / "Sub" / "deeper");
    }
}

TEST_F(DosDrives, InitStartsAfresh) {
    boot_ok();
    ASSERT_EQ(chdir("SUB"), 0);
    select_drive(3);
    boot_ok();
    EXPECT_EQ(current_drive(), 2);
    EXPECT_EQ(getcwd(), "");
    EXPECT_EQ(getcwd(4), "");
}

}  // namespace
}  // namespace dos_test
