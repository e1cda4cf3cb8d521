// See new_file.h.
#include "new_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// The temporary file's name for the signal handler, which removes it when
// the tool is interrupted.
char g_temp[4096];

const int QUIT_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

void on_signal(int sig) {
    if (g_temp[0]) unlink(g_temp);
    signal(sig, SIG_DFL);
    raise(sig);
}

// The handler is in place before the file exists, and the signals wait while
// the file is created and its name recorded, or renamed and its name
// forgotten: whenever one comes, the handler knows the file there is.
void install_handler() {
    for (int sig : QUIT_SIGNALS) signal(sig, on_signal);
}

struct QuitSignalsHeld {
    sigset_t was;
    QuitSignalsHeld() {
        sigset_t quit;
        sigemptyset(&quit);
        for (int sig : QUIT_SIGNALS) sigaddset(&quit, sig);
        sigprocmask(SIG_BLOCK, &quit, &was);
    }
    ~QuitSignalsHeld() { sigprocmask(SIG_SETMASK, &was, nullptr); }
};

void forget_temp() { g_temp[0] = 0; }

std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string why(int err) { return std::strerror(err); }

// Gives temp the name path unless path exists.
int rename_no_replace(const char* temp, const char* path) {
    if (renameat2(AT_FDCWD, temp, AT_FDCWD, path, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
    // A file system without that kind of rename: a second link is made
    // only where no file is.
    if (link(temp, path) == 0) {
        unlink(temp);
        return 0;
    }
    if (errno == EEXIST) return EEXIST;
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) return errno;
    // Nor links (FAT): hold the name with an empty file of our own, then
    // replace it.
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd < 0) return errno;
    ::close(fd);
    if (rename(temp, path) != 0) {
        int err = errno;
        unlink(path);
        return err;
    }
    return 0;
}

}  // namespace

bool new_file_begin(NewFile& file, const std::string& path, std::string& error) {
    file = NewFile{};
    file.path = path;
    struct stat st;
    if (lstat(path.c_str(), &st) == 0) {
        error = path + " exists already; it is not replaced";
        return false;
    }
    std::string temp = folder_of(path) + "/.frakt-png-XXXXXX";
    install_handler();
    if (temp.size() >= sizeof g_temp) {
        error = "cannot write " + path + ": " + why(ENAMETOOLONG);
        return false;
    }
    int fd;
    {
        QuitSignalsHeld held;
        std::memcpy(g_temp, temp.c_str(), temp.size() + 1);
        fd = mkstemp(g_temp);
        if (fd >= 0) temp = g_temp;
        else forget_temp();
    }
    if (fd < 0) {
        error = "cannot write " + path + ": " + why(errno);
        return false;
    }
    // mkstemp makes the file private; the picture gets the usual permissions.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    file.stream = fdopen(fd, "wb");
    if (!file.stream) {
        error = "cannot write " + path + ": " + why(errno);
        ::close(fd);
        unlink(temp.c_str());
        forget_temp();
        return false;
    }
    file.temp = temp;
    return true;
}

bool new_file_commit(NewFile& file, std::string& error) {
    if (!file.stream) {
        error = "cannot write " + file.path;
        return false;
    }
    int err = 0;
    if (std::fflush(file.stream) != 0 || std::ferror(file.stream)) err = errno ? errno : EIO;
    if (!err && fsync(fileno(file.stream)) != 0 && errno != EINVAL) err = errno;
    if (std::fclose(file.stream) != 0 && !err) err = errno ? errno : EIO;
    file.stream = nullptr;
    {
        QuitSignalsHeld held;
        if (!err) err = rename_no_replace(file.temp.c_str(), file.path.c_str());
        if (err) unlink(file.temp.c_str());
        forget_temp();
    }
    if (err) {
        error = err == EEXIST ? file.path + " exists already; it is not replaced"
                              : "cannot write " + file.path + ": " + why(err);
        return false;
    }
    return true;
}

void new_file_abandon(NewFile& file) {
    if (file.stream) std::fclose(file.stream);
    file.stream = nullptr;
    if (!file.temp.empty()) unlink(file.temp.c_str());
    forget_temp();
}
