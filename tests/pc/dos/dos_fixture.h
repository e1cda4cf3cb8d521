// A fresh PC whose C: is a new temporary folder tree, for the tests of the
// DOS and of the path services: host-side helpers to lay out files, and
// thin callers of interrupt 21h.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "pc/host.h"
#include "pc/internal.h"
#include "frakt/pc/pc.h"
#include "pc/testing.h"

namespace dos_test {

namespace fs = std::filesystem;

// A flag of a folder (FS_APPEND_FL, FS_IMMUTABLE_FL) set for a while.
class FolderFlag {
public:
    // Only remembers the folder and flag; the folder itself is untouched until set is called.
    FolderFlag(const fs::path& dir, int flag) : dir_(dir), flag_(flag) {}
    // A local object is destroyed before TearDown runs, so the flag is gone by the time the folder
    // tree has to be deleted, even when an assertion left the test early.
    ~FolderFlag() { clear(); }
    // False where the file system keeps no such flags or the user may not set them.
    bool set() { return (on_ = change(true)); }
    // Does nothing unless set succeeded, so it may be called early and again by the destructor.
    void clear() {
        if (on_) change(false);
        on_ = false;
    }

private:
    bool change(bool on) const {
        const int fd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return false;
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        // Only the one flag is altered; the folder's other flags are written back as they were
        // read.
        flags = on ? flags | flag_ : flags & ~flag_;
        // If reading failed, flags is still 0 and writing it would wipe the folder's other flags,
        // so the write is skipped.
        ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return ok;
    }
    fs::path dir_;
    int flag_;
    bool on_ = false;
};

// Each test gets its own folder tree and PC. The DOS helpers are static and reach the one running
// PC through pc_int, so they work only between boot and TearDown. Each fills a Regs, raises
// interrupt 21h and turns the carry flag and AX into a plain result. The current DTA is state in
// the PC that these helpers share.
class DosTest : public ::testing::Test {
protected:
    fs::path tmp;      // holds everything
    fs::path c;        // drive C:
    fs::path outside;  // a folder no drive maps
    // The PC gets its environment variables from here, through the getenv in config, and not from
    // the real process.
    std::map<std::string, std::string> env;

    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "frakt-dos-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so pattern holds the real folder name only
        // after this call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        tmp = pattern;
        c = tmp / "c";
        outside = tmp / "outside";
        fs::create_directories(c);
        fs::create_directories(outside);
    }
    void TearDown() override {
        // The PC is shut down before its drive is deleted, and while env, which its getenv reads,
        // still exists.
        pc_shutdown();
        std::error_code ec;
        // The error_code form keeps a failed deletion from throwing out of TearDown.
        fs::remove_all(tmp, ec);
    }

    PcConfig config() {
        PcConfig cfg;
        cfg.start_dir = c.string();
        cfg.manual_clock = true;
        cfg.mouse = false;
        // Captures the fixture and returns a pointer into env, which stays valid only until that
        // entry is changed or erased.
        cfg.getenv = [this](const char* name) -> const char* {
            auto it = env.find(name);
            return it == env.end() ? nullptr : it->second.c_str();
        };
        return cfg;
    }
    bool boot(std::string* error = nullptr) {
        std::string err;
        bool ok = pc_init(config(), err);
        if (error) *error = err;
        return ok;
    }
    // ASSERT_TRUE can be used only in a function returning void, so this wraps boot and adds its
    // message to the failure.
    void boot_ok() {
        std::string err;
        ASSERT_TRUE(boot(&err)) << err;
    }

    // ---------------------------------------------------------- host side
    static void put(const fs::path& p, const std::string& bytes) {
        fs::create_directories(p.parent_path());
        // Replaces earlier contents. The temporary stream closes at the end of the statement, so
        // the bytes are in the file before the next step.
        std::ofstream(p, std::ios::binary) << bytes;
    }
    // A missing file and an empty one both give an empty string.
    static std::string get(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static std::set<std::string> host_names(const fs::path& dir) {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
        return out;
    }

    // ---------------------------------------------------------- DOS side
    static Regs dos(Regs r) {
        pc_int(0x21, r);
        return r;
    }
    static Regs dos_path(uint8_t ah, const char* path, uint8_t al = 0) {
        Regs r;
        r.set_ah(ah);
        r.set_al(al);
        // ds takes a whole host pointer in place of a segment, here and in the other helpers. It
        // is not const, hence the cast.
        r.ds = const_cast<char*>(path);
        return dos(r);
    }
    // 0 when done, else the DOS error code.
    static uint16_t err(const Regs& r) { return r.carry ? r.ax : 0; }

    static uint16_t chdir(const char* path) { return err(dos_path(0x3B, path)); }
    static std::string getcwd(uint8_t drive = 0, uint16_t* error = nullptr) {
        char buf[64];
        // With this filler, a result without its terminating zero shows up as trailing #
        // characters, while strnlen keeps the read inside the buffer.
        std::memset(buf, '#', sizeof buf);
        Regs r;
        r.set_ah(0x47);
        // Here 0 means the current drive and 1 is A:, whereas select_drive and current_drive count
        // A: as 0.
        r.set_dl(drive);
        r.ds = buf;
        r = dos(r);
        if (error) *error = err(r);
        return r.carry ? "<error>" : std::string(buf, ::strnlen(buf, sizeof buf));
    }
    static uint8_t current_drive() {
        Regs r;
        r.set_ah(0x19);
        return dos(r).al();
    }
    static uint8_t select_drive(uint8_t drive) {
        Regs r;
        r.set_ah(0x0E);
        r.set_dl(drive);
        // Function 0Eh returns the number of drives in AL, not an error.
        return dos(r).al();
    }
    // The PC keeps this address until the next call, so the buffer must outlive the searches that
    // use it and hold at least 43 bytes.
    static void set_dta(void* dta) {
        Regs r;
        r.set_ah(0x1A);
        r.ds = dta;
        dos(r);
    }

    struct Entry {
        std::string name;
        uint8_t attr;
        uint32_t size;
        uint16_t time, date;
    };
    // The bytes before offset 21 belong to the search itself and are not read. Words are put
    // together low byte first: 0xD1 followed by 0x1E gives the date 0x1ED1, which is 1995-06-17.
    static Entry entry_of(const uint8_t* dta) {
        Entry e;
        e.attr = dta[21];
        e.time = static_cast<uint16_t>(dta[22] | dta[23] << 8);
        e.date = static_cast<uint16_t>(dta[24] | dta[25] << 8);
        // The casts come before the shifts because a byte of 0x80 or more shifted by 24 would not
        // fit an int.
        e.size = uint32_t(dta[26]) | uint32_t(dta[27]) << 8 | uint32_t(dta[28]) << 16 | uint32_t(dta[29]) << 24;
        e.name = std::string(reinterpret_cast<const char*>(dta + 30), ::strnlen(reinterpret_cast<const char*>(dta + 30), 13));
        return e;
    }
    // Every entry a search finds, in the order found; *error gets find
    // first's error code.
    static std::vector<Entry> find(const char* wanted, uint16_t attr, uint16_t* error = nullptr) {
        // This local array remains the PC's DTA after find returns, so a test that makes its own
        // search calls must set its DTA again.
        uint8_t dta[44];
        set_dta(dta);
        std::vector<Entry> out;
        Regs r;
        r.set_ah(0x4E);
        r.cx = attr;
        r.ds = const_cast<char*>(wanted);
        r = dos(r);
        if (error) *error = err(r);
        // Ends at the first call that fails. The code that ends a successful search is not
        // reported, so *error is 0 once anything was found.
        while (!r.carry) {
            out.push_back(entry_of(dta));
            // Find next takes its pattern and position from the DTA, so nothing but AH needs
            // filling.
            Regs n;
            n.set_ah(0x4F);
            r = dos(n);
        }
        return out;
    }
    // The set drops order and duplicates; use find where these matter.
    static std::set<std::string> names(const char* wanted, uint16_t attr, uint16_t* error = nullptr) {
        std::set<std::string> out;
        for (const auto& e : find(wanted, attr, error)) out.insert(e.name);
        return out;
    }

    // Handles: the handle, or -(error code).
    static int open(const char* path, uint8_t mode) {
        // The mode goes in AL: 0 reads, 1 writes and 2 does both.
        Regs r = dos_path(0x3D, path, mode);
        return r.carry ? -int(r.ax) : int(r.ax);
    }
    static int create(const char* path, uint16_t attr = 0) {
        Regs r;
        r.set_ah(0x3C);
        r.cx = attr;
        r.ds = const_cast<char*>(path);
        r = dos(r);
        return r.carry ? -int(r.ax) : int(r.ax);
    }
    static uint16_t close(int h) {
        Regs r;
        r.set_ah(0x3E);
        r.bx = static_cast<uint16_t>(h);
        return err(dos(r));
    }
    static int read(int h, void* buf, uint16_t n) {
        Regs r;
        r.set_ah(0x3F);
        r.bx = static_cast<uint16_t>(h);
        r.cx = n;
        r.ds = buf;
        r = dos(r);
        // May be less than n, and is 0 at the end of the file; int holds the full 16-bit count as
        // well as the negated errors.
        return r.carry ? -int(r.ax) : int(r.ax);
    }
    static int write(int h, const void* buf, uint16_t n) {
        Regs r;
        r.set_ah(0x40);
        r.bx = static_cast<uint16_t>(h);
        r.cx = n;
        r.ds = const_cast<void*>(buf);
        r = dos(r);
        return r.carry ? -int(r.ax) : int(r.ax);
    }
    static long seek(int h, uint8_t origin, int32_t offset) {
        Regs r;
        r.set_ah(0x42);
        r.set_al(origin);
        r.bx = static_cast<uint16_t>(h);
        // The offset is split into CX:DX, high word first: -2 becomes 0xFFFF and 0xFFFE. The new
        // position comes back in DX:AX.
        r.cx = static_cast<uint16_t>(static_cast<uint32_t>(offset) >> 16);
        r.dx = static_cast<uint16_t>(offset);
        r = dos(r);
        return r.carry ? -long(r.ax) : long(uint32_t(r.dx) << 16 | r.ax);
    }
    static uint16_t rename(const char* from, const char* to) {
        Regs r;
        r.set_ah(0x56);
        r.ds = const_cast<char*>(from);
        // The new name travels in es, since both paths are needed in one call.
        r.es = const_cast<char*>(to);
        return err(dos(r));
    }
    static uint16_t remove(const char* path) { return err(dos_path(0x41, path)); }

    // Reads a whole DOS file through the handle functions ("<error n>" when
    // it cannot be opened).
    static std::string slurp(const char* path) {
        int h = open(path, 0);
        if (h < 0) return "<error " + std::to_string(-h) + ">";
        std::string out;
        char buf[300];
        // A file of 1234 bytes takes four full reads, one of 34 bytes and one that returns 0. An
        // error is negative and also ends the loop, leaving what was read so far.
        for (int n; (n = read(h, buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
        // Tests call slurp in loops, and a handle left open each time would use up the PC's
        // supply.
        close(h);
        return out;
    }
};

}  // namespace dos_test
