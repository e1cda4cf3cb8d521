// A file that takes the place of another in one step: the new contents are
// written to a hidden file beside the old one (".NAME.frakt-XXXXXX") and
// renamed over it when the handle is closed with every write gone in whole.
// Until then the old file stays as it was; a reader, or a program killed at
// any moment, finds the old file or the new one, never a part. A write that
// failed (a full disk, an I/O error) leaves neither. A link under the name is
// replaced, never written through.
//
// A hidden file left by a program that was killed is removed when the next
// file of that name is written there. A writer holds a lock on its hidden
// file for as long as it writes it, so that another program's file in the
// making is left alone.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "pc/dos/dos.h"

namespace frakt {

namespace {

constexpr std::size_t NAME_ROOM = 200;  // of the old name kept in the hidden one

std::string hidden_prefix(const std::string& target) { return "." + target.substr(0, NAME_ROOM) + ".frakt-"; }

constexpr char ALPHABET[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t SUFFIX_LEN = 6;

std::string random_suffix() {
    uint8_t bytes[SUFFIX_LEN] = {};
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        static unsigned counter = 0;
        unsigned v = static_cast<unsigned>(::getpid()) * 7919u + ++counter;
        for (auto& b : bytes) b = static_cast<uint8_t>(v >>= 3);
    }
    std::string s;
    for (uint8_t b : bytes) s += ALPHABET[b % (sizeof ALPHABET - 1)];
    return s;
}

// Whether a hidden name is of the very form a writer of target makes: the
// prefix and a random suffix, nothing more or less. Other names that start
// alike are someone's own.
bool made_by_writer(const std::string& name, const std::string& prefix) {
    if (name.size() != prefix.size() + SUFFIX_LEN || name.compare(0, prefix.size(), prefix) != 0) return false;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
        const char ch = name[i];
        if (!((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9'))) return false;
    }
    return true;
}

// Removes hidden files an earlier writer of target left behind: plain files
// of the writers' form that no living writer holds.
void remove_strays(int dir, const std::string& target) {
    DosFolder* folder = nullptr;
    if (dos_folder_names(dir, false, folder)) return;
    const std::string prefix = hidden_prefix(target);
    for (const std::string& name : dos_folder_hidden(*folder, prefix)) {
        if (!made_by_writer(name, prefix)) continue;
        struct stat seen, held, now;
        // Looked at before it is opened: a pipe or a device is not opened at all.
        if (::fstatat(dir, name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(seen.st_mode)) continue;
        DosFd fd(::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (!fd || ::fstat(fd.get(), &held) != 0 || !S_ISREG(held.st_mode)) continue;
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;  // still being written
        if (::fstatat(dir, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 || now.st_ino != held.st_ino ||
            now.st_dev != held.st_dev)
            continue;
        DosFolderChange change = dos_folder_before(dir);
        if (::unlinkat(dir, name.c_str(), 0) == 0) dos_folder_after(change, dir, name, "", 0);
    }
}

// Removes what stands under target when it is what a new file would replace
// (a file or a link), and when given, the very one that stood there before:
// after a failure the old contents must not pass for the new, but nothing
// that appeared there meanwhile is touched.
void remove_target(int dir, const std::string& target, const struct stat* was = nullptr) {
    struct stat sb;
    if (::fstatat(dir, target.c_str(), &sb, AT_SYMLINK_NOFOLLOW) != 0) return;
    if (!S_ISREG(sb.st_mode) && !S_ISLNK(sb.st_mode)) return;
    if (was && (sb.st_ino != was->st_ino || sb.st_dev != was->st_dev || sb.st_ctim.tv_sec != was->st_ctim.tv_sec ||
                sb.st_ctim.tv_nsec != was->st_ctim.tv_nsec))
        return;  // not the one that stood there (an inode number can come again)
    DosFolderChange change = dos_folder_before(dir);
    if (::unlinkat(dir, target.c_str(), 0) == 0) dos_folder_after(change, dir, target, "", 0);
}

}  // namespace

namespace {

// Makes the new file, held by this writer before any other can take it:
// without a name where the file system can (it is named when complete), else
// under a hidden name, locked, and made anew should another writer's stray
// removal have got at it before the lock. 0 or errno.
int make_new_file(int dir, DosPending& p, DosFd& fd) {
    p.temp.clear();
    fd.reset(dos_open_unnamed(dir));
    if (fd) {
        ::flock(fd.get(), LOCK_EX | LOCK_NB);  // no one can see it yet; held once it is named
        return 0;
    }
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string temp = hidden_prefix(p.target) + random_suffix();
        DosFolderChange change = dos_folder_before(dir);
        fd.reset(::openat(dir, temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666));
        if (!fd) {
            if (errno == EEXIST) continue;
            return errno;
        }
        dos_folder_after(change, dir, "", temp, DT_REG);
        // Where the file system has no locks at all, no one can hold it either.
        const bool locked = ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
        struct stat mine, now;
        const bool named = ::fstat(fd.get(), &mine) == 0 &&
                           ::fstatat(dir, temp.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
                           mine.st_dev == now.st_dev && mine.st_ino == now.st_ino;
        if (locked && named) {
            p.temp = temp;
            return 0;
        }
        // Taken for a stray: whatever is left of it goes, and another is made.
        if (named) {
            DosFolderChange gone = dos_folder_before(dir);
            if (::unlinkat(dir, temp.c_str(), 0) == 0) dos_folder_after(gone, dir, temp, "", 0);
        }
        fd.reset();
    }
    return EEXIST;
}

// Gives the complete new file the target's name: an unnamed one is linked
// there (a free name) or under a hidden name first, then renamed over the
// file it replaces. 0 or errno.
int put_in_place(DosPending& p, int fd) {
    const int dir = p.dir.get();
    if (p.temp.empty()) {
        if (!p.target_exists) {
            // A name that was free: never over anything that appeared there meanwhile.
            DosFolderChange change = dos_folder_before(dir);
            const int err = dos_link_fd(fd, dir, p.target);
            if (!err) dos_folder_after(change, dir, "", p.target, DT_REG);
            return err;
        }
        for (int attempt = 0; p.temp.empty(); ++attempt) {
            const std::string temp = hidden_prefix(p.target) + random_suffix();
            DosFolderChange change = dos_folder_before(dir);
            const int err = dos_link_fd(fd, dir, temp);  // appears locked: held since it was made
            if (!err) {
                dos_folder_after(change, dir, "", temp, DT_REG);
                p.temp = temp;
            } else if (err != EEXIST || attempt == 15) {
                return err;
            }
        }
    }
    DosFolderChange change = dos_folder_before(dir);
    const int err = p.target_exists ? (::renameat(dir, p.temp.c_str(), dir, p.target.c_str()) == 0 ? 0 : errno)
                                    : dos_rename_noreplace(dir, p.temp, dir, p.target, true);
    if (!err) dos_folder_after(change, dir, p.temp, p.target, DT_REG);
    return err;
}

}  // namespace

uint16_t dos_create_replacing(const char* path, uint16_t& handle) {
    if (!dos_handle_free()) return DOS_EMFILE;
    if (uint16_t e = dos_device_call()) {
        // The device failed before anything was written: the old file must
        // not stand in for the new one all the same.
        DosPath p;
        if (dos_resolve(path, DosWant::File, true, DosArea::Directory, p) == DOS_OK && !dos_is_device(p.name) &&
            p.stat.kind != DosKind::Missing) {
            DosFd dir(dos_open_beneath(p.root, p.rel, O_PATH | O_DIRECTORY));
            if (dir) remove_target(dir.get(), p.host_name);
        }
        return e;
    }
    for (;;) {
        DosPath p;
        if (uint16_t e = dos_resolve(path, DosWant::File, true, DosArea::Directory, p)) return e;
        if (dos_is_device(p.name)) return DOS_EACCES;
        auto pending = std::make_unique<DosPending>();
        pending->dir.reset(dos_open_beneath(p.root, p.rel, O_PATH | O_DIRECTORY));
        int err = pending->dir ? 0 : errno;
        const int dir = pending->dir.get();
        if (!err) {
            pending->target = p.stat.kind == DosKind::Missing ? dos_host_name_for(p.name) : p.host_name;
            struct stat sb;
            if (::fstatat(dir, pending->target.c_str(), &sb, AT_SYMLINK_NOFOLLOW) == 0) {
                // A folder, a pipe or a device is never replaced.
                if (!S_ISREG(sb.st_mode) && !S_ISLNK(sb.st_mode)) return DOS_EACCES;
                pending->target_exists = true;
                pending->target_was = sb;
            } else if (errno != ENOENT) {
                err = errno;
            }
        }
        // Where no name can be renamed away or removed (an append-only
        // folder), the new file could never take the old one's place, nor
        // be removed: it is not begun.
        if (!err && dos_folder_keeps_names(dir)) err = EPERM;
        DosFd fd;
        if (!err) {
            remove_strays(dir, pending->target);
            err = make_new_file(dir, *pending, fd);
        }
        if (!err) {
            int h = dos_handle_install(std::move(fd), p.drive, std::move(pending));
            if (h < 0) return DOS_EMFILE;
            handle = static_cast<uint16_t>(h);
            return DOS_OK;
        }
        uint16_t code;
        if (dos_retry_after(err, p.drive, true, DosArea::Directory, &code)) continue;
        // The new file cannot be written: the old one must not stand in for it.
        if (pending->target_exists) remove_target(dir, pending->target, &pending->target_was);
        return code;
    }
}

uint16_t dos_pending_finish(DosPending& p, int fd) {
    if (!p.failed && put_in_place(p, fd) == 0) return DOS_OK;
    dos_pending_abandon(p);
    if (p.target_exists) remove_target(p.dir.get(), p.target, &p.target_was);
    return DOS_EACCES;
}

void dos_pending_abandon(DosPending& p) {
    if (p.temp.empty()) return;  // unnamed: it goes with its descriptor
    const int dir = p.dir.get();
    DosFolderChange change = dos_folder_before(dir);
    if (::unlinkat(dir, p.temp.c_str(), 0) == 0) dos_folder_after(change, dir, p.temp, "", 0);
}

}  // namespace frakt
