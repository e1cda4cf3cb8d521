// The DOS's access to the host's folders. Every name is resolved below a
// descriptor of the drive's folder by the kernel itself (openat2 with
// RESOLVE_BENEATH): "..", absolute names and symbolic links that lead out of
// the folder fail there, whatever the names look like.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if __has_include(<linux/openat2.h>)
#include <linux/openat2.h>
#include <sys/syscall.h>
#endif

#include <cerrno>

#include "pc/dos.h"
#include "pc/dos_beneath.h"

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

std::string dos_join(const std::string& rel, const std::string& name) {
    return rel.empty() ? name : rel + "/" + name;
}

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
    if (S_ISREG(sb.st_mode)) st.kind = DosKind::File;
    else if (S_ISDIR(sb.st_mode)) st.kind = DosKind::Dir;
    else st.kind = DosKind::Hidden;
    st.size = static_cast<uint64_t>(sb.st_size);
    st.mtime = sb.st_mtime;
    return st;
}

namespace {

// The DOS names of the entries of a host directory.
int scan(int root, const std::string& rel, std::vector<DosEntry>& out) {
    int fd = dos_open_beneath(root, rel, O_RDONLY | O_DIRECTORY);
    if (fd < 0) return errno;
    struct stat sb;
    if (::fstat(fd, &sb) != 0) {
        int e = errno;
        ::close(fd);
        return e;
    }
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        int e = errno;
        ::close(fd);
        return e;
    }
    std::vector<std::string> names;
    errno = 0;
    while (dirent* de = ::readdir(dir)) {
        names.emplace_back(de->d_name);
        errno = 0;
    }
    int e = errno;
    ::closedir(dir);
    if (e) return e;
    out = dos_names_for(static_cast<uint64_t>(sb.st_dev), static_cast<uint64_t>(sb.st_ino), names);
    return 0;
}

}  // namespace

int dos_lookup(int root, const std::string& rel, const std::string& dos_name, std::string& host_name,
               DosStat& out) {
    std::vector<DosEntry> entries;
    if (int e = scan(root, rel, entries)) return e;
    out = DosStat{};
    for (const auto& en : entries) {
        if (en.dos == dos_name) {
            host_name = en.host;
            out = dos_stat_beneath(root, dos_join(rel, en.host));
            // A name that vanished between the listing and the look-up is
            // not treated as free: the caller must not create over it.
            if (out.kind == DosKind::Missing) out.kind = DosKind::Hidden;
            return 0;
        }
    }
    return 0;
}

int dos_list(int root, const std::string& rel, std::vector<DosListed>& out) {
    std::vector<DosEntry> entries;
    if (int e = scan(root, rel, entries)) return e;
    out.clear();
    for (const auto& en : entries) {
        DosStat st = dos_stat_beneath(root, dos_join(rel, en.host));
        if (st.kind == DosKind::File || st.kind == DosKind::Dir) out.push_back({en.dos, st});
    }
    return 0;
}
