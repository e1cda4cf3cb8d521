// The page's file list read through the DOS: the DOS names (aliases
// included) of C: and its folders with sizes and which files are pictures,
// reading and deleting by those names, and the program's own search, DTA and
// current folder left as they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frontend/web/web_files.h"
#include "pc/host.h"
#include "frakt/pc/pc.h"

namespace fs = std::filesystem;

namespace {

// The tests with a PC fill a fresh temporary folder with host files, start the PC with that folder
// as its start folder, and call the page's list, read and delete functions for drive 2, which is
// C:. Results are compared with DOS names and, after a delete, with what is left in the host
// folder. One test runs the program's own DOS calls before and after the page's, to see that these
// leave no trace. The last needs no PC and checks only the text form of a list.
constexpr uint8_t C = 2;

class WebFiles : public ::testing::Test {
protected:
    fs::path c;

    void SetUp() override {
        std::string t = (fs::temp_directory_path() / "frakt-web-files-XXXXXX").string();
        // mkdtemp writes the final name over the X's, so it needs a string of its own that may be
        // changed.
        ASSERT_NE(::mkdtemp(t.data()), nullptr);
        c = t;
    }
    void TearDown() override {
        // The PC is shut down before its folder is removed. The error code keeps remove_all from
        // throwing if something cannot be deleted.
        pc_shutdown();
        std::error_code ec;
        fs::remove_all(c, ec);
    }
    // A failed ASSERT leaves only this function, not the test that called it. The getenv that
    // finds nothing keeps the host's environment out of the PC.
    void boot() {
        PcConfig cfg;
        cfg.start_dir = c.string();
        cfg.manual_clock = true;
        cfg.mouse = false;
        cfg.getenv = [](const char*) -> const char* { return nullptr; };
        std::string error;
        ASSERT_TRUE(pc_init(cfg, error)) << error;
    }
    void put(const fs::path& rel, const std::string& bytes) {
        fs::create_directories((c / rel).parent_path());
        // The stream is a temporary, closed at the end of the statement, so the bytes are in the
        // file before the PC starts.
        std::ofstream(c / rel, std::ios::binary) << bytes;
    }
    // The mode byte comes first, then one byte a pixel, so the file is one longer than the count:
    // picture(19, 64000) has 64001 bytes.
    static std::string picture(uint8_t mode, std::size_t pixels) { return std::string(1, char(mode)) + std::string(pixels, '\x05'); }
};

std::string listing(const std::vector<WebFile>& files) {
    std::string s;
    for (const WebFile& f : files)
        s += (f.folder ? "D " : f.picture ? "P " : "F ") + f.path + " " + std::to_string(f.size) + "\n";
    return s;
}

TEST_F(WebFiles, ListsTheDosNamesOfTheDriveAndItsFolders) {
    put("apfel.dat", picture(19, 64000));
    put("Mein Bild.dat", picture(13, 10));   // a host name DOS shows by its alias
    put("notiz.txt", "Hallo");               // no picture mode
    // 307201 pixels and the mode byte make 307202 bytes, one more than a 640 × 480 picture, so the
    // entry is listed as F despite its valid mode.
    put("riesig.dat", picture(19, 640 * 480 + 1));  // larger than any picture
    put("bilder/birne.dat", picture(18, 3));
    put("Long Folder Name/innen.dat", "x");
    put(".versteckt", "dot files are not DOS's");
    fs::create_directories(c / "leer");
    // Deeper than a DOS path can name: left out below the limit.
    fs::path deep = "tief";
    for (int i = 0; i < 9; ++i) deep /= "abcdefgh";
    put(deep / "ganzunten.dat", "x");
    boot();
    std::string deep_listing = "D TIEF 0\n";
    std::string deep_dos = "TIEF";
    // TIEF and six folders make 4 + 6 * 9 = 58 characters. A seventh would make 67, so it is left
    // out along with all below it.
    for (int i = 0; i < 6; ++i) {
        deep_dos += "\\ABCDEFGH";
        deep_listing += "D " + deep_dos + " 0\n";
    }
    EXPECT_EQ(listing(web_files_list(C)),
              "P APFEL.DAT 64001\n"
              "D BILDER 0\n"
              "P BILDER\\BIRNE.DAT 4\n"
              "D LEER 0\n"
              "D LONGFO~1 0\n"
              "F LONGFO~1\\INNEN.DAT 1\n"
              "P MEINBI~1.DAT 11\n"
              "F NOTIZ.TXT 5\n"
              "F RIESIG.DAT 307202\n" +
                  deep_listing);
}

TEST_F(WebFiles, ReadsAndDeletesByTheListedName) {
    put("Mein Bild.dat", picture(19, 100));
    put("bilder/birne.dat", "birne");
    boot();
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(web_files_read(C, "MEINBI~1.DAT", 1000, bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), picture(19, 100));
    // The file has 101 bytes, one more than the limit given here.
    EXPECT_FALSE(web_files_read(C, "MEINBI~1.DAT", 100, bytes)) << "longer than allowed";
    EXPECT_FALSE(web_files_read(C, "FEHLT.DAT", 1000, bytes));
    ASSERT_TRUE(web_files_read(C, "BILDER\\BIRNE.DAT", 1000, bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "birne");

    // 0 means deleted. The alias must lead to the host file with the long name, as the next line
    // checks.
    EXPECT_EQ(web_files_delete(C, "MEINBI~1.DAT"), 0);
    EXPECT_FALSE(fs::exists(c / "Mein Bild.dat"));
    EXPECT_NE(web_files_delete(C, "MEINBI~1.DAT"), 0) << "gone already";
    EXPECT_NE(web_files_delete(C, "BILDER"), 0) << "a folder is not a file";
    EXPECT_TRUE(fs::exists(c / "bilder"));
    EXPECT_EQ(listing(web_files_list(C)), "D BILDER 0\nF BILDER\\BIRNE.DAT 5\n");
}

// The page lists while the program is between two calls of its own search.
TEST_F(WebFiles, TheProgramsSearchDtaAndFolderStayAsTheyWere) {
    put("a.dat", "1");
    put("b.dat", "2");
    put("sub/c.dat", "3");
    boot();
    Regs cd;
    cd.set_ah(0x3B);
    // The current folder is now SUB, so the search below names its pattern from the root.
    cd.ds = const_cast<char*>("SUB");
    pc_int(0x21, cd);
    ASSERT_FALSE(cd.carry);
    uint8_t dta[128] = {};
    Regs set;
    set.set_ah(0x1A);
    set.ds = dta;
    pc_int(0x21, set);
    Regs first;
    first.set_ah(0x4E);
    first.ds = const_cast<char*>("C:\\*.DAT");
    pc_int(0x21, first);
    ASSERT_FALSE(first.carry);
    // The file name found stands at byte 30 of the DTA.
    EXPECT_STREQ(reinterpret_cast<char*>(dta + 30), "A.DAT");

    // A.DAT, B.DAT, SUB and SUB\C.DAT. Listing takes searches of its own, which is what could
    // disturb the program's.
    EXPECT_EQ(web_files_list(C).size(), 4u);
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(web_files_read(C, "SUB\\C.DAT", 10, bytes));

    Regs get;
    get.set_ah(0x2F);
    pc_int(0x21, get);
    EXPECT_EQ(static_cast<uint8_t*>(get.es) + get.bx, dta) << "the program's DTA";
    Regs next;
    next.set_ah(0x4F);
    // Find next goes on from the state that find first left in the DTA. Had the page's search
    // written there, B.DAT would not follow.
    pc_int(0x21, next);
    ASSERT_FALSE(next.carry);
    EXPECT_STREQ(reinterpret_cast<char*>(dta + 30), "B.DAT") << "the program's search goes on";
    char cwd[64] = {};
    Regs where;
    where.set_ah(0x47);
    where.ds = cwd;
    pc_int(0x21, where);
    EXPECT_STREQ(cwd, "SUB");
}

// Kind, size and path are parted by tabs, with the path last. A folder's size is 0, and the umlaut
// passes through unchanged.
TEST(WebFilesLines, OneLinePerEntry) {
    const std::vector<WebFile> files = {{"BILDER", true, 0, false}, {"BILDER\\BÄR.DAT", false, 64001, true},
                                        {"NOTIZ.TXT", false, 5, false}};
    EXPECT_EQ(web_files_lines(files), "D\t0\tBILDER\nP\t64001\tBILDER\\BÄR.DAT\nF\t5\tNOTIZ.TXT\n");
}

}  // namespace
