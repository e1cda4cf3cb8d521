// The picture file: the work file read back from the screen, and pictures
// loaded again, whatever the file holds.
#include "app/pic.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/gfx.h"
#include "app/mandel.h"
#include "golden/golden.h"
#include "harness/harness.h"
#include "harness/small_disk.h"
#include "frakt/pc/pc.h"
#include "pc/testing.h"

using frakt_test::Harness;

namespace {

std::string pattern(std::size_t n, int seed) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + seed) & 0xFF);
    return s;
}

std::vector<uint8_t> row_of(const std::vector<uint8_t>& fb, int y) {
    return std::vector<uint8_t>(fb.begin() + y * 320, fb.begin() + (y + 1) * 320);
}

std::vector<uint8_t> bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

}  // namespace

FRAKT_SCENARIO(PicWrite, TheWorkFileHoldsTheModeAndEveryPixel) {
    Harness h;
    gfx_set_mode(19);
    struct Pixel { int16_t x, y; uint8_t colour; };
    const Pixel pixels[] = {{0, 0, 7}, {319, 0, 200}, {0, 199, 255}, {319, 199, 1}, {160, 100, 50}};
    for (const Pixel& p : pixels) gfx_put_pixel(p.x, p.y, p.colour);
    pic_write_work();
    const std::string file = h.read_file("FRAKTMP.DAT");
    ASSERT_EQ(file.size(), 64001u);
    EXPECT_EQ(file[0], 0x13);
    std::size_t set = 0;
    for (std::size_t i = 1; i < file.size(); ++i) set += file[i] != 0;
    EXPECT_EQ(set, std::size(pixels));
    for (const Pixel& p : pixels) EXPECT_EQ(static_cast<uint8_t>(file[1 + 320 * p.y + p.x]), p.colour);
}

FRAKT_SCENARIO(PicWrite, ReplacesAnOlderWorkFile) {
    Harness h;
    h.write_file("FRAKTMP.DAT", std::string(100000, 'x'));
    gfx_set_mode(19);
    pic_write_work();
    const std::string file = h.read_file("FRAKTMP.DAT");
    ASSERT_EQ(file.size(), 64001u);
    EXPECT_EQ(file.find_first_not_of('\0', 1), std::string::npos);
}

namespace {

// The golden picture on the screen, ready to be written.
void show_golden() {
    gfx_set_mode(19);
    const std::vector<uint8_t> px = golden::pixels();
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            gfx_put_pixel(static_cast<int16_t>(x), static_cast<int16_t>(y), px[static_cast<std::size_t>(y * 320 + x)]);
}

std::vector<std::string> hidden_files(const std::filesystem::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        std::string n = e.path().filename().string();
        if (n[0] == '.') out.push_back(n);
    }
    return out;
}

}  // namespace

// Killed at any moment while it writes the work file, the program leaves the
// previous complete work file or the new complete one, never a part; what it
// leaves hidden goes with the next work file.
FRAKT_SCENARIO(PicWrite, AKillAtAnyMomentLeavesACompleteWorkFile) {
    Harness h;
    show_golden();
    const std::string want = golden::work_file();
    ASSERT_EQ(want.size(), 64001u);
    // Kills fall anywhere within a few writes of the child's start, however
    // fast this machine (or build) forks and writes.
    auto micros = [](auto&& what) {
        const auto t0 = std::chrono::steady_clock::now();
        what();
        return static_cast<unsigned>(
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count());
    };
    const unsigned write_us = micros([] { pic_write_work(); });
    const unsigned fork_us = micros([] {
        pid_t child = ::fork();
        if (child == 0) ::_exit(0);
        ::waitpid(child, nullptr, 0);
    });
    ASSERT_EQ(h.read_file(PIC_WORK_FILE), want);
    // Both ways of making the new file. Under a hidden name the kills show
    // that they fell while it was written; an unnamed one leaves nothing to
    // see but the moment it is renamed into place.
    for (const bool unnamed : {false, true}) {
        SCOPED_TRACE(unnamed ? "unnamed" : "hidden name");
        pc_dos_refuse_tmpfile(!unnamed);
        std::mt19937 rng(7);
        int caught_writing = 0;
        for (int round = 0; round < 150; ++round) {
            pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                for (;;) pic_write_work();
            }
            ::usleep(fork_us + rng() % (3 * write_us + 1));
            ::kill(child, SIGKILL);
            int status = 0;
            ::waitpid(child, &status, 0);
            ASSERT_TRUE(h.file_exists(PIC_WORK_FILE)) << "round " << round << ": the work file is gone";
            const std::string file = h.read_file(PIC_WORK_FILE);
            ASSERT_EQ(golden::first_difference(file, want), -1) << "round " << round << ": " << file.size() << " bytes";
            const std::size_t hidden = hidden_files(h.c_dir()).size();
            ASSERT_LE(hidden, 1u) << "round " << round;
            caught_writing += hidden == 1;
        }
        if (!unnamed) {
            EXPECT_GT(caught_writing, 10) << "kills that found a new work file in the making";
        }
    }
    pic_write_work();
    EXPECT_TRUE(hidden_files(h.c_dir()).empty());
    EXPECT_EQ(h.read_file(PIC_WORK_FILE), want);
}

// A link named like the work file is replaced by the new work file; what it
// led to, inside the drive or outside, keeps its contents.
FRAKT_SCENARIO(PicWrite, ALinkUnderTheWorkFileNameIsReplaced) {
    for (const bool hard : {true, false}) {
        SCOPED_TRACE(hard ? "hard link" : "symbolic link");
        Harness h;
        const std::filesystem::path outside = h.c_dir().parent_path() / (h.c_dir().filename().string() + "-aussen");
        std::filesystem::create_directories(outside);
        {
            std::ofstream(outside / "fremd.dat", std::ios::binary) << "fremd";
        }
        if (hard)
            std::filesystem::create_hard_link(outside / "fremd.dat", h.host_path(PIC_WORK_FILE));
        else
            std::filesystem::create_symlink(outside / "fremd.dat", h.host_path(PIC_WORK_FILE));
        show_golden();
        pic_write_work();
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(h.host_path(PIC_WORK_FILE))));
        EXPECT_EQ(h.read_file(PIC_WORK_FILE), golden::work_file());
        std::ifstream in(outside / "fremd.dat", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "fremd");
        std::filesystem::remove_all(outside);
    }
}

// A work file that cannot be written whole (a full disk) is not left at all,
// and neither is the previous one.
FRAKT_SCENARIO(PicWrite, AFullDiskLeavesNoWorkFile) {
    frakt_test::Options options;
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("frakt-full-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    frakt_test::SmallDisk disk;
    const bool mounted = disk.mount(dir, 96 * 1024);
    {
        std::ofstream(dir / "fraktmp.dat", std::ios::binary) << golden::work_file();
    }
    if (!mounted) {
        ASSERT_TRUE(disk.limit_files(32768));
    }
    options.c_dir = dir;
    {
        Harness h(options);
        show_golden();
        gfx_put_pixel(5, 5, 99);
        pic_write_work();
        EXPECT_FALSE(h.file_exists(PIC_WORK_FILE)) << (mounted ? "tmpfs" : "file-size limit");
        EXPECT_TRUE(hidden_files(dir).empty());
    }
    disk.release();
    std::filesystem::remove_all(dir);
}

FRAKT_SCENARIO(PicWrite, AWorkFileThatCannotBeCreatedLeavesTheDrawingToEnd) {
    Harness h;
    // A folder of that name: the work file cannot be created.
    std::filesystem::create_directory(h.c_dir() / "FRAKTMP.DAT");
    h.start([] { mandel_draw(); });
    ASSERT_FALSE(h.done()) << "the picture still waits for its key";
    EXPECT_EQ(h.video_mode(), 19);
    h.key("x");
    ASSERT_TRUE(h.done());
    EXPECT_EQ(h.video_mode(), 3);
    EXPECT_TRUE(std::filesystem::is_directory(h.c_dir() / "FRAKTMP.DAT"));
}

FRAKT_SCENARIO(PicLoad, TheWorkFileComesBackPixelForPixel) {
    Harness h;
    h.write_file("BILD.DAT", golden::work_file());
    h.start([] { pic_load("BILD.DAT"); });
    ASSERT_FALSE(h.done()) << "waits for a key";
    EXPECT_EQ(h.video_mode(), 19);
    const long diff = golden::first_difference(h.framebuffer(), golden::pixels());
    EXPECT_EQ(diff, -1) << "first wrong pixel at x " << diff % 320 << ", y " << diff / 320;
    h.keys("a b");
    ASSERT_TRUE(h.done());
    EXPECT_EQ(h.video_mode(), 3);
    EXPECT_EQ(gfx_width, 80);
    EXPECT_EQ(gfx_height, 25);
    EXPECT_EQ(gfx_colors, 16);
    EXPECT_TRUE(mandel_key_waiting()) << "only one key is taken";
}

FRAKT_SCENARIO(PicLoad, AShortFileShowsStaleRowBytesForTheRest) {
    Harness h;
    const std::string first_row = pattern(320, 3), more = pattern(100, 90);
    h.write_file("EINS.DAT", std::string(1, '\x13') + first_row);
    h.write_file("ZWEI.DAT", std::string(1, '\x13') + more);
    h.write_file("MODUS.DAT", "\x13");
    h.start([] { pic_load("EINS.DAT"); });
    std::vector<uint8_t> fb = h.framebuffer();
    ASSERT_EQ(fb.size(), 64000u);
    for (int y : {0, 1, 199}) EXPECT_EQ(row_of(fb, y), bytes(first_row)) << "row " << y;
    h.key("x");

    h.start([] { pic_load("ZWEI.DAT"); });
    fb = h.framebuffer();
    ASSERT_EQ(fb.size(), 64000u);
    const std::vector<uint8_t> mixed = bytes(more + first_row.substr(100));
    for (int y : {0, 1, 199}) EXPECT_EQ(row_of(fb, y), mixed) << "row " << y;
    h.key("x");

    // Only the mode: the screen is cleared into mode 19 and filled from the
    // row buffer, then the key is awaited.
    h.start([] { pic_load("MODUS.DAT"); });
    ASSERT_FALSE(h.done());
    EXPECT_EQ(h.video_mode(), 19);
    fb = h.framebuffer();
    for (int y : {0, 100, 199}) EXPECT_EQ(row_of(fb, y), mixed) << "row " << y;
    h.key("x");
    ASSERT_TRUE(h.done());
    EXPECT_EQ(h.video_mode(), 3);
}

FRAKT_SCENARIO(PicLoad, AFileLargerThanItsModeShowsTheFirstPixels) {
    Harness h;
    h.write_file("GROSS.DAT", golden::work_file() + std::string(1 << 20, '\x21'));
    h.start([] { pic_load("GROSS.DAT"); });
    ASSERT_FALSE(h.done());
    EXPECT_EQ(golden::first_difference(h.framebuffer(), golden::pixels()), -1);
    h.key("x");
    EXPECT_EQ(h.video_mode(), 3);
}

FRAKT_SCENARIO(PicLoad, AnUnknownModeIsSetAndReadAsTheTextMode) {
    // The mode byte as the file holds it, and the BIOS mode it leads to (bit
    // 7 asks the BIOS to keep the screen; a mode the BIOS does not know
    // leaves it in mode 3).
    struct Case { uint8_t byte; uint8_t bios_mode; };
    const Case cases[] = {{0x04, 0x04}, {0x90, 0x10}, {0x93, 0x13}, {0x7F, 0x03}, {0xFF, 0x03}};
    for (const Case& c : cases) {
        frakt_test::Options options;
        options.record_calls = true;
        Harness h(options);
        h.write_file("X.DAT", std::string(1, static_cast<char>(c.byte)) + pattern(80 * 25 + 500, 1));
        h.start([] { pic_load("X.DAT"); });
        ASSERT_FALSE(h.done()) << int(c.byte);
        EXPECT_EQ(h.video_mode(), c.bios_mode) << int(c.byte);
        EXPECT_EQ(gfx_width, 80);
        EXPECT_EQ(gfx_height, 25);
        EXPECT_EQ(gfx_colors, 16);
        int cells = 0, pixels = 0;
        for (const PcCall& call : h.calls()) {
            if (call.vector != 0x10) continue;
            cells += call.in.ah() == 0x09;
            pixels += call.in.ah() == 0x0C;
        }
        EXPECT_EQ(cells, 80 * 25) << "drawn with the text-mode pixel method, mode byte " << int(c.byte);
        EXPECT_EQ(pixels, 0);
        h.key("x");
        ASSERT_TRUE(h.done());
        EXPECT_EQ(h.video_mode(), 3);
    }
}

FRAKT_SCENARIO(PicLoad, ANameWithoutAPictureChangesNothing) {
    // A missing file, a folder (which DOS does not open as a file), an empty
    // file (it names no mode) and a name DOS refuses.
    const char* names[] = {"FEHLT.DAT", "ORDNER", "LEER.DAT", "A?B.DAT", ""};
    for (const char* name : names) {
        Harness h;
        std::filesystem::create_directory(h.c_dir() / "ORDNER");
        h.write_file("LEER.DAT", "");
        for (int i = 0; i < 80; ++i) pc_pokeb(0xB800, static_cast<uint16_t>(2 * (i + 80 * 3)), 'A' + i % 26);
        const std::vector<uint8_t> before = h.cells();
        h.post_key("q");
        h.record_calls(true);
        h.start([name] { pic_load(name); });
        ASSERT_TRUE(h.done()) << name << ": returns at once";
        EXPECT_EQ(h.video_mode(), 3) << name;
        EXPECT_EQ(h.cells(), before) << name;
        for (const PcCall& c : h.calls()) EXPECT_NE(c.vector, 0x10) << name << ": no video call";
        EXPECT_TRUE(mandel_key_waiting()) << name << ": the key stays";
    }
}
