// See new_file.h.
#include "new_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <frakt/base/end_signals.h>

namespace {

// The temporary file's name for the signal handler, which removes it when
// the tool is interrupted.
char g_temp[4096];

// Every signal that would end the tool, but a crash (frakt/base/end_signals.h):
// SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGXCPU, SIGUSR1, SIGALRM, ...
sigset_t quit_signals() {
    sigset_t quit;
    end_signals_quit(quit);
    return quit;
}

void on_signal(int sig) {
    if (g_temp[0]) unlink(g_temp);
    signal(sig, SIG_DFL);
    raise(sig);
}

// The handler is in place before the file exists, and the signals wait while
// the file is created and its name recorded, or renamed and its name
// forgotten: whenever one comes, the handler knows the file there is.
void install_handler() {
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sa.sa_mask = quit_signals();  // one handler at a time
    for (int sig = 1; sig < NSIG; ++sig)
        if (sigismember(&sa.sa_mask, sig) == 1) sigaction(sig, &sa, nullptr);
}

struct QuitSignalsHeld {
    sigset_t was;
    QuitSignalsHeld() {
        const sigset_t quit = quit_signals();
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
