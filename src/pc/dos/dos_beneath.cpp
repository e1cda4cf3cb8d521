// A path walk beneath a drive's folder, for hosts without openat2; see
// dos_beneath.h. Every component is looked at without following links; a
// link's text is spliced into the rest of the path and walked the same way,
// so nothing the walk reaches can lie outside root.
#include "pc/dos/dos_beneath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <vector>

#include "pc/dos/dos.h"

namespace frakt {

namespace {

constexpr int kMaxLinks = 40;  // as the kernel counts before ELOOP

#if __has_include(<linux/openat2.h>)
bool g_walk = false;
#else
bool g_walk = true;
#endif

// Splits a relative path into its components, leaving out empty ones and ".".
void split_into(const std::string& path, std::deque<std::string>& out, bool front) {
    std::vector<std::string> parts;
    std::size_t i = 0;
    while (i <= path.size()) {
        std::size_t j = path.find('/', i);
        if (j == std::string::npos) j = path.size();
        std::string part = path.substr(i, j - i);
        if (!part.empty() && part != ".") parts.push_back(std::move(part));
        i = j + 1;
    }
    if (front) out.insert(out.begin(), parts.begin(), parts.end());
    else out.insert(out.end(), parts.begin(), parts.end());
}

int fail(int e) {
    errno = e;
    return -1;
}

}  // namespace

bool dos_beneath_walking() { return g_walk; }

void pc_dos_walk_beneath(bool on) {
#if __has_include(<linux/openat2.h>)
    g_walk = on;
#else
    (void)on;  // the only way there is
#endif
}

int dos_beneath_open(int root, const std::string& rel, int flags, unsigned mode) {
    std::deque<std::string> rest;
    split_into(rel, rest, false);
    // The folders walked so far; the last one is where the next name is
    // looked up, none means root itself.
    std::vector<DosFd> dirs;
    int links = 0;
    auto here = [&] { return dirs.empty() ? root : dirs.back().get(); };
    while (!rest.empty()) {
        std::string name = std::move(rest.front());
        rest.pop_front();
        if (name == "..") {
            if (dirs.empty()) return fail(EXDEV);
            dirs.pop_back();
            continue;
        }
        const bool last = rest.empty();
        struct stat sb;
        if (::fstatat(here(), name.c_str(), &sb, AT_SYMLINK_NOFOLLOW) != 0) {
            // Only the last name may be missing, and only for a create.
            if (last && errno == ENOENT && (flags & O_CREAT)) {
                rest.push_front(std::move(name));
                break;
            }
            return -1;
        }
        if (S_ISLNK(sb.st_mode)) {
            if (++links > kMaxLinks) return fail(ELOOP);
            std::vector<char> target(std::size_t(sb.st_size > 0 ? sb.st_size : 255) + 1);
            ssize_t n = ::readlinkat(here(), name.c_str(), target.data(), target.size());
            if (n < 0) return -1;
            if (std::size_t(n) >= target.size()) return fail(ELOOP);  // grew meanwhile
            std::string text(target.data(), std::size_t(n));
            if (text.empty()) return fail(ENOENT);
            if (text[0] == '/') return fail(EXDEV);
            split_into(text, rest, true);  // a link to "." leaves the folder it stands in
            continue;
        }
        if (last) {
            rest.push_front(std::move(name));
            break;
        }
        if (!S_ISDIR(sb.st_mode)) return fail(ENOTDIR);
        int fd = ::openat(here(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) return -1;
        dirs.emplace_back(fd);
    }
    // What is left is the last name (which is no link), or nothing: then the
    // path named a folder already walked.
    const char* last = rest.empty() ? "." : rest.front().c_str();
    return ::openat(here(), last, flags | O_NOFOLLOW | O_CLOEXEC, mode);
}

int dos_beneath_rename(int old_dir, const std::string& old_name, int new_dir, const std::string& new_name) {
    struct stat sb;
    if (::fstatat(new_dir, new_name.c_str(), &sb, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
    if (errno != ENOENT) return errno;
    return ::renameat(old_dir, old_name.c_str(), new_dir, new_name.c_str()) == 0 ? 0 : errno;
}

}  // namespace frakt
