// The picture file: the work file read back from the screen, and pictures
// loaded again, whatever the file holds.
#include "app/pic.h"

#include <string>
#include <vector>

#include "app/gfx.h"
#include "app/mandel.h"
#include "golden/golden.h"
#include "harness/harness.h"
#include "pc/pc.h"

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
