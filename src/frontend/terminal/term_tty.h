// The terminal's settings and the signals around them: raw mode while frakt
// runs, and the terminal given back as it was on every way out, by a normal
// close, by a signal from outside, or by a crash (async-signal-safe writes of
// prepared bytes and tcsetattr, then the signal's own action).
#pragma once

#include <termios.h>

#include <string>

#include "frakt/base/namespace.h"

namespace frakt {

// Raw mode: no echo, no line editing, no signals from keys (Ctrl+C reaches
// the program as the key), no output processing, reads return at once.
// `saved` receives the settings to give back.
bool term_tty_raw(int fd, struct termios& saved, std::string& error);

// What the handlers write to the notify descriptor (a self-pipe).
enum : char {
    TERM_NOTIFY_RESIZE = 'W',  // SIGWINCH
    TERM_NOTIFY_QUIT = 'Q',    // a quit signal (SIGINT, SIGTERM, ...): end at the next poll
    TERM_NOTIFY_RESUMED = 'C', // SIGCONT after a stop: the screen needs repainting
};

// Tells the restore (and the handlers) the terminal on fd, with saved as the
// settings to give back and raw as those frakt runs with, and where to send
// notices. Until the next attach, term_tty_restore works once.
void term_tty_attach(int fd, const struct termios& saved, const struct termios& raw, int notify_fd);
void term_tty_detach();

// Installs the handlers. The first quit signal (frakt/base/end_signals.h: SIGINT,
// SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGALRM, ...) is handed to the
// PC (pc_request_quit_for_signal: the program ends at its next poll, and
// frakt then by that signal); a second one restores, takes the command
// shell's jobs along and ends at once; crash signals restore and then take
// their previous action; SIGTSTP restores and stops, SIGCONT sets the
// terminal up again.
void term_signals_install();

// The bytes the restore writes: `off` first (reporting off, so that nothing
// more arrives), then input is drained, then `restore`. `resume` sets the
// terminal up again after a stop.
void term_signals_set_bytes(const std::string& off, const std::string& restore, const std::string& resume);

// Takes the quit signals back if someone installed other handlers for them
// since (their handler becomes the one given back at the end).
void term_signals_reclaim();

// Puts the previous handlers back.
void term_signals_remove();

// Gives the terminal back now, by the same steps as the handlers (once; later
// calls do nothing until the next install). drain_ms: how long at most to
// wait for replies and reports still in flight.
void term_tty_restore(int drain_ms);

}  // namespace frakt
