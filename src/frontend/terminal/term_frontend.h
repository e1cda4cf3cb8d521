// The terminal front end with its settings, for the tests and tools that run
// it on a terminal of their own (a pseudo-terminal). frontend_terminal_create
// is this with the defaults.
#pragma once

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
    int query_ms = 200;       // how long after the start answers to its queries are expected
};

std::unique_ptr<FrontEnd> term_frontend_create(const TermOptions& options);

}  // namespace frakt
