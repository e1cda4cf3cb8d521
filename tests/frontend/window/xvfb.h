// An X server of its own for the window's tests: Xvfb on a display number it
// picks itself, stopped when the record goes.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace window_test {

struct Xvfb {
    pid_t pid = -1;
    std::string name;
    // Xvfb takes a display nobody holds and writes its number to the pipe once
    // it accepts clients (-displayfd): a number chosen here by looking at the
    // lock files could be taken by another server between the look and the
    // start, and the test would then use that server and lose it with its owner.
    Xvfb() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::dup2(fds[1], 3);  // dup2 clears close-on-exec
            // -noreset: an X server resets when its last client goes, and
            // refuses connections meanwhile; a test opens one window after
            // another.
            ::execlp("Xvfb", "Xvfb", "-displayfd", "3", "-noreset", "-screen", "0", "1024x768x24", "-nolisten",
                     "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        ::close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        while (pid > 0 && number.find('\n') == std::string::npos && ::poll(&p, 1, 10000) > 0) {
            char buf[16];
            const ssize_t n = ::read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
            number.append(buf, static_cast<std::size_t>(n));
        }
        ::close(fds[0]);
        if (number.empty() || number.find('\n') == std::string::npos) {
            stop();
            return;
        }
        number.erase(number.find('\n'));
        name = ":" + number;
    }
    ~Xvfb() { stop(); }
    void stop() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
        pid = -1;
    }
    bool ok() const { return pid > 0; }
};

}  // namespace window_test
