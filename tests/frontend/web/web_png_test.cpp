// Picture files as the page's PNG files: for every picture mode the same
// chunks, colour type, palette, pixel shape and scanlines as frakt-png's file
// of the same picture, with the image data both in stored blocks and
// compressed as the browser's CompressionStream does (zlib's deflate); a
// short file black where it ends, a long one cut, and bad files refused.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "frontend/web/web_png.h"
#include "pc/bios/video.h"

namespace fs = std::filesystem;
// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the tool runs
// with this process's environment.
extern char** environ;

namespace {

// A chunk without its framing: the four letters of its type and its data, the length and CRC
// already taken off.
struct Chunk {
    std::string type;
    std::vector<uint8_t> data;
};

// PNG stores numbers with the highest byte first: 00 00 02 80 is 640. Each byte is widened before
// its shift, since a byte of 128 or more shifted by 24 would not fit a signed int.
uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// The chunks of a PNG file, each checked against its CRC.
std::vector<Chunk> chunks_of(const std::vector<uint8_t>& png) {
    static const uint8_t signature[] = {137, 80, 78, 71, 13, 10, 26, 10};
    std::vector<Chunk> out;
    // The size is tested first, so that std::equal never reads past a short file. The failure is
    // recorded without ASSERT, which cannot be used in a function that returns a value; the caller
    // gets an empty list.
    if (png.size() < 8 || !std::equal(signature, signature + 8, png.begin())) {
        ADD_FAILURE() << "no PNG signature";
        return out;
    }
    std::size_t at = 8;
    // A chunk takes 12 bytes besides its data: length, type and CRC, four each.
    while (at + 12 <= png.size()) {
        const uint32_t n = be32(&png[at]);
        // A length that runs past the end of the file stops the walk with at short of the size,
        // which the check after the loop then reports.
        if (at + 12 + n > png.size()) break;
        Chunk c{std::string(png.begin() + std::ptrdiff_t(at + 4), png.begin() + std::ptrdiff_t(at + 8)),
                std::vector<uint8_t>(png.begin() + std::ptrdiff_t(at + 8), png.begin() + std::ptrdiff_t(at + 8 + n))};
        // The CRC covers the type and the data but not the length, hence n + 4 bytes from at + 4.
        EXPECT_EQ(be32(&png[at + 8 + n]), uint32_t(crc32(0, &png[at + 4], n + 4))) << c.type;
        out.push_back(std::move(c));
        at += 12 + n;
    }
    EXPECT_EQ(at, png.size()) << "bytes after the last chunk";
    return out;
}

// The buffer has one byte more than expected, so a stream that is one byte too long comes back
// longer and fails the caller's comparison. A still longer one makes uncompress return an error.
// uncompress sets n to the real length.
std::vector<uint8_t> inflated(const std::vector<uint8_t>& z, std::size_t expect) {
    std::vector<uint8_t> out(expect + 1);
    uLongf n = uLongf(out.size());
    EXPECT_EQ(uncompress(out.data(), &n, z.data(), uLong(z.size())), Z_OK);
    out.resize(n);
    return out;
}

// compressBound gives the worst case, so compress2 cannot run out of room; n then holds the length
// really used.
std::vector<uint8_t> deflated(const std::vector<uint8_t>& raw) {
    std::vector<uint8_t> out(compressBound(uLong(raw.size())));
    uLongf n = uLongf(out.size());
    EXPECT_EQ(compress2(out.data(), &n, raw.data(), uLong(raw.size()), 9), Z_OK);
    out.resize(n);
    return out;
}

// A file that cannot be opened gives an empty vector, which chunks_of reports as having no PNG
// signature.
std::vector<uint8_t> read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// frakt-png's PNG of a picture file.
std::vector<uint8_t> frakt_png(const std::vector<uint8_t>& file) {
    // The environment variable, if set, takes precedence over the folder compiled in.
    const char* dir = std::getenv("FRAKT_BINARY_DIR");
    const std::string tool = std::string(dir ? dir : FRAKT_BINARY_DIR) + "/frakt-png";
    std::string t = (fs::temp_directory_path() / "frakt-web-png-XXXXXX").string();
    // mkdtemp writes the folder's unique name over the X's in place, so it needs the writable
    // string t.
    const fs::path d = ::mkdtemp(t.data());
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the tool starts.
    std::ofstream(d / "p.dat", std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                       std::streamsize(file.size()));
    std::string in = (d / "p.dat").string(), out = (d / "p.png").string();
    std::string tool_arg = tool;
    // posix_spawn wants writable strings and a null at the end. The pointers lead into tool_arg,
    // in and out, which must outlive the call.
    char* argv[] = {tool_arg.data(), in.data(), out.data(), nullptr};
    pid_t pid;
    std::vector<uint8_t> png;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) == 0) {
        int status = 0;
        // The PNG may be read only after the tool has ended; before that it could be missing or
        // half written.
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status)) << tool;
        png = read_all(out);
    } else {
        ADD_FAILURE() << "cannot start " << tool;
    }
    fs::remove_all(d);
    return png;
}

std::vector<uint8_t> picture_file(uint8_t mode, std::size_t pixels) {
    std::vector<uint8_t> file(1 + pixels);
    file[0] = mode;
    // The i / 320 term makes rows differ. A row of 320 pixels advances i * 7 by 2240, a multiple
    // of 16, so without it all rows would look alike in the low four bits.
    for (std::size_t i = 1; i < file.size(); ++i) file[i] = uint8_t(i * 7 + i / 320);
    return file;
}

TEST(WebPng, EachModeIsTheSameKindOfFileAsFraktPngs) {
    const struct {
        uint8_t mode;
        uint32_t width, height;
        uint8_t depth;
    } modes[] = {{13, 320, 200, 4}, {14, 640, 200, 4}, {16, 640, 350, 4}, {18, 640, 480, 4}, {19, 320, 200, 8}};
    for (const auto& m : modes) {
        SCOPED_TRACE(int(m.mode));
        const std::vector<uint8_t> file = picture_file(m.mode, std::size_t(m.width) * m.height);
        WebPng png;
        std::string error;
        ASSERT_TRUE(web_png_begin(file.data(), file.size(), png, error)) << error;
        const std::vector<Chunk> theirs = chunks_of(frakt_png(file));
        // This has to be an ASSERT, because the image data is taken from index 3 next.
        ASSERT_EQ(theirs.size(), 5u);
        const std::vector<uint8_t> their_pixels = inflated(theirs[3].data, png.raw.size());
        EXPECT_EQ(their_pixels, png.raw) << "the scanlines differ from frakt-png's";

        const std::vector<uint8_t> stored = web_png_stored(png.raw), packed = deflated(png.raw);
        // The same scanlines go into the file in both packings; the rest of the file must not
        // depend on which one is used.
        for (const std::vector<uint8_t>* z : {&stored, &packed}) {
            const std::vector<uint8_t> mine_file = web_png_file(png, z->data(), z->size());
            const std::vector<Chunk> mine = chunks_of(mine_file);
            ASSERT_EQ(mine.size(), theirs.size());
            for (std::size_t i = 0; i < mine.size(); ++i) {
                EXPECT_EQ(mine[i].type, theirs[i].type);
                // Two compressors may pack the same pixels into different bytes, so image data is
                // compared only after inflating it.
                if (mine[i].type != "IDAT") {
                    EXPECT_EQ(mine[i].data, theirs[i].data) << mine[i].type;
                }
            }
            // The header chunk holds the width in bytes 0 to 3, the height in 4 to 7, the bit
            // depth in 8 and the colour type in 9.
            EXPECT_EQ(be32(&mine[0].data[0]), m.width);
            EXPECT_EQ(be32(&mine[0].data[4]), m.height);
            EXPECT_EQ(mine[0].data[8], m.depth);
            EXPECT_EQ(mine[0].data[9], 3) << "a palette image";
            EXPECT_EQ(inflated(mine[3].data, png.raw.size()), png.raw);
        }
    }
}

TEST(WebPng, ShortLongAndBadFiles) {
    WebPng png;
    std::string error;
    // Short: what the file has, then black (index 0); two pixels to a byte.
    const std::vector<uint8_t> short_file = {13, 4, 5, 6};
    ASSERT_TRUE(web_png_begin(short_file.data(), short_file.size(), png, error));
    // Each scanline is a filter byte and 320 / 2 = 160 bytes of pixels, so 161 for each of the 200
    // rows.
    ASSERT_EQ(png.raw.size(), 200u * 161u);
    // Byte 0 is the first row's filter type, none. Pixels 4 and 5 share the next byte, the left
    // one in the high half; 6 is paired with a missing pixel and gives 0x60.
    EXPECT_EQ(png.raw[0], 0);
    EXPECT_EQ(png.raw[1], 0x45);
    EXPECT_EQ(png.raw[2], 0x60);
    for (std::size_t i = 3; i < png.raw.size(); ++i) ASSERT_EQ(png.raw[i], 0) << i;

    // Long: cut at the picture's end; the 16-colour modes keep the low four bits.
    std::vector<uint8_t> long_file(web_png_max_picture_bytes + 100, 0xF9);
    long_file[0] = 18;
    ASSERT_TRUE(web_png_begin(long_file.data(), long_file.size(), png, error));
    // 640 / 2 + 1 = 321 bytes for each of 480 rows. The fill 0xF9 keeps only its 9, and two such
    // pixels make 0x99.
    EXPECT_EQ(png.raw.size(), 480u * 321u);
    EXPECT_EQ(png.raw[1], 0x99);

    for (uint8_t mode : {0, 3, 7, 12, 17, 20, 0x93, 255}) {
        SCOPED_TRACE(int(mode));
        const std::vector<uint8_t> bad = {mode, 1, 2, 3};
        EXPECT_FALSE(web_png_begin(bad.data(), bad.size(), png, error));
        EXPECT_NE(error.find("not a picture mode"), std::string::npos) << error;
        // The page's quick test has to agree with the converter, or it would offer a PNG that
        // web_png_begin then refuses.
        EXPECT_FALSE(web_png_is_picture(mode, bad.size()));
    }
    EXPECT_FALSE(web_png_begin(nullptr, 0, png, error));
    EXPECT_NE(error.find("empty"), std::string::npos);

    // What the page offers as a PNG: a picture mode, at most the largest picture.
    EXPECT_TRUE(web_png_is_picture(19, 64001));
    // The limit itself is still accepted and one byte more is not, although web_png_begin would
    // cut a longer file.
    EXPECT_TRUE(web_png_is_picture(18, web_png_max_picture_bytes));
    EXPECT_FALSE(web_png_is_picture(18, web_png_max_picture_bytes + 1));
    EXPECT_FALSE(web_png_is_picture(19, 0));
}

TEST(WebPng, StoredBlocksHoldAnyLength) {
    // A stored deflate block holds at most 65535 bytes, as its length has 16 bits. The sizes give
    // one small block, one exactly full, the first length that needs a second block, and three
    // full blocks with 7 bytes over.
    for (std::size_t n : {std::size_t(1), std::size_t(65535), std::size_t(65536), std::size_t(3 * 65535 + 7)}) {
        SCOPED_TRACE(n);
        std::vector<uint8_t> raw(n);
        // i * 31 alone repeats every 256 bytes; the shifted term changes every 512, so that
        // misplaced data shows.
        for (std::size_t i = 0; i < n; ++i) raw[i] = uint8_t(i * 31 + (i >> 9));
        EXPECT_EQ(inflated(web_png_stored(raw), n), raw);
    }
}

}  // namespace
