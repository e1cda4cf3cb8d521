// The terminal front end with its settings, for the tests and tools that run
// it on a terminal of their own (a pseudo-terminal). frontend_terminal_create
// is this with the defaults.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "pc/host.h"

namespace frakt {

struct TermOptions {
    int fd = -1;  // the terminal; -1: the controlling terminal (/dev/tty)
    // The environment (COLORTERM, TERM, TMUX, FRAKT_MOUSE); null: the host's.
    std::function<const char*(const char*)> getenv;
    // Where host input goes; null: pc_post_input.
    std::function<void(const HostInput&)> post;
    bool signals = true;      // install the signal handlers
    // How long answers to a batch of queries are waited for at most: until
    // they are in, a sequence that can be the start of one is held back.
    int query_ms = 3000;
    // The time in milliseconds (monotonic); null: the system's clock.
    std::function<uint64_t()> clock;
    // The program's name, in what the terminal is told (empty: "The program").
    std::string name{};
};

std::unique_ptr<FrontEnd> term_frontend_create(const TermOptions& options);

}  // namespace frakt
