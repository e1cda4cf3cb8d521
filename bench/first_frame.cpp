// From frakt's start to its first complete frame on the terminal: the real
// program in a pseudo-terminal whose other side answers none of its queries,
// or all of them at once (as a terminal with synchronized output, the kitty
// keyboard protocol and a settable palette does). The first complete frame is
// the moment after which the terminal (emulated by libvterm) shows the text
// it shows once frakt has settled in its menu. Runs each case 10 times (or
// the number given as the first argument).
//
//     bench_first_frame [runs] [path/to/frakt]
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "frakt_binary.h"

namespace {

using Clock = std::chrono::steady_clock;

const char ALL_ANSWERS[] =
    "\x1b[?2026;2$y\x1b[?0u\x1bP1$r0;48:2::11:22:33m\x1b\\\x1b]4;1;rgb:aaaa/0000/0000\x1b\\\x1b[?62;22c";

struct Chunk {
    double ms;  // since the start
    std::string bytes;
};

std::string screen_text(VTerm* vt) {
    VTermScreen* screen = vterm_obtain_screen(vt);
    std::string s;
    for (int row = 0; row < 30; ++row)
        for (int col = 0; col < 100; ++col) {
            VTermScreenCell c;
            vterm_screen_get_cell(screen, VTermPos{row, col}, &c);
            const uint32_t ch = c.chars[0] ? c.chars[0] : ' ';
            s += std::to_string(ch) + ",";
        }
    return s;
}

// One start of frakt; the milliseconds to its first complete frame, -1 if it
// never settled.
double one_run(const std::string& frakt, const std::string& work, bool answer) {
    struct winsize ws = {};
    ws.ws_col = 100;
    ws.ws_row = 30;
    int master = -1;
    const auto t0 = Clock::now();
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, &ws);
    if (pid == 0) {
        if (::chdir(work.c_str()) != 0) _exit(126);
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::unsetenv("TMUX");
        ::unsetenv("COLORTERM");
        ::setenv("TERM", "xterm-256color", 1);
        ::setenv("FRAKT_FRONTEND", "terminal", 1);
        ::setenv("FRAKT_DRIVE_C", work.c_str(), 1);
        ::execl(frakt.c_str(), frakt.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    auto since = [&] { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); };
    std::vector<Chunk> chunks;
    std::string tail;
    double last = 0;
    char buf[65536];
    while (since() < 5000) {
        struct pollfd p = {master, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) {
            if (!chunks.empty() && since() - last > 500) break;  // settled
            continue;
        }
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n <= 0) break;
        last = since();
        chunks.push_back({last, std::string(buf, std::size_t(n))});
        tail.append(buf, std::size_t(n));
        if (answer && tail.find("\x1b[c") != std::string::npos) {
            ssize_t w = ::write(master, ALL_ANSWERS, sizeof ALL_ANSWERS - 1);
            (void)w;
            answer = false;
        }
        if (tail.size() > 16) tail.erase(0, tail.size() - 16);
    }
    // End it: Alt+D, then e.
    ssize_t w = ::write(master, "\x1b" "d", 2);
    ::usleep(200000);
    w = ::write(master, "e", 1);
    (void)w;
    for (int i = 0; i < 300; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) break;
        ::read(master, buf, sizeof buf);
        ::usleep(10000);
        if (i == 299) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    ::close(master);

    auto feed_upto = [&](std::size_t k) {
        VTerm* vt = vterm_new(30, 100);
        vterm_set_utf8(vt, 1);
        VTermScreen* screen = vterm_obtain_screen(vt);
        vterm_screen_enable_altscreen(screen, 1);
        vterm_screen_reset(screen, 1);
        for (std::size_t i = 0; i < k; ++i) vterm_input_write(vt, chunks[i].bytes.data(), chunks[i].bytes.size());
        std::string text = screen_text(vt);
        vterm_free(vt);
        return text;
    };
    if (chunks.empty()) return -1;
    const std::string final_text = feed_upto(chunks.size());
    for (std::size_t k = 1; k <= chunks.size(); ++k)
        if (feed_upto(k) == final_text) return chunks[k - 1].ms;
    return -1;
}

void report(const char* what, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    const bool failed = ms.empty() || ms.front() < 0;
    if (failed) {
        std::printf("%-40s no complete frame\n", what);
        return;
    }
    std::printf("%-40s median %6.1f ms  worst %6.1f ms  best %6.1f ms  (%zu runs)\n", what, ms[ms.size() / 2],
                ms.back(), ms.front(), ms.size());
}

}  // namespace

int main(int argc, char** argv) {
    int runs = argc > 1 ? std::atoi(argv[1]) : 10;
    if (runs <= 0) runs = 10;
    const std::string frakt = frakt_binary(argc > 2 ? argv[2] : nullptr, "bench_first_frame");
    if (frakt.empty()) return 1;
    char work[] = "/tmp/bench-first-frame.XXXXXX";
    if (!::mkdtemp(work)) return 1;
    std::vector<double> silent, answering;
    for (int i = 0; i < runs; ++i) {
        silent.push_back(one_run(frakt, work, false));
        answering.push_back(one_run(frakt, work, true));
    }
    report("terminal that answers nothing:", silent);
    report("terminal that answers at once:", answering);
    std::system(("rm -rf '" + std::string(work) + "'").c_str());
    return 0;
}
