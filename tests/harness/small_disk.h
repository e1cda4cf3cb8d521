// A full disk for tests: a tmpfs of a few pages mounted on a folder, in a
// mount namespace of the process's own where it can make one (so that the
// mount goes with the process). Where the process may not mount, a file-size
// limit stands in: writes past it come back short, as on a full disk.
#pragma once

#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>

#include <cstddef>
#include <filesystem>
#include <string>

namespace frakt_test {

class SmallDisk {
public:
    // Mounts a tmpfs of `bytes` on dir (which must exist and may be empty).
    // False when that is not possible.
    bool mount(const std::filesystem::path& dir, std::size_t bytes) {
        if (!own_namespace_ && ::unshare(CLONE_NEWNS) == 0 &&
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0)
            own_namespace_ = true;
        const std::string options = "size=" + std::to_string(bytes);
        if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) != 0) return false;
        dir_ = dir;
        return true;
    }
    // The stand-in: no file of this process grows past `bytes`. False when
    // the limit could not be set.
    bool limit_files(std::size_t bytes) {
        if (::getrlimit(RLIMIT_FSIZE, &old_limit_) != 0) return false;
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        if (::sigaction(SIGXFSZ, &ignore, &old_action_) != 0) return false;
        limited_ = true;
        rlimit small = old_limit_;
        small.rlim_cur = bytes;
        return ::setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    // Gives the space back (the limit or the mount).
    void release() {
        if (limited_) {
            ::setrlimit(RLIMIT_FSIZE, &old_limit_);
            ::sigaction(SIGXFSZ, &old_action_, nullptr);
            limited_ = false;
        }
        if (!dir_.empty()) {
            ::umount2(dir_.c_str(), MNT_DETACH);
            dir_.clear();
        }
    }
    ~SmallDisk() { release(); }

private:
    std::filesystem::path dir_;
    bool own_namespace_ = false;
    bool limited_ = false;
    rlimit old_limit_{};
    struct sigaction old_action_ {};
};

}  // namespace frakt_test
