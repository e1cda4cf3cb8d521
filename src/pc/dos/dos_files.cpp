// DOS file handles (3Ch create, 3Dh open, 3Eh close, 3Fh read, 40h write,
// 42h seek), delete (41h) and rename (56h). A handle is a host descriptor of
// a regular file below a drive's folder (or of the NUL device); a rename
// never replaces anything. The names of DOS's devices never reach a host
// file.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>

#include "pc/dos/dos.h"
#include "pc/dos/dos_beneath.h"
#include "pc/testing.h"

namespace frakt {

namespace {

struct Handle {
    DosFd fd;
    int drive = -1;
    bool read = false, write = false;
    bool device = false;  // NUL: reads nothing, takes every write
    // The descriptor's position as this handle's calls left it (nothing else
    // moves it), so a write needs no seek to find it; a device's stays 0.
    off_t pos = 0;
    std::unique_ptr<DosPending> pending;  // a new file that takes another's place at close
};

// Handles 0-4 are DOS's standard devices; files get 5 and up.
constexpr int FIRST_FILE = 5;
constexpr int HANDLES = 20;
Handle g_handles[HANDLES];

int free_handle() {
    for (int h = FIRST_FILE; h < HANDLES; ++h)
        if (!g_handles[h].fd) return h;
    return -1;
}

Handle* handle(uint16_t h) {
    if (h < FIRST_FILE || h >= HANDLES || !g_handles[h].fd) return nullptr;
    return &g_handles[h];
}

const char* arg(void* seg, uint16_t off) {
    return seg ? static_cast<const char*>(seg) + off : nullptr;
}

// The DOS error for a host failure that is not a device fault.
uint16_t dos_error_of(int err) {
    switch (err) {
    case ENOENT: return DOS_ENOPATH;
    case EMFILE: case ENFILE: return DOS_EMFILE;
    default: return DOS_EACCES;
    }
}

}  // namespace

bool dos_retry_after(int err, int drive, bool write, DosArea area, uint16_t* code) {
    int crit = dos_crit_code(err, write, area);
    if (crit < 0) {
        *code = dos_error_of(err);
        return false;
    }
    if (dos_crit(drive, static_cast<uint8_t>(crit), write, area)) return true;
    *code = DOS_ECRITFAIL;
    return false;
}

namespace {

// Opens an existing regular file; an errno on failure (EACCES for anything
// that is not a regular file, which is never opened for real: a pipe would
// block, a device is not the program's).
int open_file(int root, const std::string& rel, int access, DosFd& out) {
    DosFd fd(dos_open_beneath(root, rel, access | O_NONBLOCK | O_NOCTTY));
    if (!fd) return errno == EISDIR ? EACCES : errno;
    struct stat sb;
    if (::fstat(fd.get(), &sb) != 0) return errno;
    if (!S_ISREG(sb.st_mode)) return EACCES;
    int fl = ::fcntl(fd.get(), F_GETFL);
    if (fl >= 0) ::fcntl(fd.get(), F_SETFL, fl & ~O_NONBLOCK);
    out = std::move(fd);
    return 0;
}

// Gives the free handle h its descriptor, at the file's start.
void take(int h, DosFd fd, int drive, bool rd, bool wr, bool device, std::unique_ptr<DosPending> pending) {
    Handle& slot = g_handles[h];
    slot.fd = std::move(fd);
    slot.drive = drive;
    slot.read = rd;
    slot.write = wr;
    slot.device = device;
    slot.pos = 0;
    slot.pending = std::move(pending);
}

void install(Regs& r, int h, DosFd fd, int drive, bool rd, bool wr, bool device = false) {
    take(h, std::move(fd), drive, rd, wr, device, nullptr);
    r.ax = static_cast<uint16_t>(h);
    dos_ok(r);
}

// A DOS device name opened or created: NUL is an empty device that takes
// every write; the others (console, printer, serial ports) are not the
// program's to open. Never a host file of that name.
void open_device(Regs& r, int h, const DosPath& p, bool rd, bool wr) {
    std::string stem = p.name.substr(0, p.name.find('.'));
    if (stem != "NUL") return dos_fail(r, DOS_EACCES);
    DosFd fd(::open("/dev/null", O_RDWR | O_CLOEXEC | O_NOCTTY));
    if (!fd) return dos_fail(r, DOS_EACCES);
    install(r, h, std::move(fd), p.drive, rd, wr, true);
}

}  // namespace

void dos_files_reset() {
    for (auto& h : g_handles) {
        if (h.pending) dos_pending_abandon(*h.pending);
        h = Handle{};
    }
}

int dos_handle_install(DosFd fd, int drive, std::unique_ptr<DosPending> pending) {
    int h = free_handle();
    if (h < 0) return -1;
    take(h, std::move(fd), drive, true, true, false, std::move(pending));
    return h;
}

bool dos_handle_free() { return free_handle() >= 0; }

void dos_create(Regs& r) {
    const char* path = arg(r.ds, r.dx);
    if (r.cx & 0x18) return dos_fail(r, DOS_EACCES);  // no directories or labels this way
    int h = free_handle();
    if (h < 0) return dos_fail(r, DOS_EMFILE);
    if (uint16_t e = dos_device_call()) return dos_fail(r, e);
    for (;;) {
        DosPath p;
        if (uint16_t e = dos_resolve(path, DosWant::File, true, DosArea::Directory, p)) return dos_fail(r, e);
        if (dos_is_device(p.name)) return open_device(r, h, p, true, true);
        if (p.stat.kind == DosKind::Dir || p.stat.kind == DosKind::Hidden) return dos_fail(r, DOS_EACCES);
        DosFd fd;
        int err = 0;
        if (p.stat.kind == DosKind::File) {
            err = open_file(p.root, dos_join(p.rel, p.host_name), O_RDWR, fd);
            if (!err && ::ftruncate(fd.get(), 0) != 0) err = errno;
        } else {
            DosFd dir(dos_open_beneath(p.root, p.rel, O_PATH | O_DIRECTORY));
            std::string host = dos_host_name_for(p.name);
            if (dir) {
                DosFolderChange change = dos_folder_before(dir.get());
                fd.reset(dos_open_beneath(dir.get(), host, O_RDWR | O_CREAT | O_EXCL | O_NOCTTY, 0666));
                if (fd) dos_folder_after(change, dir.get(), "", host, DT_REG);
            }
            if (!fd) err = errno;  // EEXIST: something not shown has that host name
        }
        if (!err) return install(r, h, std::move(fd), p.drive, true, true);
        uint16_t code;
        if (!dos_retry_after(err, p.drive, true, DosArea::Directory, &code)) return dos_fail(r, code);
    }
}

void dos_open(Regs& r) {
    const char* path = arg(r.ds, r.dx);
    int mode = r.al() & 7;
    if (mode > 2) return dos_fail(r, DOS_EACCODE);
    static constexpr int ACCESS[] = {O_RDONLY, O_WRONLY, O_RDWR};
    int h = free_handle();
    if (h < 0) return dos_fail(r, DOS_EMFILE);
    if (uint16_t e = dos_device_call()) return dos_fail(r, e);
    bool write = mode != 0;
    for (;;) {
        DosPath p;
        if (uint16_t e = dos_resolve(path, DosWant::File, write, DosArea::Directory, p)) return dos_fail(r, e);
        if (dos_is_device(p.name)) return open_device(r, h, p, mode != 1, mode != 0);
        if (p.stat.kind == DosKind::Missing) return dos_fail(r, DOS_ENOENT);
        if (p.stat.kind != DosKind::File) return dos_fail(r, DOS_EACCES);  // a directory is no file
        DosFd fd;
        int err = open_file(p.root, dos_join(p.rel, p.host_name), ACCESS[mode], fd);
        if (!err) return install(r, h, std::move(fd), p.drive, mode != 1, mode != 0);
        uint16_t code;
        if (!dos_retry_after(err, p.drive, write, DosArea::Directory, &code))
            return dos_fail(r, code == DOS_ENOPATH ? uint16_t(DOS_ENOENT) : code);
    }
}

void dos_close(Regs& r) {
    Handle* f = handle(r.bx);
    if (!f) return dos_fail(r, DOS_EBADF);
    std::unique_ptr<DosPending> pending = std::move(f->pending);
    DosFd fd = std::move(f->fd);
    *f = Handle{};
    if (pending) {
        // Put in place while the file is still open and locked.
        if (uint16_t e = dos_pending_finish(*pending, fd.get())) return dos_fail(r, e);
    }
    dos_ok(r);
}

void dos_read(Regs& r) {
    Handle* f = handle(r.bx);
    if (!f) return dos_fail(r, DOS_EBADF);
    if (!f->read) return dos_fail(r, DOS_EACCES);
    uint8_t* buf = r.ds ? static_cast<uint8_t*>(r.ds) + r.dx : nullptr;
    if (!buf && r.cx) return dos_fail(r, DOS_EACCES);
    if (uint16_t e = dos_device_call()) return dos_fail(r, e);
    std::size_t got = 0;
    while (got < r.cx) {
        ssize_t n = ::read(f->fd.get(), buf + got, r.cx - got);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
            continue;
        }
        if (n == 0) break;
        if (errno == EINTR) continue;
        uint16_t code;
        if (dos_retry_after(errno, f->drive, false, DosArea::Data, &code)) continue;
        if (got && code != DOS_ECRITFAIL) break;
        return dos_fail(r, code);
    }
    if (!f->device) f->pos += static_cast<off_t>(got);
    r.ax = static_cast<uint16_t>(got);
    dos_ok(r);
}

void dos_write(Regs& r) {
    Handle* f = handle(r.bx);
    if (!f) return dos_fail(r, DOS_EBADF);
    if (!f->write) return dos_fail(r, DOS_EACCES);
    const uint8_t* buf = r.ds ? static_cast<const uint8_t*>(r.ds) + r.dx : nullptr;
    if (!buf && r.cx) return dos_fail(r, DOS_EACCES);
    // A file that takes another's place is put there only when every write
    // went in whole.
    auto failed = [f, &r](uint16_t code) {
        if (f->pending) f->pending->failed = true;
        dos_fail(r, code);
    };
    if (uint16_t e = dos_device_call()) return failed(e);
    const off_t pos = f->pos;
    if (r.cx == 0) {
        // A write of nothing sets the file's end to the position.
        for (; !f->device;) {
            if (::ftruncate(f->fd.get(), pos) == 0) break;
            uint16_t code;
            if (!dos_retry_after(errno, f->drive, true, DosArea::Data, &code)) return failed(code);
        }
        r.ax = 0;
        return dos_ok(r);
    }
    // Files end at 4 GiB - 1, the largest size DOS can tell.
    std::size_t want = r.cx;
    if (static_cast<uint64_t>(pos) + want > 0xFFFFFFFFu)
        want = pos >= 0xFFFFFFFF ? 0 : static_cast<std::size_t>(0xFFFFFFFFu - static_cast<uint64_t>(pos));
    std::size_t put = 0;
    while (put < want) {
        ssize_t n = ::write(f->fd.get(), buf + put, want - put);
        if (n > 0) {
            put += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // A full disk is no error for DOS: the call writes what fits.
        if (n == 0 || errno == ENOSPC || errno == EDQUOT || errno == EFBIG) break;
        uint16_t code;
        if (dos_retry_after(errno, f->drive, true, DosArea::Data, &code)) continue;
        if (put && code != DOS_ECRITFAIL) break;
        return failed(code);
    }
    if (!f->device) f->pos += static_cast<off_t>(put);
    if (put < r.cx && f->pending) f->pending->failed = true;
    r.ax = static_cast<uint16_t>(put);
    dos_ok(r);
}

void dos_seek(Regs& r) {
    Handle* f = handle(r.bx);
    if (!f) return dos_fail(r, DOS_EBADF);
    uint32_t raw = static_cast<uint32_t>(r.cx) << 16 | r.dx;
    off_t off;
    int whence;
    switch (r.al()) {
    case 0: whence = SEEK_SET; off = static_cast<off_t>(raw); break;
    case 1: whence = SEEK_CUR; off = static_cast<int32_t>(raw); break;
    case 2: whence = SEEK_END; off = static_cast<int32_t>(raw); break;
    default: return dos_fail(r, DOS_EINVFN);
    }
    off_t now = ::lseek(f->fd.get(), off, whence);
    if (now < 0) return dos_fail(r, DOS_EINVFN);
    f->pos = now;
    if (now > static_cast<off_t>(0xFFFFFFFFu)) return dos_fail(r, DOS_EINVFN);
    r.ax = static_cast<uint16_t>(now);
    r.dx = static_cast<uint16_t>(static_cast<uint64_t>(now) >> 16);
    dos_ok(r);
}

void dos_delete(Regs& r) {
    const char* path = arg(r.ds, r.dx);
    if (uint16_t e = dos_device_call()) return dos_fail(r, e);
    for (;;) {
        DosPath p;
        if (uint16_t e = dos_resolve(path, DosWant::File, true, DosArea::Directory, p)) return dos_fail(r, e);
        if (dos_is_device(p.name)) return dos_fail(r, DOS_EACCES);
        if (p.stat.kind == DosKind::Missing) return dos_fail(r, DOS_ENOENT);
        if (p.stat.kind != DosKind::File) return dos_fail(r, DOS_EACCES);
        DosFd dir(dos_open_beneath(p.root, p.rel, O_PATH | O_DIRECTORY));
        int err = !dir ? errno : 0;
        if (!err) {
            DosFolderChange change = dos_folder_before(dir.get());
            err = ::unlinkat(dir.get(), p.host_name.c_str(), 0) == 0 ? 0 : errno;
            if (!err) dos_folder_after(change, dir.get(), p.host_name, "", 0);
        }
        if (!err) return dos_ok(r);
        uint16_t code;
        if (!dos_retry_after(err, p.drive, true, DosArea::Directory, &code)) return dos_fail(r, code);
    }
}

namespace {

bool g_refuse_noreplace = false;  // tests: act as a file system without the flag

}  // namespace

int dos_rename_noreplace(int old_dir, const std::string& old_name, int new_dir, const std::string& new_name,
                         bool is_file) {
#ifndef RENAME_NOREPLACE
    (void)is_file;
    return dos_beneath_rename(old_dir, old_name, new_dir, new_name);
#else
    int err = EINVAL;
    if (!g_refuse_noreplace) {
        if (::renameat2(old_dir, old_name.c_str(), new_dir, new_name.c_str(), RENAME_NOREPLACE) == 0) return 0;
        err = errno;
    }
    if (err != EINVAL || !is_file) return err;
    if (::linkat(old_dir, old_name.c_str(), new_dir, new_name.c_str(), 0) != 0) return errno;
    if (::unlinkat(old_dir, old_name.c_str(), 0) != 0) {
        err = errno;
        ::unlinkat(new_dir, new_name.c_str(), 0);  // leave things as they were
        return err;
    }
    return 0;
#endif
}

namespace {

bool starts_with(const std::vector<std::string>& whole, const std::vector<std::string>& prefix) {
    if (prefix.size() > whole.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (whole[i] != prefix[i]) return false;
    return true;
}

}  // namespace

void dos_rename(Regs& r) {
    const char* from = arg(r.ds, r.dx);
    const char* to = arg(r.es, r.di);
    if (!to || !*to) return dos_fail(r, DOS_ENOPATH);
    int from_drive = dos_path_drive(from), to_drive = dos_path_drive(to);
    if (from_drive < 0 || to_drive < 0) return dos_fail(r, DOS_ENOPATH);
    if (from_drive != to_drive) return dos_fail(r, DOS_EXDEV);
    if (uint16_t e = dos_device_call()) return dos_fail(r, e);
    for (;;) {
        DosPath src, dst;
        if (uint16_t e = dos_resolve(from, DosWant::File, true, DosArea::Directory, src)) return dos_fail(r, e);
        if (dos_is_device(src.name)) return dos_fail(r, DOS_EACCES);
        if (src.stat.kind == DosKind::Missing) return dos_fail(r, DOS_ENOENT);
        if (src.stat.kind == DosKind::Hidden) return dos_fail(r, DOS_EACCES);
        if (uint16_t e = dos_resolve(to, DosWant::File, true, DosArea::Directory, dst)) return dos_fail(r, e);
        if (dos_is_device(dst.name)) return dos_fail(r, DOS_EACCES);  // a device is no file's name
        if (dst.stat.kind != DosKind::Missing) return dos_fail(r, DOS_EACCES);  // never replace
        bool is_file = src.stat.kind == DosKind::File;
        if (!is_file) {
            // A directory keeps its place, and the current directory of its
            // drive (or one below it) keeps its name.
            std::vector<std::string> whole = src.dos;
            whole.push_back(src.name);
            if (src.dos != dst.dos || starts_with(dos_drive(src.drive).cwd, whole)) return dos_fail(r, DOS_EACCES);
        }
        DosFd old_dir, new_dir;
        int err = dos_open_folders(src, dst, old_dir, new_dir);
        if (!err) {
            std::string host = dos_host_name_for(dst.name);
            DosFolderChange from = dos_folder_before(old_dir.get()), into = dos_folder_before(new_dir.get());
            err = dos_rename_noreplace(old_dir.get(), src.host_name, new_dir.get(), host, is_file);
            if (!err && from.dev == into.dev && from.ino == into.ino) {
                dos_folder_after(from, old_dir.get(), src.host_name, host, DT_UNKNOWN);
            } else if (!err) {
                dos_folder_after(from, old_dir.get(), src.host_name, "", 0);
                dos_folder_after(into, new_dir.get(), "", host, DT_UNKNOWN);
            }
        }
        if (!err) return dos_ok(r);
        if (err == ENOENT) return dos_fail(r, DOS_ENOENT);
        uint16_t code;
        if (!dos_retry_after(err, src.drive, true, DosArea::Directory, &code)) return dos_fail(r, code);
    }
}

void pc_dos_refuse_noreplace(bool on) { g_refuse_noreplace = on; }
void dos_files_reset_test_switches() { g_refuse_noreplace = false; }

}  // namespace frakt
