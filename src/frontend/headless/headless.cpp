// Headless front end: shows nothing while the program runs. It feeds the keys
// of a script (FRAKT_SCRIPT), one key name each time the PC waits for input,
// ends the program when the script has run out and the program waits again,
// and prints the last text screen to stdout as UTF-8 when it closes.
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "frontend/frontend.h"
#include "pc/bios/keynames.h"
#include "frakt/base/cp437.h"

namespace frakt {

namespace {

class Headless final : public FrontEnd {
public:
    explicit Headless(std::string script) : script_(std::move(script)) {}

    bool open(std::string& error) override {
        // Check the whole script before anything runs.
        uint8_t shift = 0;
        std::size_t i = 0;
        while (i < script_.size()) {
            while (i < script_.size() && std::isspace(static_cast<unsigned char>(script_[i]))) ++i;
            std::size_t j = i;
            while (j < script_.size() && !std::isspace(static_cast<unsigned char>(script_[j]))) ++j;
            if (j > i) {
                std::vector<HostInput> step;
                std::string why;
                if (!pc_key_name_input(std::string_view(script_).substr(i, j - i), shift, step, why)) {
                    error = "FRAKT_SCRIPT: " + why;
                    return false;
                }
                steps_.push_back(std::move(step));
            }
            i = j;
        }
        return true;
    }

    void present(const PcScreen& s) override {
        if (!s.text || !s.cells || s.cols <= 0 || s.rows <= 0) return;
        cols_ = s.cols;
        rows_ = s.rows;
        text_.assign(s.cells, s.cells + std::size_t(cols_) * std::size_t(rows_) * 2);
    }

    void read_input(int timeout_ms) override {
        // Called with a time-out (or none, -1) only when the program waits
        // for input.
        if (timeout_ms == 0 || quit_posted_) return;
        if (next_ < steps_.size()) {
            pc_post_inputs(steps_[next_].data(), steps_[next_].size());
            ++next_;
        } else {
            pc_post_input(pc_input_quit());
            quit_posted_ = true;
        }
    }

    void close() override {
        if (closed_) return;
        closed_ = true;
        for (int r = 0; r < rows_; ++r) {
            std::string line;
            for (int c = 0; c < cols_; ++c) {
                uint8_t ch = text_[std::size_t(r * cols_ + c) * 2];
                line.push_back(ch == 0 ? ' ' : char(ch));
            }
            while (!line.empty() && line.back() == ' ') line.pop_back();
            std::string utf8 = cp437_to_utf8(line);
            std::fwrite(utf8.data(), 1, utf8.size(), stdout);
            std::fputc('\n', stdout);
        }
        std::fflush(stdout);
    }

private:
    std::string script_;
    std::vector<std::vector<HostInput>> steps_;
    std::size_t next_ = 0;
    bool quit_posted_ = false;
    bool closed_ = false;
    int cols_ = 0, rows_ = 0;
    std::vector<uint8_t> text_;
};

}  // namespace

std::unique_ptr<FrontEnd> frontend_headless_create(const std::string& script) {
    return std::make_unique<Headless>(script);
}

}  // namespace frakt
