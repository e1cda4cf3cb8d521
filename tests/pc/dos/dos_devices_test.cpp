// DOS's device names (CON, PRN, AUX, NUL, COM1-COM4, LPT1-LPT3, with any
// extension, in any case) name devices, never host files: NUL opens as an
// empty device, the others do not open, nothing of such a name is created,
// renamed to or removed, and a host file of such a name is shown under an
// alias so that it can still be reached.
#include "pc/dos/dos_fixture.h"

namespace dos_test {
namespace {

class DosDevices : public DosTest {
protected:
    void SetUp() override {
        DosTest::SetUp();
        put(c / "bild.dat", "picture");
    }
};

// Whether a DOS path ends in the name of the NUL device.
bool is_nul(const std::string& path) {
    std::string name = path.substr(path.rfind('\\') == std::string::npos ? 0 : path.rfind('\\') + 1);
    std::string stem = name.substr(0, name.find('.'));
    for (char& ch : stem) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return stem == "NUL";
}

const char* const DEVICES[] = {"CON", "prn", "Aux", "nul", "COM1", "com2", "COM3", "Com4",
                               "LPT1", "lpt2", "LPT3", "nul.dat", "PRN.TXT", "com1.x", "sub\\lpt1.dat"};

TEST_F(DosDevices, NoHostFileIsMadeOrTouchedUnderADevicesName) {
    fs::create_directories(c / "sub");
    boot_ok();
    for (const char* name : DEVICES) {
        SCOPED_TRACE(name);
        const bool nul = is_nul(name);
        int h = create(name);
        if (nul) {
            ASSERT_GE(h, 5);
            EXPECT_EQ(write(h, "gone", 4), 4);
            EXPECT_EQ(write(h, "", 0), 0);
            char buf[8];
            EXPECT_EQ(seek(h, 0, 0), 0);
            EXPECT_EQ(read(h, buf, sizeof buf), 0);
            EXPECT_EQ(close(h), 0);
        } else {
            EXPECT_EQ(h, -5);
        }
        PcFile* f = pc_fopen(name, "wb");
        EXPECT_EQ(f != nullptr, nul);
        if (f) {
            EXPECT_EQ(pc_fwrite("x", 1, 1, f), 1u);
            EXPECT_EQ(pc_fclose(f), 0);
        }
        EXPECT_EQ(pc_freplace(name), nullptr);
        EXPECT_EQ(rename("bild.dat", name), 5);
        EXPECT_EQ(remove(name), 5);
    }
    EXPECT_EQ(host_names(c), (std::set<std::string>{"bild.dat", "sub"}));
    EXPECT_TRUE(host_names(c / "sub").empty());
    EXPECT_EQ(get(c / "bild.dat"), "picture");
}

TEST_F(DosDevices, OpeningADeviceNeverOpensAHostFile) {
    for (const char* host : {"nul", "prn", "con.txt", "COM1", "Lpt3.Dat", "aux"}) put(c / host, std::string("file ") + host);
    boot_ok();
    for (const char* name : {"NUL", "nul", "PRN", "CON.TXT", "com1", "LPT3.DAT", "AUX", "nul.dat"}) {
        SCOPED_TRACE(name);
        const bool nul = is_nul(name);
        EXPECT_EQ(slurp(name), nul ? "" : "<error 5>");
        PcFile* f = pc_fopen(name, "rb");
        EXPECT_EQ(f != nullptr, nul);
        if (f) {
            char buf[4];
            EXPECT_EQ(pc_fread(buf, 1, sizeof buf, f), 0u);
            pc_fclose(f);
        }
        EXPECT_EQ(rename(name, "weg.dat"), 5);
    }
    EXPECT_EQ(get(c / "nul"), "file nul");
    EXPECT_EQ(get(c / "prn"), "file prn");
}

TEST_F(DosDevices, AHostFileNamedLikeADeviceIsShownUnderAnAlias) {
    for (const char* host : {"nul", "PRN", "con.txt", "com1", "Lpt3.Dat", "aux.c", "com5", "lpt4", "console"})
        put(c / host, host);
    fs::create_directories(c / "lpt2");
    put(c / "lpt2" / "inner.dat", "inner");
    boot_ok();
    EXPECT_EQ(names("*.*", 0x10), (std::set<std::string>{"NUL~1", "PRN~1", "CON~1.TXT", "COM1~1", "LPT3~1.DAT",
                                                          "AUX~1.C", "COM5", "LPT4", "CONSOLE", "LPT2~1",
                                                          "BILD.DAT"}));
    EXPECT_EQ(slurp("NUL~1"), "nul");
    EXPECT_EQ(slurp("LPT3~1.DAT"), "Lpt3.Dat");
    EXPECT_EQ(slurp("LPT2~1\\INNER.DAT"), "inner");
    EXPECT_EQ(chdir("LPT2"), 3);
    // Reachable under the alias: renamed away from the device's name.
    EXPECT_EQ(rename("PRN~1", "drucker.txt"), 0);
    EXPECT_EQ(get(c / "drucker.txt"), "PRN");
    EXPECT_EQ(remove("NUL~1"), 0);
    EXPECT_FALSE(fs::exists(c / "nul"));
}

}  // namespace
}  // namespace dos_test
