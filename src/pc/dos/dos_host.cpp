// The DOS's access to the host's folders. Every name is resolved below a
// descriptor of the drive's folder by the kernel itself (openat2 with
// RESOLVE_BENEATH): "..", absolute names and symbolic links that lead out of
// the folder fail there, whatever the names look like.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#if __has_include(<linux/openat2.h>)
#include <linux/openat2.h>
#include <sys/syscall.h>
#endif

#include <cerrno>

#include "pc/dos/dos.h"
#include "pc/dos/dos_beneath.h"

namespace frakt {

DosFd& DosFd::operator=(DosFd&& o) noexcept {
    if (this != &o) reset(o.release());
    return *this;
}

void DosFd::reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

int dos_open_beneath(int root, const std::string& rel, int flags, unsigned mode) {
    if (dos_beneath_walking()) return dos_beneath_open(root, rel, flags, mode);
#if __has_include(<linux/openat2.h>)
    open_how how{};
    how.flags = static_cast<uint64_t>(flags) | O_CLOEXEC;
    how.mode = (flags & O_CREAT) ? mode : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    const char* path = rel.empty() ? "." : rel.c_str();
    for (int attempt = 0;; ++attempt) {
        long fd = ::syscall(SYS_openat2, root, path, &how, sizeof how);
        if (fd >= 0) return static_cast<int>(fd);
        // EAGAIN: the kernel saw a rename or mount race during the walk.
        if (errno == EINTR || (errno == EAGAIN && attempt < 8)) continue;
        return -1;
    }
#else
    return dos_beneath_open(root, rel, flags, mode);
#endif
}

DosFolderId dos_folder_id(int root, const std::string& rel) {
    DosFolderId id;
    DosFd fd(dos_open_beneath(root, rel, O_PATH | O_DIRECTORY));
    if (!fd) return id;
#if defined(STATX_BTIME) && !defined(__EMSCRIPTEN__)
    struct statx sx {};
    if (::statx(fd.get(), "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &sx) == 0) {
        id.dev = static_cast<uint64_t>(makedev(sx.stx_dev_major, sx.stx_dev_minor));
        id.ino = sx.stx_ino;
        if (sx.stx_mask & STATX_BTIME) {
            id.born = true;
            id.born_sec = sx.stx_btime.tv_sec;
            id.born_nsec = sx.stx_btime.tv_nsec;
        }
        return id;
    }
#endif
    struct stat sb;
    if (::fstat(fd.get(), &sb) == 0) {
        id.dev = static_cast<uint64_t>(sb.st_dev);
        id.ino = static_cast<uint64_t>(sb.st_ino);
    }
    return id;
}

std::string dos_join(const std::string& rel, const std::string& name) {
    return rel.empty() ? name : rel + "/" + name;
}

namespace {

// What DOS sees of a host entry's status.
DosStat stat_of(const struct stat& sb) {
    DosStat st;
    st.kind = S_ISREG(sb.st_mode) ? DosKind::File : S_ISDIR(sb.st_mode) ? DosKind::Dir : DosKind::Hidden;
    st.size = static_cast<uint64_t>(sb.st_size);
    st.mtime = sb.st_mtime;
    return st;
}

}  // namespace

DosStat dos_stat_beneath(int root, const std::string& rel) {
    DosStat st;
    DosFd fd(dos_open_beneath(root, rel, O_PATH));
    if (!fd) {
        st.kind = errno == ENOENT ? DosKind::Missing : DosKind::Hidden;
        return st;
    }
    struct stat sb;
    if (::fstat(fd.get(), &sb) != 0) {
        st.kind = DosKind::Hidden;
        return st;
    }
    return stat_of(sb);
}

namespace {

// What an entry of a folder is: a plain file or folder from its own status,
// a link (or an entry the folder did not type) followed while it stays
// below root.
DosStat stat_entry(int root, const std::string& rel, int dirfd, const std::string& host, uint8_t type) {
    if (type == DT_REG || type == DT_DIR) {
        struct stat sb;
        if (::fstatat(dirfd, host.c_str(), &sb, AT_SYMLINK_NOFOLLOW) != 0) {
            DosStat st;
            st.kind = errno == ENOENT ? DosKind::Missing : DosKind::Hidden;
            return st;
        }
        if (!S_ISLNK(sb.st_mode)) return stat_of(sb);
    }
    return dos_stat_beneath(root, dos_join(rel, host));
}

}  // namespace

int dos_lookup(int root, const std::string& rel, const std::string& dos_name, std::string& host_name,
               DosStat& out) {
    DosFd dir(dos_open_beneath(root, rel, O_RDONLY | O_DIRECTORY));
    if (!dir) return errno;
    DosFolder* folder = nullptr;
    if (int e = dos_folder_names(dir.get(), false, folder)) return e;
    out = DosStat{};
    const DosNamed* named = dos_folder_host(*folder, dos_name);
    if (!named) return 0;
    host_name = named->host;
    out = stat_entry(root, rel, dir.get(), host_name, named->type);
    // A name that vanished between the listing and the look-up is not
    // treated as free: the caller must not create over it.
    if (out.kind == DosKind::Missing) out.kind = DosKind::Hidden;
    return 0;
}

int dos_list(int root, const std::string& rel, const std::string& fcb_pattern, bool dirs, std::size_t max,
             std::vector<DosListed>& out, DosFd& dir) {
    dir.reset(dos_open_beneath(root, rel, O_RDONLY | O_DIRECTORY));
    if (!dir) return errno;
    DosFolder* folder = nullptr;
    if (int e = dos_folder_names(dir.get(), true, folder)) return e;
    out.clear();
    for (DosNamedRef en : dos_folder_entries(*folder)) {
        if (out.size() >= max) break;
        const uint8_t type = en->second.type;
        if ((type == DT_DIR && !dirs) || !dos_fcb_match(dos_fcb_form(en->first), fcb_pattern)) continue;
        DosListed l;
        if (type == DT_REG || type == DT_DIR) {
            l.stat.kind = type == DT_REG ? DosKind::File : DosKind::Dir;
        } else if (type == DT_LNK || type == DT_UNKNOWN) {
            l.stat = dos_stat_beneath(root, dos_join(rel, en->second.host));
            l.known = true;
        } else {
            continue;  // pipes, devices, sockets
        }
        if (l.stat.kind != DosKind::File && !(l.stat.kind == DosKind::Dir && dirs)) continue;
        l.dos = en->first;
        l.host = en->second.host;
        out.push_back(std::move(l));
    }
    return 0;
}

bool dos_list_stat(int dirfd, DosListed& entry) {
    if (entry.known) return true;
    struct stat sb;
    if (::fstatat(dirfd, entry.host.c_str(), &sb, AT_SYMLINK_NOFOLLOW) != 0) return false;
    DosStat st = stat_of(sb);
    if (st.kind != entry.stat.kind) return false;
    entry.stat = st;
    entry.known = true;
    return true;
}

}  // namespace frakt
