// Names given to a file through its descriptor, never through a name that
// someone may have swapped meanwhile: the hard link of an open file (an
// unnamed new file's first name, or an existing file's new one), and on it
// the rename of a file alone (pc_frename), which never touches a folder.
// Also whether a folder lets names go at all (append-only, immutable).
#include <dirent.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#if __has_include(<linux/fs.h>) && !defined(__EMSCRIPTEN__)
#include <linux/fs.h>
#endif

#include <cerrno>
#include <cstdio>

#include "pc/dos/dos.h"
#include "pc/dos/dos_beneath.h"
#include "pc/testing.h"

namespace frakt {

namespace {

// Tests: act as a file system without unnamed files, as a process that may
// not link a descriptor itself (only through /proc), as a file system
// without hard links.
bool g_refuse_tmpfile = false;
bool g_refuse_empty_path = false;
bool g_refuse_links = false;

#ifndef __EMSCRIPTEN__
bool proc_fd_there() { return ::access("/proc/self/fd", X_OK) == 0; }
#endif

}  // namespace

bool dos_unnamed_files() {
#if defined(O_TMPFILE) && !defined(__EMSCRIPTEN__)
    // An unnamed file must get its name through /proc when the process may
    // not link a descriptor itself.
    return !g_refuse_tmpfile && !g_refuse_links && proc_fd_there();
#else
    return false;
#endif
}

int dos_open_unnamed(int dir) {
#if defined(O_TMPFILE) && !defined(__EMSCRIPTEN__)
    if (dos_unnamed_files()) return ::openat(dir, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
#endif
    (void)dir;
    errno = EOPNOTSUPP;
    return -1;
}

int dos_link_fd(int fd, int dir, const std::string& name) {
    if (g_refuse_links) return EOPNOTSUPP;
#ifdef __EMSCRIPTEN__
    (void)fd, (void)dir, (void)name;
    return EOPNOTSUPP;  // the browser's file system has no hard links
#else
#ifdef AT_EMPTY_PATH
    // Needs a capability on most kernels; ENOENT without it.
    if (!g_refuse_empty_path) {
        if (::linkat(fd, "", dir, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
        if (errno != ENOENT) return errno == EPERM || errno == EMLINK ? EOPNOTSUPP : errno;
    }
#endif
    char proc[40];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
    if (::linkat(AT_FDCWD, proc, dir, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    const int err = errno;
    if (err == ENOENT && !proc_fd_there()) return EOPNOTSUPP;
    // EPERM: the file system has no hard links (vfat, exfat), or the file
    // may not be linked; EMLINK: no more of them.
    return err == EPERM || err == EMLINK || err == ENOSYS ? EOPNOTSUPP : err;
#endif
}

bool dos_folder_keeps_names(int dirfd) {
#if defined(FS_IOC_GETFLAGS) && !defined(__EMSCRIPTEN__)
    // The flags are read through an ordinary descriptor of the folder; a file
    // system that keeps none answers with an error, and lets names go.
    DosFd fd(::openat(dirfd, ".", O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC));
    int flags = 0;
    if (!fd || ::ioctl(fd.get(), FS_IOC_GETFLAGS, &flags) != 0) return false;
    return (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL)) != 0;
#else
    (void)dirfd;
    return false;
#endif
}

namespace {

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Removes name from dir while it is still the file `was` (the removal of a
// name, unlinkat without flags, never takes a folder). 0 also when the name
// is gone or another file stands there now: that is not this file's name
// any more. Otherwise the errno.
int unlink_if_same(int dir, const std::string& name, const struct stat& was) {
    struct stat now;
    if (::fstatat(dir, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT ? 0 : errno;
    if (!same_file(now, was)) return 0;
    DosFolderChange change = dos_folder_before(dir);
    if (::unlinkat(dir, name.c_str(), 0) != 0) return errno == ENOENT ? 0 : errno;
    dos_folder_after(change, dir, name, "", 0);
    return 0;
}

#ifndef __EMSCRIPTEN__
// Where the file system has no hard links: the contents, mode and times go
// into a new file under the new name (never over one that exists), read
// through a descriptor of the very file. A copy that cannot be completed
// (a full disk) is removed again and the old file stays.
int copy_file(int file_dir, const std::string& file_name, const struct stat& was, int new_dir,
              const std::string& new_name, struct stat& copy) {
    DosFd in(::openat(file_dir, file_name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!in) return errno == ELOOP ? EACCES : errno;
    struct stat sb;
    if (::fstat(in.get(), &sb) != 0) return errno;
    if (!same_file(sb, was)) return EACCES;  // not the file any more
    DosFolderChange change = dos_folder_before(new_dir);
    DosFd out(::openat(new_dir, new_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                       0600));
    if (!out) return errno;
    dos_folder_after(change, new_dir, "", new_name, DT_REG);
    int err = ::fstat(out.get(), &copy) == 0 ? 0 : errno;
    char buf[64 * 1024];
    while (!err) {
        ssize_t n = ::read(in.get(), buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n < 0) err = errno;
            break;
        }
        for (ssize_t put = 0; put < n && !err;) {
            ssize_t m = ::write(out.get(), buf + put, static_cast<std::size_t>(n - put));
            if (m > 0) put += m;
            else if (m < 0 && errno != EINTR) err = errno;
            else if (m == 0) err = ENOSPC;
        }
        if (err) break;
    }
    const struct timespec times[2] = {was.st_atim, was.st_mtim};
    if (!err && (::fchmod(out.get(), was.st_mode & 07777) != 0 || ::futimens(out.get(), times) != 0)) err = errno;
    if (!err) return 0;
    unlink_if_same(new_dir, new_name, copy);
    return err;
}
#endif

// Gives the plain file file_name of file_dir the name new_name in new_dir,
// which must be free, through a descriptor of the file: whatever is swapped
// in under either name meanwhile is never renamed, moved or replaced. 0 or
// an errno (EACCES for anything but a plain file, EEXIST for a taken name).
int move_file(int file_dir, const std::string& file_name, int new_dir, const std::string& new_name) {
    DosFd file(::openat(file_dir, file_name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!file) return errno;
    struct stat was;
    if (::fstat(file.get(), &was) != 0) return errno;
    if (!S_ISREG(was.st_mode)) return EACCES;
    // A folder that keeps every name would keep the old one too (and the
    // new one, were the move undone).
    if (dos_folder_keeps_names(file_dir)) return EPERM;
    struct stat made = was;  // what stands under the new name once it is given
    DosFolderChange change = dos_folder_before(new_dir);
    int err = dos_link_fd(file.get(), new_dir, new_name);
    if (!err) dos_folder_after(change, new_dir, "", new_name, DT_REG);
    if (err == EOPNOTSUPP) {
#ifdef __EMSCRIPTEN__
        // Only the program itself changes the browser's file system: the
        // file checked is the one renamed.
        struct stat now;
        if (::fstatat(file_dir, file_name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0) return errno;
        if (!S_ISREG(now.st_mode) || !same_file(now, was)) return EACCES;
        DosFolderChange from = dos_folder_before(file_dir), into = dos_folder_before(new_dir);
        err = dos_beneath_rename(file_dir, file_name, new_dir, new_name);
        if (!err && from.dev == into.dev && from.ino == into.ino) {
            dos_folder_after(from, file_dir, file_name, new_name, DT_REG);
        } else if (!err) {
            dos_folder_after(from, file_dir, file_name, "", 0);
            dos_folder_after(into, new_dir, "", new_name, DT_REG);
        }
        return err;
#else
        err = copy_file(file_dir, file_name, was, new_dir, new_name, made);
#endif
    }
    if (err) return err;
    err = unlink_if_same(file_dir, file_name, was);
    // The old name cannot go: the new one goes again, so that the file is
    // not kept twice.
    if (err) unlink_if_same(new_dir, new_name, made);
    return err;
}

}  // namespace

uint16_t dos_rename_file(const char* from, const char* to) {
    if (!from || !to || !*to) return DOS_ENOPATH;
    const int from_drive = dos_path_drive(from), to_drive = dos_path_drive(to);
    if (from_drive < 0 || to_drive < 0) return DOS_ENOPATH;
    if (from_drive != to_drive) return DOS_EXDEV;
    if (uint16_t e = dos_device_call()) return e;
    for (;;) {
        DosPath src, dst;
        if (uint16_t e = dos_resolve(from, DosWant::File, true, DosArea::Directory, src)) return e;
        if (dos_is_device(src.name)) return DOS_EACCES;
        if (src.stat.kind == DosKind::Missing) return DOS_ENOENT;
        if (src.stat.kind != DosKind::File) return DOS_EACCES;  // a folder is never renamed here
        if (uint16_t e = dos_resolve(to, DosWant::File, true, DosArea::Directory, dst)) return e;
        if (dos_is_device(dst.name)) return DOS_EACCES;
        if (dst.stat.kind != DosKind::Missing) return DOS_EACCES;  // never replace
        DosFd old_dir, new_dir;
        int err = dos_open_folders(src, dst, old_dir, new_dir);
        if (!err) err = move_file(old_dir.get(), src.host_name, new_dir.get(), dos_host_name_for(dst.name));
        if (!err) return DOS_OK;
        if (err == ENOENT) return DOS_ENOENT;
        uint16_t code;
        if (!dos_retry_after(err, src.drive, true, DosArea::Directory, &code)) return code;
    }
}

int pc_frename(const char* from, const char* to) { return dos_rename_file(from, to) == DOS_OK ? 0 : -1; }

void pc_dos_refuse_tmpfile(bool on) { g_refuse_tmpfile = on; }
void pc_dos_refuse_empty_path(bool on) { g_refuse_empty_path = on; }
void pc_dos_refuse_links(bool on) { g_refuse_links = on; }
void dos_link_reset_test_switches() { g_refuse_tmpfile = g_refuse_empty_path = g_refuse_links = false; }

}  // namespace frakt
