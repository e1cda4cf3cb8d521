// What frakt costs while it waits for input: the real program, in a
// pseudo-terminal (terminal front end) and on an X display (window front end;
// a private Xvfb when DISPLAY is not set), brought to each place where it
// waits (the menu, the file dialog, the host shell's prompt, a finished
// picture) and then left alone for 10 seconds (or the seconds given as the
// first argument). Reports the voluntary context switches of all its threads
// per second (its wakeups) and the CPU time it used, as a share of one core.
//
//     bench_idle [seconds] [path/to/frakt]
//
// The pseudo-terminal answers the device-attributes query at once, as most
// terminals do. The window is driven with the XTEST extension (libXtst, loaded
// when present); without it only the menu is measured there.
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "frakt_binary.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// ------------------------------------------------------------ measuring

struct Usage {
    long long switches = 0;  // voluntary context switches, all threads
    long long cpu_ns = 0;    // time on a CPU, all threads
};

Usage usage_of(pid_t pid) {
    Usage u;
    const std::string base = "/proc/" + std::to_string(pid) + "/task";
    DIR* d = ::opendir(base.c_str());
    if (!d) return u;
    while (dirent* e = ::readdir(d)) {
        if (e->d_name[0] == '.') continue;
        const std::string task = base + "/" + e->d_name;
        std::ifstream status(task + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0) u.switches += std::atoll(line.c_str() + 24);
        std::ifstream sched(task + "/schedstat");
        long long ns = 0;
        if (sched >> ns) u.cpu_ns += ns;
    }
    ::closedir(d);
    return u;
}

void measure(const char* front_end, const char* where, pid_t pid, double seconds) {
    const Usage a = usage_of(pid);
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const Usage b = usage_of(pid);
    const double wall = seconds_since(t0);
    std::printf("%-8s %-22s %7.2f wakeups/s  %7.4f %% of a core\n", front_end, where,
                double(b.switches - a.switches) / wall, 100.0 * double(b.cpu_ns - a.cpu_ns) / 1e9 / wall);
    std::fflush(stdout);
}

// ------------------------------------------------------------ the program

std::string g_frakt;
std::string g_work;  // the scratch folder that becomes drive C:

// Starts frakt with the given extra environment. With a pty, on its slave side.
pid_t start_frakt(const std::vector<std::string>& env, int* master) {
    pid_t pid;
    if (master) {
        struct winsize ws = {};
        ws.ws_col = 100;
        ws.ws_row = 30;
        pid = ::forkpty(master, nullptr, nullptr, &ws);
    } else {
        pid = ::fork();
    }
    if (pid != 0) return pid;
    if (::chdir(g_work.c_str()) != 0) _exit(126);
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("TMUX");
    ::setenv("FRAKT_DRIVE_C", g_work.c_str(), 1);
    ::setenv("COMSPEC", "/bin/sh", 1);
    ::setenv("PS1", "$ ", 1);
    for (const std::string& kv : env) {
        const std::size_t eq = kv.find('=');
        ::setenv(kv.substr(0, eq).c_str(), kv.substr(eq + 1).c_str(), 1);
    }
    if (!master) {
        int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
    }
    ::execl(g_frakt.c_str(), g_frakt.c_str(), static_cast<char*>(nullptr));
    _exit(127);
}

bool ended(pid_t pid, int timeout_ms) {
    for (int i = 0; i < timeout_ms / 10; ++i) {
        int status;
        if (::waitpid(pid, &status, WNOHANG) == pid) return true;
        sleep_ms(10);
    }
    return false;
}

void stop(pid_t pid) {
    if (ended(pid, 3000)) return;
    ::kill(pid, SIGTERM);
    if (ended(pid, 2000)) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// ------------------------------------------------------------ the terminal

// The terminal side of the pty: keeps what frakt writes and answers its
// device-attributes query at once.
class PtyTerminal {
public:
    explicit PtyTerminal(int master) : master_(master), thread_([this] { run(); }) {}
    ~PtyTerminal() {
        stop_ = true;
        thread_.join();
    }
    void type(const std::string& bytes) {
        ssize_t n = ::write(master_, bytes.data(), bytes.size());
        (void)n;
    }
    // Types `bytes` and gives frakt pause_ms to take them.
    void press(const std::string& bytes, int pause_ms) {
        type(bytes);
        sleep_ms(pause_ms);
    }
    // Alt+menu opens a pull-down menu, where `item` picks an entry.
    void choose(char menu, char item) {
        press(std::string("\x1b") + menu, 200);
        type(std::string(1, item));
    }
    // Types `bytes` and returns the milliseconds until frakt's first byte
    // after it (-1: none within a second).
    double type_and_time(const std::string& bytes) {
        {
            std::lock_guard<std::mutex> lock(mu_);
            out_.clear();
        }
        const auto t0 = Clock::now();
        type(bytes);
        while (seconds_since(t0) < 1) {
            {
                std::lock_guard<std::mutex> lock(mu_);
                if (!out_.empty()) return std::chrono::duration<double, std::milli>(first_ - t0).count();
            }
            std::this_thread::yield();
        }
        return -1;
    }
    // Waits until frakt has written `text` since the last call and then been
    // quiet for quiet_ms.
    bool wait_for(const std::string& text, int quiet_ms = 500, int limit_ms = 15000) {
        const auto start = Clock::now();
        bool seen = false;
        while (seconds_since(start) * 1000 < limit_ms) {
            {
                std::lock_guard<std::mutex> lock(mu_);
                if (!seen && out_.find(text) != std::string::npos) seen = true;
                if (seen && std::chrono::duration<double, std::milli>(Clock::now() - last_).count() >= quiet_ms) {
                    out_.clear();
                    return true;
                }
            }
            sleep_ms(20);
        }
        return false;
    }

private:
    void run() {
        char buf[65536];
        std::string tail;
        while (!stop_) {
            struct pollfd p = {master_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0) {
                sleep_ms(20);
                continue;
            }
            tail.append(buf, std::size_t(n));
            if (tail.find("\x1b[c") != std::string::npos) {
                type("\x1b[?62;22c");
                tail.clear();
            }
            if (tail.size() > 16) tail.erase(0, tail.size() - 16);
            std::lock_guard<std::mutex> lock(mu_);
            if (out_.empty()) first_ = Clock::now();
            out_.append(buf, std::size_t(n));
            last_ = Clock::now();
        }
    }
    int master_;
    std::mutex mu_;
    std::string out_;
    Clock::time_point last_ = Clock::now(), first_ = last_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

void terminal_front_end(double seconds) {
    int master = -1;
    const pid_t pid = start_frakt({"FRAKT_FRONTEND=terminal", "TERM=xterm-256color"}, &master);
    {
        PtyTerminal term(master);
        if (!term.wait_for("atei")) std::printf("terminal: the menu did not come up\n");
        measure("terminal", "menu", pid, seconds);
        // From the menu at rest: a key (Alt+D opens the pull-down) to frakt's
        // first byte on the terminal.
        double worst = 0, sum = 0;
        const int rounds = 10;
        for (int i = 0; i < rounds; ++i) {
            const double ms = term.type_and_time("\x1b" "d");
            worst = ms < 0 || worst < 0 ? -1 : std::max(worst, ms);
            sum += ms;
            term.wait_for("", 200);
            term.type("\x1b");
            term.wait_for("", 300);
        }
        std::printf("terminal key to first byte (Alt+D)   mean %.3f ms, worst %.3f ms of %d\n", sum / rounds, worst,
                    rounds);
        term.choose('d', 'l');
        if (term.wait_for("Grafikdatei laden")) measure("terminal", "file dialog", pid, seconds);
        term.press("\x1b", 300);
        term.choose('d', 'd');
        sleep_ms(300);
        term.type("\r");
        if (term.wait_for("$", 1000)) measure("terminal", "host shell's prompt", pid, seconds);
        term.press("exit\r", 500);
        term.choose('b', 'z');
        if (term.wait_for("", 1500)) measure("terminal", "finished picture", pid, seconds);
        term.press("x", 500);
        term.choose('d', 'e');
        stop(pid);
    }
    ::close(master);
}

// ------------------------------------------------------------ the window

pid_t g_xvfb = 0;

// A display to open the window on: DISPLAY, or a private Xvfb on a free number.
std::string display_for_window() {
    const char* d = std::getenv("DISPLAY");
    if (d && *d) return d;
    for (int n = 97; n < 120; ++n) {
        const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
        const std::string sock = "/tmp/.X11-unix/X" + std::to_string(n);
        struct stat st;
        if (::stat(lock.c_str(), &st) == 0 || ::stat(sock.c_str(), &st) == 0) continue;
        const std::string name = ":" + std::to_string(n);
        g_xvfb = ::fork();
        if (g_xvfb == 0) {
            int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                     static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 100; ++i) {
            if (::stat(sock.c_str(), &st) == 0) return name;
            if (ended(g_xvfb, 50)) break;
        }
        return "";
    }
    return "";
}

// The XTEST calls, from libXtst when it is there.
struct XTest {
    int (*key)(Display*, unsigned, Bool, unsigned long) = nullptr;
    explicit operator bool() const { return key != nullptr; }
};

XTest load_xtest() {
    XTest x;
    if (void* lib = ::dlopen("libXtst.so.6", RTLD_NOW))
        x.key = reinterpret_cast<int (*)(Display*, unsigned, Bool, unsigned long)>(::dlsym(lib, "XTestFakeKeyEvent"));
    return x;
}

Window find_named(Display* dpy, Window w, const char* name) {
    char* got = nullptr;
    if (XFetchName(dpy, w, &got) && got) {
        const bool same = std::strcmp(got, name) == 0;
        XFree(got);
        if (same) return w;
    }
    Window root, parent, *kids = nullptr;
    unsigned n = 0;
    if (!XQueryTree(dpy, w, &root, &parent, &kids, &n)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < n && !found; ++i) found = find_named(dpy, kids[i], name);
    if (kids) XFree(kids);
    return found;
}

void press(Display* dpy, const XTest& xt, const std::vector<KeySym>& chord) {
    for (KeySym k : chord) xt.key(dpy, XKeysymToKeycode(dpy, k), True, 0);
    for (auto it = chord.rbegin(); it != chord.rend(); ++it) xt.key(dpy, XKeysymToKeycode(dpy, *it), False, 0);
    XFlush(dpy);
    sleep_ms(300);
}

void window_front_end(double seconds) {
    const std::string display = display_for_window();
    if (display.empty()) {
        std::printf("window   no X display (Xvfb did not start)\n");
        return;
    }
    const pid_t pid = start_frakt({"FRAKT_FRONTEND=window", "DISPLAY=" + display}, nullptr);
    Display* dpy = XOpenDisplay(display.c_str());
    Window win = 0;
    for (int i = 0; i < 100 && dpy && !win; ++i) {
        win = find_named(dpy, DefaultRootWindow(dpy), "frakt");
        if (!win) sleep_ms(50);
    }
    if (!win) {
        std::printf("window   the window did not come up\n");
    } else {
        sleep_ms(1000);
        measure("window", "menu", pid, seconds);
        const XTest xt = load_xtest();
        if (xt) {
            XSetInputFocus(dpy, win, RevertToParent, CurrentTime);
            XFlush(dpy);
            sleep_ms(300);
            press(dpy, xt, {XK_Alt_L, XK_d});
            press(dpy, xt, {XK_l});
            sleep_ms(700);
            measure("window", "file dialog", pid, seconds);
            press(dpy, xt, {XK_Escape});
            press(dpy, xt, {XK_Alt_L, XK_d});
            press(dpy, xt, {XK_d});
            press(dpy, xt, {XK_Return});
            sleep_ms(700);
            measure("window", "host shell's prompt", pid, seconds);
            for (KeySym k : {XK_e, XK_x, XK_i, XK_t, XK_Return}) press(dpy, xt, {k});
            press(dpy, xt, {XK_Alt_L, XK_b});
            press(dpy, xt, {XK_z});
            sleep_ms(1500);
            measure("window", "finished picture", pid, seconds);
            press(dpy, xt, {XK_x});
            press(dpy, xt, {XK_Alt_L, XK_d});
            press(dpy, xt, {XK_e});
        } else {
            std::printf("window   (no libXtst: the other places are not measured)\n");
        }
    }
    if (dpy) XCloseDisplay(dpy);
    stop(pid);
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    if (seconds <= 0) seconds = 10.0;
    g_frakt = frakt_binary(argc > 2 ? argv[2] : nullptr, "bench_idle");
    if (g_frakt.empty()) return 1;
    char work[] = "/tmp/bench-idle.XXXXXX";
    if (!::mkdtemp(work)) return 1;
    g_work = work;
    std::printf("frakt waiting for input, %.0f s each\n", seconds);
    terminal_front_end(seconds);
    window_front_end(seconds);
    if (g_xvfb > 0) {
        ::kill(g_xvfb, SIGTERM);
        ::waitpid(g_xvfb, nullptr, 0);
    }
    std::system(("rm -rf '" + g_work + "'").c_str());
    return 0;
}
