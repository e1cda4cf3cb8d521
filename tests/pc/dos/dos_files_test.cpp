// DOS file handles, delete, rename, and the buffered streams built on them.
#include "harness/small_disk.h"
#include "pc/dos/dos_fixture.h"

namespace dos_test {
namespace {

// The host names mix upper and lower case on purpose, so that the tests can tell finding an
// existing file in any case from making a new lower-case one. D: is a second, empty folder, used
// for renames across drives and for streams on another drive.
class DosFiles : public DosTest {
protected:
    void SetUp() override {
        DosTest::SetUp();
        fs::create_directories(c / "sub");
        fs::create_directories(c / "Docs");
        put(c / "old.dat", "old contents");
        put(c / "Keep.Dat", "keep me");
        put(c / "sub" / "inner.dat", "inner");
        env["FRAKT_DRIVE_D"] = (tmp / "d").string();
        fs::create_directories(tmp / "d");
    }
};

TEST_F(DosFiles, HandlesReadWriteAndSeek) {
    boot_ok();
    int h = create("new.dat");
    // Handles 0 to 4 belong to DOS's standard devices, so the first one a program gets is 5 or
    // higher.
    ASSERT_GE(h, 5);
    EXPECT_EQ(write(h, "hello world", 11), 11);
    // seek takes the origin first (0 start, 1 current position, 2 end) and returns the new
    // position from the start.
    EXPECT_EQ(seek(h, 0, 6), 6);
    char buf[16] = {};
    EXPECT_EQ(read(h, buf, 16), 5);  // a created file is open for reading too
    EXPECT_EQ(std::string(buf, 5), "world");
    // The file is 11 bytes long, so 5 before the end is 6. Two back from there is 4, where the "O"
    // replaces the last letter of "hello".
    EXPECT_EQ(seek(h, 2, -5), 6);
    EXPECT_EQ(seek(h, 1, -2), 4);
    EXPECT_EQ(write(h, "O", 1), 1);
    EXPECT_EQ(seek(h, 0, 8), 8);
    EXPECT_EQ(write(h, "", 0), 0);  // writing nothing ends the file here
    EXPECT_EQ(seek(h, 2, 0), 8);
    // A position before the start is refused, and so is an origin that doesn't exist.
    EXPECT_LT(seek(h, 1, -100), 0);
    EXPECT_LT(seek(h, 7, 0), 0);
    EXPECT_EQ(close(h), 0);
    // 6 is DOS's invalid handle. A closed handle must not be accepted again.
    EXPECT_EQ(close(h), 6);
    EXPECT_EQ(get(c / "new.dat"), "hellO wo");
}

TEST_F(DosFiles, WritesLandWhereReadsAndSeeksLeftTheHandle) {
    boot_ok();
    int h = open("old.dat", 2);
    ASSERT_GE(h, 5);
    char buf[4];
    EXPECT_EQ(read(h, buf, 4), 4);
    // Four bytes were read, so this write replaces the byte at position 4, the "c" of "contents".
    EXPECT_EQ(write(h, "_", 1), 1);
    EXPECT_EQ(seek(h, 2, 0), 12);
    EXPECT_EQ(write(h, "!", 1), 1);
    // The host file is read while the handle is still open, so handle writes must reach it at
    // once, without waiting for the close.
    EXPECT_EQ(get(c / "old.dat"), "old _ontents!");
    EXPECT_EQ(seek(h, 0, 3), 3);
    EXPECT_EQ(write(h, "", 0), 0);
    EXPECT_EQ(get(c / "old.dat"), "old");
    EXPECT_EQ(close(h), 0);
    // The same handle number on another file starts at its beginning.
    EXPECT_EQ(open("Keep.Dat", 2), h);
    EXPECT_EQ(write(h, "K", 1), 1);
    EXPECT_EQ(close(h), 0);
    EXPECT_EQ(get(c / "Keep.Dat"), "Keep me");
}

TEST_F(DosFiles, OpenModesAndErrors) {
    boot_ok();
    char buf[4];
    int r = open("old.dat", 0);
    ASSERT_GE(r, 0);
    // read, write, open and create return a DOS error as a negative number, here 5, access denied.
    // close, remove and rename return the code itself as a positive number.
    EXPECT_EQ(write(r, "x", 1), -5);
    close(r);
    int w = open("old.dat", 1);
    ASSERT_GE(w, 0);
    EXPECT_EQ(read(w, buf, 4), -5);
    EXPECT_EQ(write(w, "NEW", 3), 3);
    close(w);
    EXPECT_EQ(get(c / "old.dat"), "NEW contents");
    struct Case {
        const char* path;
        uint8_t mode;
        int result;
    };
    // A missing file gives 2 but a missing folder on the way gives 3, as do wildcards, names that
    // don't fit 8.3 and unknown drives. A directory gives 5, unless a trailing backslash leaves
    // the file name empty, which gives 2. Mode 3 is no access mode and gives 12.
    const Case cases[] = {
        {"nosuch.dat", 0, -2}, {"nosuch\\x.dat", 0, -3}, {"sub", 0, -5},       {"sub\\", 0, -2},
        {"old.dat", 3, -12},   {"*.dat", 0, -3},         {"toolongname.dat", 0, -3},
        {"", 0, -2},           {"Q:old.dat", 0, -3},     {"..", 0, -2},
    };
    for (const auto& k : cases) EXPECT_EQ(open(k.path, k.mode), k.result) << k.path;
    EXPECT_EQ(read(42, buf, 1), -6);
    // The standard handles aren't open for reads and writes here, so 2 is as invalid as a number
    // that was never given out.
    EXPECT_EQ(write(2, buf, 1), -6);
    EXPECT_EQ(close(19), 6);
}

TEST_F(DosFiles, CreateTruncatesOrMakesALowerCaseName) {
    boot_ok();
    int h = create("KEEP.DAT");  // the existing host file, whatever its case
    ASSERT_GE(h, 0);
    close(h);
    EXPECT_EQ(get(c / "Keep.Dat"), "");
    // The bytes are capital Ü and the ß in the DOS code page, and the host name comes out in
    // lower-case UTF-8. The literal is split because the "E" after \xE1 would otherwise be taken
    // as one more hex digit.
    h = create("sub\\GR\x9A\xE1" "E.TXT");
    ASSERT_GE(h, 0);
    close(h);
    EXPECT_TRUE(fs::exists(c / "sub" / "grüße.txt"));
    EXPECT_EQ(create("sub"), -5);
    // 0x10 is the directory attribute, and create makes only files.
    EXPECT_EQ(create("x.dat", 0x10), -5);
    EXPECT_EQ(create("a+b.dat"), -3);
    EXPECT_EQ(create("nosuch\\x.dat"), -3);
    // The upper-case create must have reused Keep.Dat, and the refused ones must have left nothing
    // behind.
    EXPECT_EQ(host_names(c), (std::set<std::string>{"Docs", "Keep.Dat", "old.dat", "sub"}));
}

TEST_F(DosFiles, TooManyOpenFiles) {
    boot_ok();
    std::vector<int> open_handles;
    // The same file is opened over and over until a call fails, so the limit met is the number of
    // handles and not of files.
    for (int h; (h = open("old.dat", 0)) >= 0;) open_handles.push_back(h);
    // DOS gives a program 20 handles, and the five standard ones leave 15.
    EXPECT_EQ(open_handles.size(), 15u);
    EXPECT_EQ(open("old.dat", 0), -4);
    // A stream needs a handle from the same table, so it fails when the table is full and works
    // again once one handle is closed.
    EXPECT_EQ(pc_fopen("old.dat", "rb"), nullptr);
    close(open_handles.back());
    PcFile* f = pc_fopen("old.dat", "rb");
    EXPECT_NE(f, nullptr);
    pc_fclose(f);
}

TEST_F(DosFiles, Delete) {
    boot_ok();
    EXPECT_EQ(remove("old.dat"), 0);
    EXPECT_FALSE(fs::exists(c / "old.dat"));
    EXPECT_EQ(remove("old.dat"), 2);
    EXPECT_EQ(remove("sub"), 5);
    // Wildcards are refused and not expanded, so the other .dat file survives.
    EXPECT_EQ(remove("*.dat"), 3);
    EXPECT_TRUE(fs::exists(c / "Keep.Dat"));
}

TEST_F(DosFiles, RenameNeverReplaces) {
    boot_ok();
    struct Case {
        const char* from;
        const char* to;
        uint16_t error;
    };
    // Every row must fail, so one start serves for the whole table and the files are still the
    // same for the next row. Error 5 means the target is taken or a directory would move, 3 a bad
    // target path, and 0x11 a target on another drive.
    const Case cases[] = {
        {"nosuch.dat", "x.dat", 2},
        {"old.dat", "keep.dat", 5},     // the target exists: never replaced
        {"old.dat", "KEEP.DAT", 5},
        {"old.dat", "OLD.DAT", 5},      // itself
        {"old.dat", "sub", 5},          // a directory of that name
        {"old.dat", "", 3},
        {"old.dat", "a+b.dat", 3},
        {"old.dat", "toolongname.dat", 3},
        {"old.dat", "x*.dat", 3},
        {"old.dat", "a.b.c", 3},
        {"old.dat", "nosuch\\x.dat", 3},
        {"old.dat", "D:x.dat", 0x11},
        {"old.dat", "Q:x.dat", 3},
        {"*.dat", "x.dat", 3},
        {"sub", "sub\\moved", 5},        // a directory stays where it is
        {"old.dat", "sub\\", 2},
    };
    for (const auto& k : cases) EXPECT_EQ(rename(k.from, k.to), k.error) << k.from << " -> " << k.to;
    EXPECT_EQ(get(c / "old.dat"), "old contents");
    EXPECT_EQ(get(c / "Keep.Dat"), "keep me");
    // No failed rename may leave a trace on the host, neither a new name here nor a copy on D:.
    EXPECT_EQ(host_names(c), (std::set<std::string>{"Docs", "Keep.Dat", "old.dat", "sub"}));
    EXPECT_TRUE(host_names(tmp / "d").empty());
    // The register set is passed with no name pointers filled in. The call must report a bad path
    // and not follow them.
    Regs r;
    r.set_ah(0x56);  // no names at all
    EXPECT_EQ(err(dos(r)), 3);
}

TEST_F(DosFiles, RenameMovesAndLowerCases) {
    boot_ok();
    // The new name is written to the host in lower case, whatever case the program used.
    EXPECT_EQ(rename("OLD.DAT", "Bild1.DAT"), 0);
    EXPECT_EQ(get(c / "bild1.dat"), "old contents");
    EXPECT_EQ(rename("keep.dat", "sub\\KEPT.DAT"), 0);
    EXPECT_EQ(get(c / "sub" / "kept.dat"), "keep me");
    ASSERT_EQ(chdir("sub"), 0);
    EXPECT_EQ(rename("inner.dat", "..\\outer.dat"), 0);
    EXPECT_EQ(get(c / "outer.dat"), "inner");
    EXPECT_EQ(rename("\\DOCS", "\\PAPERS"), 0);  // a directory within its parent
    EXPECT_TRUE(fs::is_directory(c / "papers"));
    // The chdir above made \SUB current, and renaming it would leave the current path leading
    // nowhere.
    EXPECT_EQ(rename("\\SUB", "\\SUB2"), 5);  // the current directory keeps its name
    EXPECT_EQ(rename("C:\\BILD1.DAT", "C:\\BILD2.DAT"), 0);
    EXPECT_EQ(host_names(c), (std::set<std::string>{"bild2.dat", "outer.dat", "papers", "sub"}));
}

// On a file system that refuses the no-replace flag the rename links the new
// name and removes the old one: still never replacing, and a failure leaves
// both names as they were.
TEST_F(DosFiles, RenameWithoutTheNoReplaceFlagLinksAndUnlinks) {
    boot_ok();
    pc_dos_refuse_noreplace(true);
    // On a host that tells case apart, linking to keep.dat would succeed beside Keep.Dat. The
    // refusal therefore has to come from comparing names as DOS does, before the link is made.
    EXPECT_EQ(rename("old.dat", "keep.dat"), 5);
    EXPECT_EQ(get(c / "old.dat"), "old contents");
    EXPECT_EQ(get(c / "Keep.Dat"), "keep me");
    EXPECT_EQ(rename("old.dat", "bild.dat"), 0);
    EXPECT_EQ(get(c / "bild.dat"), "old contents");
    EXPECT_FALSE(fs::exists(c / "old.dat"));
    // The link and unlink also have to work between two folders.
    EXPECT_EQ(rename("bild.dat", "sub\\bild.dat"), 0);
    EXPECT_EQ(get(c / "sub" / "bild.dat"), "old contents");
    // Hosts refuse hard links to folders, so this way of renaming can't move one. It has to fail
    // before the old name is touched.
    EXPECT_NE(rename("\\DOCS", "\\PAPERS"), 0);  // a folder cannot be linked
    EXPECT_TRUE(fs::is_directory(c / "Docs"));
    EXPECT_FALSE(fs::exists(c / "papers"));
    EXPECT_EQ(host_names(c), (std::set<std::string>{"Docs", "Keep.Dat", "sub"}));
}

// ------------------------------------------------------------ streams

TEST_F(DosFiles, StreamModes) {
    boot_ok();
    struct Case {
        const char* name;
        const char* mode;
        bool opens;
    };
    // The "b" may be left out and may stand before or after the "+", but a doubled letter, an
    // unknown one or an empty mode is refused. Reading modes need an existing file, while writing
    // and appending modes make one.
    const Case cases[] = {
        {"old.dat", "rb", true},     {"nosuch.dat", "rb", false}, {"sub", "rb", false},
        {"old.dat", "r+b", true},    {"old.dat", "rb+", true},    {"nosuch.dat", "r+b", false},
        {"new1.dat", "wb", true},    {"new2.dat", "w+b", true},   {"new3.dat", "ab", true},
        {"new4.dat", "a+b", true},   {"old.dat", "r", true},      {"old.dat", "x", false},
        {"old.dat", "", false},      {"old.dat", "rbb", false},   {"old.dat", "rq", false},
        {"sub", "w+b", false},       {"", "rb", false},           {"a+b.dat", "wb", false},
    };
    for (const auto& k : cases) {
        PcFile* f = pc_fopen(k.name, k.mode);
        EXPECT_EQ(f != nullptr, k.opens) << k.name << " " << k.mode;
        if (f) {
            EXPECT_EQ(pc_fclose(f), 0);
        }
    }
    EXPECT_EQ(pc_fopen(nullptr, "rb"), nullptr);
    EXPECT_EQ(pc_fopen("old.dat", nullptr), nullptr);
    // Neither "r+b" nor any refused mode may have truncated the file.
    EXPECT_EQ(get(c / "old.dat"), "old contents");
}

TEST_F(DosFiles, StreamsWriteAndReadAPicture) {
    boot_ok();
    PcFile* f = pc_fopen("fraktmp.dat", "w+b");
    ASSERT_NE(f, nullptr);
    uint8_t mode = 19;
    EXPECT_EQ(pc_fwrite(&mode, 1, 1, f), 1u);
    // 0x13 is 19, the mode byte written first. With 200 rows of 320 bytes the file comes to 64001
    // bytes.
    std::string want(1, '\x13');
    uint8_t row[320];
    for (int y = 0; y < 200; ++y) {
        // The cast keeps the low 8 bits, and adding y shifts the pattern from row to row, so a
        // lost or repeated row shows up in the comparison.
        for (int x = 0; x < 320; ++x) row[x] = static_cast<uint8_t>(x * 7 + y);
        EXPECT_EQ(pc_fwrite(row, 1, 320, f), 320u);
        want.append(reinterpret_cast<char*>(row), 320);
    }
    EXPECT_EQ(pc_fclose(f), 0);
    EXPECT_EQ(get(c / "fraktmp.dat"), want);

    f = pc_fopen("FRAKTMP.DAT", "rb");
    ASSERT_NE(f, nullptr);
    std::string back;
    uint8_t m = 0;
    EXPECT_EQ(pc_fread(&m, 1, 1, f), 1u);
    back += static_cast<char>(m);
    for (int y = 0; y < 200; ++y) {
        ASSERT_EQ(pc_fread(row, 1, 320, f), 320u);
        back.append(reinterpret_cast<char*>(row), 320);
    }
    // The byte and the 200 rows used up the file, so nothing may be left.
    EXPECT_EQ(pc_fread(row, 1, 320, f), 0u);
    EXPECT_EQ(pc_fwrite(row, 1, 1, f), 0u);  // opened for reading only
    EXPECT_EQ(pc_fclose(f), 0);
    EXPECT_EQ(back, want);

    f = pc_fopen("fraktmp.dat", "w+b");  // truncates
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(pc_fclose(f), 0);
    EXPECT_EQ(get(c / "fraktmp.dat"), "");
}

TEST_F(DosFiles, StreamReadsComeShortAtTheEnd) {
    put(c / "short.dat", "abcdefg");
    boot_ok();
    PcFile* f = pc_fopen("short.dat", "rb");
    ASSERT_NE(f, nullptr);
    char buf[700] = {};
    EXPECT_EQ(pc_fread(buf, 1, 5, f), 5u);
    // Only two of the seven bytes are left. The count tells the program so, and just those two are
    // filled in.
    EXPECT_EQ(pc_fread(buf, 1, 640, f), 2u);
    EXPECT_EQ(std::string(buf, 2), "fg");
    EXPECT_EQ(pc_fread(buf, 1, 640, f), 0u);
    pc_fclose(f);
    f = pc_fopen("short.dat", "rb");
    // Seven bytes hold two items of three, and the odd byte isn't counted.
    EXPECT_EQ(pc_fread(buf, 3, 5, f), 2u);  // whole items only
    EXPECT_EQ(pc_fread(buf, 0, 5, f), 0u);
    EXPECT_EQ(pc_fread(nullptr, 1, 5, f), 0u);
    pc_fclose(f);
    // Null streams and buffers give a count of 0 and a failed close, not a crash.
    EXPECT_EQ(pc_fread(buf, 1, 1, nullptr), 0u);
    EXPECT_EQ(pc_fwrite(buf, 1, 1, nullptr), 0u);
    EXPECT_EQ(pc_fclose(nullptr), -1);
}

TEST_F(DosFiles, StreamsSwitchBetweenReadingAndWriting) {
    put(c / "rw.dat", "0123456789");
    boot_ok();
    PcFile* f = pc_fopen("rw.dat", "r+b");
    ASSERT_NE(f, nullptr);
    char buf[4] = {};
    EXPECT_EQ(pc_fread(buf, 1, 3, f), 3u);
    // The stream may have read ahead of the program, so the handle can stand further on than
    // position 3. The switch to writing has to go back to where the program is, or "AB" would land
    // in the wrong place.
    EXPECT_EQ(pc_fwrite("AB", 1, 2, f), 2u);  // lands right after what was read
    // Switching back, reading goes on at position 5, after the two bytes just written.
    EXPECT_EQ(pc_fread(buf, 1, 2, f), 2u);
    EXPECT_EQ(std::string(buf, 2), "56");
    EXPECT_EQ(pc_fclose(f), 0);
    EXPECT_EQ(get(c / "rw.dat"), "012AB56789");

    f = pc_fopen("rw.dat", "ab");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(pc_fwrite("++", 1, 2, f), 2u);
    EXPECT_EQ(pc_fclose(f), 0);
    f = pc_fopen("rw.dat", "a+b");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(pc_fread(buf, 1, 2, f), 2u);  // reads from the start
    EXPECT_EQ(std::string(buf, 2), "01");
    // Though the last read ended at position 2, append mode puts this byte after "++".
    EXPECT_EQ(pc_fwrite("!", 1, 1, f), 1u);  // writes at the end
    EXPECT_EQ(pc_fclose(f), 0);
    EXPECT_EQ(get(c / "rw.dat"), "012AB56789++!");
}

TEST_F(DosFiles, StreamNamesAreRelativeToTheDosDirectory) {
    boot_ok();
    ASSERT_EQ(chdir("SUB"), 0);
    PcFile* f = pc_fopen("made.dat", "wb");
    ASSERT_NE(f, nullptr);
    pc_fwrite("m", 1, 1, f);
    pc_fclose(f);
    EXPECT_EQ(get(c / "sub" / "made.dat"), "m");
    // With D: current, "C:made.dat" still uses C:'s own directory, while a name without a letter
    // goes to D:.
    select_drive(3);
    f = pc_fopen("C:made.dat", "rb");  // C:'s current directory, \SUB
    ASSERT_NE(f, nullptr);
    pc_fclose(f);
    f = pc_fopen("there.dat", "wb");
    ASSERT_NE(f, nullptr);
    pc_fclose(f);
    EXPECT_TRUE(fs::exists(tmp / "d" / "there.dat"));
}

TEST_F(DosFiles, AFullDiskShortensWritesAndFailsTheClose) {
    boot_ok();
    // A file-size limit stands for a full disk: writes past it come back short.
    frakt_test::SmallDisk disk;
    // From here on no file may grow past 1000 bytes.
    ASSERT_TRUE(disk.limit_files(1000));

    PcFile* f = pc_fopen("full.dat", "w+b");
    ASSERT_NE(f, nullptr);
    // More rows than the stream holds, so that some reach the disk while
    // they are written.
    uint8_t row[320] = {};
    std::size_t items = 0;
    // The item size is 1, so this adds up bytes. A write that comes back short adds only what the
    // stream accepted.
    for (int y = 0; y < 200; ++y) items += pc_fwrite(row, 1, 320, f);
    // Bytes still held by the stream can't be written out now, and the close is the last chance to
    // tell the program.
    int closed = pc_fclose(f);

    int h = create("full2.dat");
    uint8_t big[3000] = {};
    int wrote = write(h, big, sizeof big);
    close(h);

    // The limit is lifted before the results are checked, so the checks themselves run without it.
    disk.release();
    EXPECT_LT(items, 64000u);
    // A full run would be 200 times 320, or 64000. The count may be above 1000, since it includes
    // bytes that the stream took but could not store.
    EXPECT_GE(items, 1000u);
    EXPECT_EQ(closed, -1);
    EXPECT_EQ(fs::file_size(c / "full.dat"), 1000u);
    EXPECT_EQ(wrote, 1000);  // DOS writes what fits and reports no error
}

TEST_F(DosFiles, InitClosesWhatThePreviousRunLeftOpen) {
    boot_ok();
    PcFile* f = pc_fopen("left.dat", "wb");
    ASSERT_NE(f, nullptr);
    // Nine bytes are few enough to stay in the stream, so they reach the file only if the next
    // start flushes it.
    pc_fwrite("unflushed", 1, 9, f);
    int h = open("old.dat", 0);
    ASSERT_GE(h, 0);
    boot_ok();  // the stream is flushed and released, the handle closed
    EXPECT_EQ(get(c / "left.dat"), "unflushed");
    char buf[1];
    // The number from the earlier run must not reach a file after the restart.
    EXPECT_EQ(read(h, buf, 1), -6);
}

}  // namespace
}  // namespace dos_test
