// A pseudo-terminal for the terminal front end's tests, with a fake terminal
// on its master side that records what the front end writes and answers its
// queries as a configured terminal would.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

namespace term_test {

struct Pty {
    int master = -1, slave = -1;
    explicit Pty(int cols = 80, int rows = 25, int xpixel = 0, int ypixel = 0) {
        struct winsize ws = {};
        ws.ws_col = static_cast<unsigned short>(cols);
        ws.ws_row = static_cast<unsigned short>(rows);
        ws.ws_xpixel = static_cast<unsigned short>(xpixel);
        ws.ws_ypixel = static_cast<unsigned short>(ypixel);
        if (::openpty(&master, &slave, nullptr, nullptr, &ws) != 0) master = slave = -1;
        if (master >= 0) ::fcntl(master, F_SETFD, FD_CLOEXEC);
    }
    ~Pty() {
        if (master >= 0) ::close(master);
        if (slave >= 0) ::close(slave);
    }
    void resize(int cols, int rows, int xpixel = 0, int ypixel = 0) const {
        struct winsize ws = {};
        ws.ws_col = static_cast<unsigned short>(cols);
        ws.ws_row = static_cast<unsigned short>(rows);
        ws.ws_xpixel = static_cast<unsigned short>(xpixel);
        ws.ws_ypixel = static_cast<unsigned short>(ypixel);
        ::ioctl(master, TIOCSWINSZ, &ws);
    }
    // Reads what is there now (waiting up to wait_ms for the first byte).
    std::string read_some(int wait_ms) const {
        std::string s;
        char buf[8192];
        struct pollfd p = {master, POLLIN, 0};
        int t = wait_ms;
        while (::poll(&p, 1, t) > 0 && (p.revents & POLLIN)) {
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n <= 0) break;
            s.append(buf, std::size_t(n));
            t = 20;
        }
        return s;
    }
    void type(const std::string& bytes) const {
        ssize_t n = ::write(master, bytes.data(), bytes.size());
        (void)n;
    }
};

// The terminal side: collects the front end's output and, when it sees the
// device-attributes request, writes `answers` (after `delay_ms`).
class FakeTerminal {
public:
    FakeTerminal(const Pty& pty, std::string answers, int delay_ms = 0)
        : pty_(pty), answers_(std::move(answers)), delay_ms_(delay_ms) {
        thread_ = std::thread([this] { run(); });
    }
    ~FakeTerminal() { stop(); }
    void stop() {
        if (!stop_.exchange(true) && thread_.joinable()) thread_.join();
    }
    std::string output() {
        std::lock_guard<std::mutex> lock(mu_);
        return out_;
    }
    // Waits until the output holds `what` (at most timeout_ms).
    bool wait_for(const std::string& what, int timeout_ms = 2000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        while (std::chrono::steady_clock::now() < end) {
            if (output().find(what) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    // Forgets what was written so far.
    std::string take() {
        std::lock_guard<std::mutex> lock(mu_);
        std::string s;
        s.swap(out_);
        return s;
    }

private:
    void run() {
        bool answered = false;
        std::string seen;
        while (!stop_.load()) {
            std::string s = pty_.read_some(10);
            if (s.empty()) continue;
            {
                std::lock_guard<std::mutex> lock(mu_);
                out_ += s;
            }
            seen += s;
            if (!answered && seen.find("\x1b[c") != std::string::npos) {
                answered = true;
                if (delay_ms_ > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms_));
                pty_.type(answers_);
            }
        }
    }
    const Pty& pty_;
    std::string answers_;
    int delay_ms_;
    std::mutex mu_;
    std::string out_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace term_test
