// frakt-png run as a program on picture files made here: the PNG it writes
// (size, colours, the default name), short files, and bad input, which must
// give a message and a failing status and leave nothing behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <thread>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "pc/bios/video.h"

namespace fs = std::filesystem;
extern char** environ;

namespace {

// The environment variable wins over the folder compiled in, so the same test program can be
// pointed at another build without being rebuilt.
std::string tool() {
    const char* dir = std::getenv("FRAKT_BINARY_DIR");
    return std::string(dir ? dir : FRAKT_BINARY_DIR) + "/frakt-png";
}

// The status stays -1 when the program could not be started, a value no exit or signal produces in
// run().
struct Result {
    int status = -1;
    std::string err, out;
};

// A fresh folder for one test, removed afterwards.
struct Folder {
    fs::path dir;
    Folder() {
        // mkdtemp replaces the six X in place, so it needs a writable string and not a literal.
        // The name it makes is unique, which keeps tests that run at the same time apart.
        std::string t = (fs::temp_directory_path() / "frakt-png-test-XXXXXX").string();
        dir = mkdtemp(t.data());
    }
    ~Folder() {
        // The error_code overloads report a file error instead of throwing, which in a destructor
        // would end the whole test program. Write permission comes back first because deleting
        // entries needs it on their folder.
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }
    fs::path operator/(const std::string& name) const { return dir / name; }
    void write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        // The stream is a temporary, closed at the end of this statement, so the bytes are in the
        // file before the tool is started.
        std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                          std::streamsize(bytes.size()));
    }
    // Names of the direct entries, hidden ones included, so a comparison with the expected set
    // also catches a temporary file left behind.
    std::set<std::string> names() const {
        std::set<std::string> n;
        for (const auto& e : fs::directory_iterator(dir)) n.insert(e.path().filename().string());
        return n;
    }
};

// Starts frakt-png with the arguments, its output and errors going to the
// files (created or emptied), as from a shell: every signal at its default
// and none blocked, whatever the test's own parent ignored (a Python parent
// ignores SIGPIPE and SIGXFSZ, which stay ignored across exec). file_limit:
// ulimit -f, in bytes. -1 with a failure when it cannot start.
pid_t start(const std::vector<std::string>& args, const fs::path& out_file, const fs::path& err_file,
            rlim_t file_limit = RLIM_INFINITY) {
    if (!fs::exists(tool())) {
        ADD_FAILURE() << tool() << " is missing: build the target frakt-png";
        return -1;
    }
    // argv holds pointers into these strings, so all must be complete before the first pointer is
    // taken and must not grow afterwards. Both are built before the fork, which leaves the child
    // with little more than system calls.
    std::vector<std::string> all = {tool()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    // The child leaves through execve or _exit and never returns into the test framework, so it
    // neither runs the parent's exit handlers nor writes its buffered output a second time. Status
    // 126 means the preparation failed, 127 that the program could not be executed.
    if (pid == 0) {
        // The loop also meets numbers that cannot be changed, such as SIGKILL. signal just fails
        // for them, and the result is not needed.
        for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        const struct rlimit limit = {file_limit, file_limit};
        if (file_limit != RLIM_INFINITY && setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
        // The descriptors opened here close at the exec, but their copies made by dup2 do not
        // carry that flag. The tool thus gets the files as 1 and 2 without a second descriptor for
        // either.
        const int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const int out = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (err < 0 || out < 0 || dup2(err, 2) < 0 || dup2(out, 1) < 0) _exit(126);
        execve(argv[0], argv.data(), environ);
        _exit(127);
    }
    if (pid < 0) ADD_FAILURE() << "cannot start " << tool();
    return pid;
}

Result run(const std::vector<std::string>& args, const fs::path& err_file, rlim_t file_limit = RLIM_INFINITY) {
    Result r;
    // The output file lies beside the error file, often in the folder whose names are checked
    // later, so both have to be gone before run() returns.
    const fs::path out_file = err_file.string() + ".out";
    const pid_t pid = start(args, out_file, err_file, file_limit);
    if (pid < 0) return r;
    int st = 0;
    waitpid(pid, &st, 0);
    // Death by a signal is reported as a shell does, 128 plus its number: SIGTERM, 15, gives 143.
    // It can therefore not be mistaken for the tool's own 0, 1 or 2.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    // Reading begins after waitpid, when the tool can write no more. A file that was never created
    // reads as an empty text.
    for (auto [file, text] : {std::pair{err_file, &r.err}, std::pair{out_file, &r.out}}) {
        std::ifstream in(file);
        std::stringstream ss;
        ss << in.rdbuf();
        *text = ss.str();
        fs::remove(file);
    }
    return r;
}

// A picture file: the mode byte, then `count` pixel bytes of a pattern.
std::vector<uint8_t> picture(uint8_t mode, std::size_t count, int width) {
    std::vector<uint8_t> b = {mode};
    for (std::size_t i = 0; i < count; ++i) {
        // The width only shapes the pattern and does not limit the count, so a file may end in the
        // middle of a row or run past the last one.
        const std::size_t x = i % std::size_t(width), y = i / std::size_t(width);
        // The sum wraps at 256: x = 40 in row 0 gives 280 - 256 = 24. Tests repeat this formula to
        // know the colour of a pixel.
        b.push_back(uint8_t(x * 7 + y * 3));
    }
    return b;
}

// A decoded PNG, three bytes per pixel, row by row from the top. Check ok before at(): after a
// failed read rgb can be empty, and at() tests no bounds.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    bool ok = false;
    uint32_t at(int x, int y) const {
        const std::size_t i = (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3;
        return (uint32_t(rgb[i]) << 16) | (uint32_t(rgb[i + 1]) << 8) | rgb[i + 2];
    }
};

Image read_png(const fs::path& path) {
    Image img;
    png_image p;
    std::memset(&p, 0, sizeof p);
    // libpng checks the version before anything else and expects the rest of the structure to be
    // zero, hence the memset.
    p.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&p, path.c_str())) return img;
    // The format is set after the header has been read and before PNG_IMAGE_SIZE, which computes
    // the buffer from the format and the size. Whatever the file stores, libpng converts it to
    // plain RGB.
    p.format = PNG_FORMAT_RGB;
    img.width = int(p.width);
    img.height = int(p.height);
    img.rgb.resize(PNG_IMAGE_SIZE(p));
    // A row stride of 0 means rows without gaps, which is what at() relies on.
    img.ok = png_image_finish_read(&p, nullptr, img.rgb.data(), 0, nullptr) != 0;
    png_image_free(&p);
    return img;
}

// Packs a palette entry as 0xRRGGBB, the same layout as Image::at, so the two compare directly.
uint32_t palette_rgb(uint8_t mode, uint8_t index) {
    const PcRgb* pal = pc_palette_for_mode(mode, false);
    return (uint32_t(pal[index][0]) << 16) | (uint32_t(pal[index][1]) << 8) | pal[index][2];
}

}  // namespace

TEST(FraktPng, WritesEachPictureModeAtItsSizeInItsColours) {
    struct Case {
        uint8_t mode;
        int width, height, colors;
    };
    // The pattern sets high bits in the 16-colour modes as well. Byte 140, at x = 20 in row 0,
    // must be drawn there as 140 & 15 = colour 12, but as colour 140 in mode 19.
    const Case cases[] = {{13, 320, 200, 16}, {14, 640, 200, 16}, {16, 640, 350, 16}, {18, 640, 480, 16},
                          {19, 320, 200, 256}};
    for (const Case& c : cases) {
        Folder d;
        const std::string name = "bild" + std::to_string(c.mode);
        d.write(name + ".dat", picture(c.mode, std::size_t(c.width) * std::size_t(c.height), c.width));
        Result r = run({(d / (name + ".dat")).string()}, d / "err");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        Image img = read_png(d / (name + ".png"));
        ASSERT_TRUE(img.ok) << "mode " << int(c.mode);
        EXPECT_EQ(img.width, c.width);
        EXPECT_EQ(img.height, c.height);
        // Every wrong pixel is counted, but just the first three are printed, so a wrong palette
        // does not fill the log with thousands of lines.
        int bad = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                // The 16-colour modes keep the low four bits, as the adapter does.
                const uint8_t index = uint8_t(uint8_t(x * 7 + y * 3) & (c.colors - 1));
                if (img.at(x, y) != palette_rgb(c.mode, index) && ++bad < 4)
                    ADD_FAILURE() << "mode " << int(c.mode) << " pixel " << x << "," << y;
            }
        EXPECT_EQ(bad, 0);
        // Nothing but the picture and its PNG may be there: this also shows that no temporary file
        // stayed.
        EXPECT_EQ(d.names(), (std::set<std::string>{name + ".dat", name + ".png"}));
    }
}

TEST(FraktPng, ModeNineteenShowsTheVgaDefaultColours) {
    Folder d;
    std::vector<uint8_t> b(1 + 320 * 200, 0);
    b[0] = 19;
    b[1 + 0] = 40;   // bright red
    b[1 + 1] = 14;   // yellow
    b[1 + 2] = 31;   // white at the end of the grey ramp
    d.write("p.dat", b);
    Result r = run({(d / "p.dat").string(), (d / "out.png").string()}, d / "err");
    ASSERT_EQ(r.status, 0) << r.err;
    Image img = read_png(d / "out.png");
    ASSERT_TRUE(img.ok);
    // Literal colours instead of palette_rgb: the other tests take their expectation from the
    // palette table and would not notice a mistake in the table itself.
    EXPECT_EQ(img.at(0, 0), 0xFF0000u);
    EXPECT_EQ(img.at(1, 0), 0xFFFF55u);
    EXPECT_EQ(img.at(2, 0), 0xFFFFFFu);
    EXPECT_EQ(img.at(3, 0), 0x000000u);
}

TEST(FraktPng, DefaultOutputIsThePicturesNameWithPng) {
    struct Case {
        const char* input;
        const char* output;
    };
    // Just the last extension of the file name is replaced, so "a.b.dat" keeps "a.b". A leading
    // dot starts a name and not an extension, and the dot in "dir.x" belongs to the folder, so in
    // both cases .png is added.
    const Case cases[] = {{"bild.dat", "bild.png"}, {"bild", "bild.png"}, {"a.b.dat", "a.b.png"},
                          {".bild", ".bild.png"}, {"dir.x/bild", "dir.x/bild.png"}};
    for (const Case& c : cases) {
        Folder d;
        fs::create_directories(d / "dir.x");
        d.write(c.input, picture(19, 320 * 200, 320));
        Result r = run({(d / c.input).string()}, d / "err");
        EXPECT_EQ(r.status, 0) << c.input << ": " << r.err;
        EXPECT_TRUE(fs::exists(d / c.output)) << c.input;
    }
}

TEST(FraktPng, ShortPictureIsDrawnAsFarAsItGoesWithAWarning) {
    // With 0 the file holds the mode byte alone, which is still a valid picture, unlike a file
    // without any byte. The other length is 965 pixels: three full rows and five pixels of the
    // fourth.
    for (std::size_t have : {std::size_t(0), std::size_t(320 * 3 + 5)}) {
        Folder d;
        d.write("kurz.dat", picture(19, have, 320));
        Result r = run({(d / "kurz.dat").string()}, d / "err");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find("warning"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("short"), std::string::npos) << r.err;
        Image img = read_png(d / "kurz.png");
        ASSERT_TRUE(img.ok);
        EXPECT_EQ(img.width, 320);
        EXPECT_EQ(img.height, 200);
        for (std::size_t i = 0; i < 320 * 200; ++i) {
            const int x = int(i % 320), y = int(i / 320);
            // Pixels the file does not reach must be black, while the image keeps its full 320 by
            // 200.
            const uint32_t expect = i < have ? palette_rgb(19, uint8_t(x * 7 + y * 3)) : 0;
            if (img.at(x, y) != expect) {
                ADD_FAILURE() << "pixel " << x << "," << y << " with " << have << " bytes";
                break;
            }
        }
    }
}

TEST(FraktPng, LongerFileIsCutWithAWarning) {
    Folder d;
    std::vector<uint8_t> b = picture(19, 320 * 200 + 10, 320);
    d.write("lang.dat", b);
    // Ten bytes too many are no error: the status stays 0 and the PNG is written, with a warning
    // as the only sign.
    Result r = run({(d / "lang.dat").string()}, d / "err");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("longer"), std::string::npos) << r.err;
    EXPECT_TRUE(read_png(d / "lang.png").ok);
}

TEST(FraktPng, BadPicturesGiveAMessageAFailureAndNoOutput) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;  // empty with missing: no file at all
        bool missing;
        const char* message;
    };
    // The mode byte must match exactly. 0x93 is 19 with bit 7 set (0x80 + 0x13) and is refused,
    // not masked down to 19.
    const Case cases[] = {
        {"missing file", {}, true, "cannot read"},
        {"empty file", {}, false, "empty"},
        {"text mode 3", {3, 0x41, 0x07}, false, "text mode"},
        {"monochrome text mode 7", {7, 0x41, 0x07}, false, "text mode"},
        {"graphics mode 4, not a picture mode", {4, 1, 2, 3}, false, "not a picture mode"},
        {"unknown mode 200", {200, 1, 2, 3}, false, "not a picture mode"},
        {"mode 19 with bit 7", {0x93, 1, 2, 3}, false, "not a picture mode"},
    };
    for (const Case& c : cases) {
        Folder d;
        if (!c.missing) d.write("bild.dat", c.bytes);
        Result r = run({(d / "bild.dat").string()}, d / "err");
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find("bild.dat"), std::string::npos) << c.what << ": " << r.err;
        std::set<std::string> expect;
        if (!c.missing) expect.insert("bild.dat");
        EXPECT_EQ(d.names(), expect) << c.what;
    }
    Folder d;
    fs::create_directories(d / "ordner");
    // The output is named here, so the refusal has to come from the input being a folder and not
    // from a name derived from it.
    Result r = run({(d / "ordner").string(), (d / "o.png").string()}, d / "err");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("folder"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(d / "o.png"));
}

TEST(FraktPng, ExistingOutputIsNeverReplaced) {
    Folder d;
    d.write("bild.dat", picture(19, 320 * 200, 320));
    // Four bytes that are no PNG: any rewriting would change them, and the comparison below is
    // made byte by byte.
    d.write("bild.png", {'k', 'e', 'e', 'p'});
    Result r = run({(d / "bild.dat").string()}, d / "err");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("exists"), std::string::npos) << r.err;
    std::ifstream in(d / "bild.png", std::ios::binary);
    std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "keep");
    EXPECT_EQ(d.names(), (std::set<std::string>{"bild.dat", "bild.png"}));
    // Nor is a folder of that name touched.
    fs::create_directories(d / "ziel.png");
    r = run({(d / "bild.dat").string(), (d / "ziel.png").string()}, d / "err");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(fs::is_directory(d / "ziel.png"));
}

TEST(FraktPng, OutputThatCannotBeWrittenFailsWithoutLeftovers) {
    Folder d;
    d.write("bild.dat", picture(19, 320 * 200, 320));
    // The folder "fehlt" does not exist, and the check of the names below also shows that the tool
    // does not create it.
    Result r = run({(d / "bild.dat").string(), (d / "fehlt" / "bild.png").string()}, d / "err");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
    EXPECT_EQ(d.names(), (std::set<std::string>{"bild.dat"}));
    if (geteuid() != 0) {  // root writes into read-only folders
        fs::create_directories(d / "nur-lesen");
        // Without the write bit the folder can be entered and listed, but no file can be created
        // in it, not even a temporary one.
        fs::permissions(d / "nur-lesen", fs::perms::owner_read | fs::perms::owner_exec);
        r = run({(d / "bild.dat").string(), (d / "nur-lesen" / "bild.png").string()}, d / "err");
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
        // Full access comes back because the destructor of Folder changes just the top folder and
        // could not delete a file left in this one.
        fs::permissions(d / "nur-lesen", fs::perms::owner_all);
        EXPECT_TRUE(fs::is_empty(d / "nur-lesen"));
    }
}

TEST(FraktPng, WrongArgumentsShowTheUsage) {
    Folder d;
    d.write("a.dat", picture(19, 320 * 200, 320));
    const std::string a = (d / "a.dat").string();
    // Each row must be refused before any file is written. The rows with a valid picture show that
    // a wrong option or side alone is enough, and the last check of the names that none of them
    // left a PNG.
    const std::vector<std::string> cases[] = {
        {}, {"a.dat", "b.png", "c"}, {""}, {"--square"}, {"--square", a}, {"--square", "0", a},
        {"--square", "4097", a}, {"--square", "12x", a}, {"--square", "-3", a}, {"--square", "16"},
        {"--square", "16", a, "b.png", "c"}, {"--version", a}, {"--bogus", a}, {"-x"},
    };
    for (const std::vector<std::string>& args : cases) {
        Result r = run(args, d / "err");
        std::string shown;
        // The brackets tell an empty argument, shown as [], from no argument at all, shown as
        // nothing.
        for (const std::string& s : args) shown += "[" + s + "]";
        // Wrong arguments give 2, while a picture or an output that fails gives 1, so a script can
        // tell the two apart.
        EXPECT_EQ(r.status, 2) << shown;
        EXPECT_NE(r.err.find("usage: frakt-png"), std::string::npos) << shown << ": " << r.err;
        EXPECT_EQ(r.out, "") << shown;
    }
    EXPECT_EQ(d.names(), (std::set<std::string>{"a.dat"}));
    // Help that was asked for is a success and goes to standard output; after wrong arguments the
    // usage goes to the error output.
    for (const char* help : {"--help", "-h"}) {
        Result r = run({help}, d / "err");
        EXPECT_EQ(r.status, 0) << help;
        EXPECT_NE(r.out.find("usage: frakt-png"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("--square"), std::string::npos) << r.out;
    }
}

TEST(FraktPng, VersionIsTheProjectsVersion) {
    Folder d;
    Result r = run({"--version"}, d / "err");
    EXPECT_EQ(r.status, 0);
    // The whole output is compared, so one extra word or a missing line end fails.
    EXPECT_EQ(r.out, std::string("frakt-png ") + FRAKT_VERSION + "\n");
    EXPECT_EQ(r.err, "");
}

// --square cuts the middle of the picture as the monitor showed it: for the
// 4:3 modes the full height and the middle three quarters of the width.
TEST(FraktPng, SquareIsTheMiddleOfThePictureAsShownScaled) {
    struct Case {
        uint8_t mode;
        int width, height, side;
    };
    const Case cases[] = {{19, 320, 200, 48}, {19, 320, 200, 256}, {18, 640, 480, 48}, {14, 640, 200, 10}};
    for (const Case& c : cases) {
        Folder d;
        // Colour 1 left of the middle square, 2 inside it, 3 right of it;
        // colour 4 in the top row (the square reaches the top edge).
        std::vector<uint8_t> b = {c.mode};
        // For a width of 320 the middle part is 240 wide, from 40 up to but not including 280; for
        // 640 it is 480 wide, from 80 to 560. A square cut too wide would bring in colour 1 or 3.
        const int left = (c.width - c.width * 3 / 4) / 2, right = left + c.width * 3 / 4;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) b.push_back(y == 0 ? 4 : x < left ? 1 : x < right ? 2 : 3);
        d.write("p.dat", b);
        Result r = run({"--square", std::to_string(c.side), (d / "p.dat").string(), (d / "q.png").string()},
                       d / "err");
        ASSERT_EQ(r.status, 0) << r.err;
        Image img = read_png(d / "q.png");
        ASSERT_TRUE(img.ok);
        EXPECT_EQ(img.width, c.side);
        EXPECT_EQ(img.height, c.side);
        const uint32_t inside = palette_rgb(c.mode, 2);
        int bad = 0;
        // Output row y begins at source row y * height / side, so it is free of the top source row
        // once y * height >= side. With side 256 and height 200, row 1 begins at 0.78 and still
        // mixes in colour 4, while row 2 begins at 1.56 and must be pure.
        for (int y = 0; y < c.side; ++y)
            for (int x = 0; x < c.side; ++x) {
                // The top row mixes colour 4 in; every other pixel is
                // entirely inside the middle square.
                if (y * c.height >= c.side && img.at(x, y) != inside && ++bad < 4)
                    ADD_FAILURE() << "mode " << int(c.mode) << " side " << c.side << " pixel " << x << "," << y;
            }
        EXPECT_EQ(bad, 0);
        // Without this check a square that starts too low would pass, as its pixels would all have
        // the inside colour.
        EXPECT_NE(img.at(c.side / 2, 0), inside) << "the top row is not in the square";
    }
}

// Each pixel of a small square is the average of what it covers: a fine
// pattern of two colours becomes their mean, not one of them.
TEST(FraktPng, SmallSquareAveragesWhatEachPixelCovers) {
    Folder d;
    std::vector<uint8_t> b = {19};
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) b.push_back((x + y) % 2 ? 15 : 0);  // white and black
    d.write("p.dat", b);
    // No output is named, so the default name p.png has to work together with --square as well.
    Result r = run({"--square", "20", (d / "p.dat").string()}, d / "err");
    ASSERT_EQ(r.status, 0) << r.err;
    Image img = read_png(d / "p.png");
    ASSERT_TRUE(img.ok);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const uint32_t c = img.at(x, y);
            const int red = int(c >> 16);
            // The middle 240 by 200 pixels shrink to 20 by 20, so each result covers 12 by 10 =
            // 120 pixels, half of them white. Their mean is 127.5; the tolerance of 3 leaves room
            // for rounding.
            ASSERT_NEAR(red, 0x80, 3) << x << "," << y;
            // Multiplying by 0x010101 repeats the red value in all three channels, 0x80 becoming
            // 0x808080, so any tint fails.
            ASSERT_EQ(c, uint32_t(red) * 0x010101u) << "grey";
        }
}

TEST(FraktPng, EverySignalThatWouldEndItLeavesNoTemporaryFileAtAnyMoment) {
    // frakt-png is ended over and over by each signal whose default would end
    // it (but a crash's): as soon as its temporary file appears (the moment
    // it was created), or after a random short time. Every run ends with the
    // picture written whole or with nothing; no temporary file is ever left.
    struct Case {
        int sig;
        int runs;
    };
    std::vector<Case> cases = {{SIGTERM, 400}};
    for (int sig : {SIGINT, SIGHUP, SIGQUIT, SIGPIPE, SIGXCPU, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGIO,
                    SIGPWR, SIGSTKFLT, SIGRTMIN, SIGRTMAX})
        cases.push_back({sig, 40});
    Folder d;
    d.write("bild.dat", picture(19, 320 * 200, 320));
    // Non-blocking, because the loop that empties the queue below ends when read finds nothing
    // more. Close-on-exec keeps the descriptor out of the tool.
    const int inotify = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ASSERT_GE(inotify, 0);
    // The watch starts after bild.dat was written, so that file raises no event, and it reports
    // creations only, so the removals below raise none either.
    ASSERT_GE(inotify_add_watch(inotify, d.dir.c_str(), IN_CREATE), 0);
    // The fixed seed repeats the same delays in every run of the test, though the moment a signal
    // arrives still depends on the machine.
    std::mt19937 random(12345);
    for (const Case& c : cases) {
        SCOPED_TRACE(strsignal(c.sig));
        int killed = 0, left_over = 0;
        for (int i = 0; i < c.runs; ++i) {
            const std::string out = (d / ("bild" + std::to_string(i) + ".png")).string();
            // Output and errors go to /dev/null, not to files in this folder: creating those would
            // raise an event and set off the signal before the temporary file exists.
            const pid_t pid = start({(d / "bild.dat").string(), out}, "/dev/null", "/dev/null");
            ASSERT_GT(pid, 0);
            if (i % 2 == 0) {
                // At the creation of the temporary file.
                struct pollfd p = {inotify, POLLIN, 0};
                // Waits in steps of one millisecond, about two seconds at most, so a tool that
                // creates nothing cannot hang the test.
                for (int waited = 0; waited < 2000; ++waited) {
                    if (poll(&p, 1, 1) > 0) break;
                    siginfo_t info{};
                    // Also stops waiting when the tool has ended already. WNOWAIT leaves its
                    // status for waitpid below. With WNOHANG a call that finds nothing returns 0
                    // as well, so si_pid, zeroed beforehand, tells the cases apart.
                    if (waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid) break;
                }
            } else {
                std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
            }
            // The process may be finished by now, but it has not been waited for, so its number
            // cannot belong to another process and the signal then has no effect.
            kill(pid, c.sig);
            int status = 0;
            waitpid(pid, &status, 0);
            char events[4096];
            // Empties the queue once the tool is gone. An event left over would make the next even
            // run send its signal at once, before its own temporary file was created.
            while (read(inotify, events, sizeof events) > 0) {
            }
            if (WIFSIGNALED(status)) {
                EXPECT_EQ(WTERMSIG(status), c.sig);
                ++killed;
            } else {
                // A tool that escaped the signal must have finished normally with status 0;
                // catching the signal and leaving with an error is not accepted.
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "run " << i << ": status " << status;
            }
            // Stopped after the picture got its name, it is there whole.
            if (fs::exists(out) || !WIFSIGNALED(status)) {
                // After a normal end the PNG has to exist; after a signal it may be missing, but
                // if it is there it must decode completely.
                EXPECT_TRUE(read_png(out).ok) << "run " << i << ": not whole";
            }
            fs::remove(out);
            // names() returns a copy, so files can be removed while looping. Removing a leftover
            // at once keeps it from being counted again in the next run.
            for (const std::string& name : d.names()) {
                if (name.rfind(".frakt-png", 0) == 0) {
                    ++left_over;
                    fs::remove(d / name);
                }
            }
        }
        EXPECT_EQ(left_over, 0) << "temporary files left by " << left_over << " of " << c.runs << " runs";
        // More than a quarter of the runs must die by the signal, over 100 of 400 or over 10 of
        // 40. Otherwise the tool mostly finished first and the absence of leftovers would prove
        // little.
        EXPECT_GT(killed, c.runs / 4) << "the signal came too late to test anything";
    }
    close(inotify);
}

TEST(FraktPng, AFileSizeLimitFailsTheWriteWithAMessageAndLeavesNothing) {
    // ulimit -f 4: the PNG of a noisy picture is larger than 4 KiB. The write
    // fails as on a full disk, instead of the tool being ended in the middle
    // of it: a message, status 1, and neither output nor temporary file.
    Folder d;
    std::vector<uint8_t> noise = {19};
    // Random bytes hardly compress, which keeps the PNG of 64000 pixels far above the limit. The
    // fixed seed gives the same picture each time.
    std::mt19937 random(7);
    for (int i = 0; i < 320 * 200; ++i) noise.push_back(uint8_t(random()));
    d.write("bild.dat", noise);
    // The limit is in bytes and holds for every file the tool writes, the error file too, but the
    // message is short enough. start() has put SIGXFSZ back to its default, which ends a process,
    // so status 1 instead of one above 128 shows that the tool itself handles the failed write.
    const Result r = run({(d / "bild.dat").string(), (d / "bild.png").string()}, d / "err", 4096);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
    EXPECT_EQ(d.names(), std::set<std::string>{"bild.dat"});
}
