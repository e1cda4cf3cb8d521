// Critical errors: a diskette drive without its folder is not ready, the
// installed handler is asked, retry tries again and fail makes that one DOS
// call fail while the program goes on.
#include "pc/dos/dos.h"
#include "pc/dos/dos_fixture.h"

namespace dos_test {
namespace {

struct Call {
    uint16_t ax, di;
};
std::vector<Call> g_calls;
int g_retries = 0;                   // answer retry this many times, then fail
std::function<void()> g_on_call;     // something the user does meanwhile

uint8_t handler(uint16_t ax, uint16_t di, uint16_t, uint16_t) {
    g_calls.push_back({ax, di});
    if (g_on_call) g_on_call();
    if (g_retries > 0) {
        --g_retries;
        return 1;
    }
    return 3;
}

class DosCrit : public DosTest {
protected:
    void SetUp() override {
        DosTest::SetUp();
        g_calls.clear();
        g_retries = 1;
        g_on_call = nullptr;
        put(c / "file.dat", "c");
    }
    void TearDown() override {
        g_on_call = nullptr;
        DosTest::TearDown();
    }
    void install() { pc_set_crit_handler(&handler); }
};

TEST_F(DosCrit, AnEmptyDisketteDriveAsksAndFails) {
    boot_ok();
    install();
    EXPECT_EQ(pc_get_crit_handler(), &handler);
    uint16_t e = 0;
    EXPECT_TRUE(names("A:*.*", 0x10, &e).empty());
    EXPECT_EQ(e, 0x53);
    ASSERT_EQ(g_calls.size(), 2u);  // asked, retried, asked again, failed
    for (const auto& k : g_calls) {
        EXPECT_EQ(k.ax & 0xFF, 0);           // drive A:
        EXPECT_EQ(k.ax & 0x8000, 0);         // a disk
        EXPECT_EQ(k.di & 0xFF, 0x02);        // not ready
    }
    // The program goes on: C: works, and the current drive did not change.
    EXPECT_EQ(current_drive(), 2);
    EXPECT_EQ(slurp("file.dat"), "c");
}

TEST_F(DosCrit, EveryCallThatTouchesTheDriveAsks) {
    boot_ok();
    install();
    select_drive(1);  // selecting touches no device
    EXPECT_EQ(current_drive(), 1);
    EXPECT_TRUE(g_calls.empty());
    struct Case {
        const char* what;
        std::function<bool()> fails;  // true when the call failed
    };
    const Case cases[] = {
        {"current directory", [] { uint16_t e; getcwd(0, &e); return e != 0; }},
        {"change directory", [] { return chdir("\\") != 0; }},
        {"find", [] { uint16_t e; names("*.*", 0x10, &e); return e != 0; }},
        {"open", [] { return open("B:X.DAT", 0) < 0; }},
        {"create", [] { return create("X.DAT") < 0; }},
        {"stream", [] { return pc_fopen("X.DAT", "w+b") == nullptr; }},
        {"delete", [] { return remove("X.DAT") != 0; }},
        {"rename", [] { return rename("X.DAT", "Y.DAT") != 0; }},
    };
    for (const auto& k : cases) {
        g_calls.clear();
        g_retries = 0;
        EXPECT_TRUE(k.fails()) << k.what;
        ASSERT_EQ(g_calls.size(), 1u) << k.what;
        EXPECT_EQ(g_calls[0].ax & 0x80FF, 1) << k.what;  // B:, a disk
    }
    select_drive(2);
    EXPECT_EQ(chdir("B:\\"), 0x53);  // from another drive too
}

TEST_F(DosCrit, RetrySucceedsOnceTheFolderIsThere) {
    fs::path a = tmp / "diskette";
    env["FRAKT_DRIVE_A"] = a.string();
    boot_ok();
    install();
    select_drive(0);
    g_retries = 5;
    g_on_call = [&] {  // the user puts the diskette in, then answers retry
        fs::create_directories(a / "disk");
        put(a / "bild.dat", "b");
    };
    EXPECT_EQ(names("*.*", 0x10), (std::set<std::string>{"BILD.DAT", "DISK"}));
    EXPECT_EQ(g_calls.size(), 1u);
    g_on_call = nullptr;
    EXPECT_EQ(chdir("DISK"), 0);
    EXPECT_EQ(getcwd(), "DISK");
    EXPECT_EQ(slurp("..\\bild.dat"), "b");
    EXPECT_EQ(g_calls.size(), 1u);

    fs::remove_all(a);  // taken out again
    g_retries = 0;
    uint16_t e = 0;
    getcwd(0, &e);
    EXPECT_EQ(e, 0x53);
    EXPECT_EQ(g_calls.size(), 2u);
    std::string host;
    EXPECT_FALSE(pc_dos_current_host_dir(host));
    EXPECT_EQ(g_calls.size(), 2u);  // the host side never asks
}

TEST_F(DosCrit, WithoutAHandlerThePcFailsTheCall) {
    boot_ok();
    uint16_t e = 0;
    names("A:*.*", 0x10, &e);
    EXPECT_EQ(e, 0x53);
    EXPECT_TRUE(g_calls.empty());
    install();
    pc_set_crit_handler(nullptr);
    EXPECT_EQ(chdir("A:\\"), 0x53);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(DosCrit, TheTestHookRaisesAtTheNextDeviceCall) {
    boot_ok();
    install();
    g_retries = 0;
    pc_dos_raise_crit_next(0x8000 | 0x1A00, 0x000C);  // not a disk
    EXPECT_EQ(current_drive(), 2);  // touches no device
    select_drive(2);
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(open("file.dat", 0), -0x53);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].ax, 0x9A00);
    EXPECT_EQ(g_calls[0].di, 0x000C);
    int h = open("file.dat", 0);  // raised once only
    EXPECT_GE(h, 0);
    close(h);

    g_retries = 1;
    pc_dos_raise_crit_next(0x1802, 0x0002);
    EXPECT_EQ(slurp("file.dat"), "c");  // retried: the open goes through
    EXPECT_EQ(g_calls.size(), 2u);

    g_retries = 0;
    PcFile* f = pc_fopen("file.dat", "rb");
    ASSERT_NE(f, nullptr);
    pc_dos_raise_crit_next(0x1A02, 0x000B);
    char buf[4];
    EXPECT_EQ(pc_fread(buf, 1, 4, f), 0u);  // the read failed
    EXPECT_EQ(pc_fclose(f), 0);
    EXPECT_EQ(g_calls.size(), 3u);
}

TEST_F(DosCrit, TheHandlerItselfCannotReachADrive) {
    boot_ok();
    install();
    g_retries = 0;
    uint16_t inner = 0;
    g_on_call = [&] { names("A:*.*", 0x10, &inner); };
    uint16_t e = 0;
    names("A:*.*", 0x10, &e);
    EXPECT_EQ(e, 0x53);
    EXPECT_EQ(inner, 0x53);
    EXPECT_EQ(g_calls.size(), 1u);  // the inner call was failed without asking
}

TEST_F(DosCrit, InitRemovesTheHandler) {
    boot_ok();
    install();
    pc_dos_raise_crit_next(0x8000, 0);
    boot_ok();
    EXPECT_EQ(pc_get_crit_handler(), nullptr);
    EXPECT_EQ(slurp("file.dat"), "c");  // nothing left pending
}

}  // namespace
}  // namespace dos_test

namespace dos_test {
namespace {

// Host I/O errors on a mapped drive become the critical-error codes DOS would
// report; other errors are ordinary failures (-1: no critical error).
TEST(DosCritCodes, HostErrorsMapToDosCodes) {
    struct Case {
        int err;
        bool write;
        DosArea area;
        int code;
    } cases[] = {
        {ENOMEDIUM, false, DosArea::Data, CRIT_NOT_READY},
        {ENOMEDIUM, true, DosArea::Directory, CRIT_NOT_READY},
        {EIO, false, DosArea::Data, CRIT_READ_FAULT},
        {EIO, true, DosArea::Data, CRIT_WRITE_FAULT},
        {EIO, false, DosArea::Directory, CRIT_GENERAL},
        {EROFS, true, DosArea::Data, CRIT_WRITE_PROTECT},
        {EROFS, false, DosArea::Data, -1},
        {ENOENT, false, DosArea::Directory, -1},
        {EACCES, true, DosArea::Data, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dos_crit_code(c.err, c.write, c.area), c.code) << c.err << " write " << c.write;
}

}  // namespace
}  // namespace dos_test
