// Inside the emulated PC: the command processor's pieces (DOS environment,
// load-and-execute, the shell in a pseudo-terminal shown on the text screen)
// and the pure mappings between the PC's keyboard and screen and a terminal
// emulator's. Only files of src/pc and the tests include this.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "frakt/base/namespace.h"

namespace frakt {

// ------------------------------------------------------- DOS environment
// The DOS environment as "NAME=value" strings, COMSPEC first (env.cpp). It is
// the host's environment as the PC sees it through PcConfig.getenv, with
// COMSPEC chosen thus: the host's COMSPEC when set and not empty; when unset,
// the host's SHELL (when not empty), else /bin/sh; when set to the empty
// string, none at all.
const std::vector<std::string>& pc_env_entries();

// --------------------------------------------------- load and execute (4Bh)
// 21h AH=4Bh AL=00h: DS:DX the program's name (zero-terminated; a host path,
// since COMSPEC names a host program; a name without '/' is searched along
// the DOS environment's PATH), ES:BX this parameter block. The program gets
// the DOS environment. Carry clear when the program ran to its end (its code
// then comes from 21h AH=4Dh); carry set with AX = 1 (bad function or block),
// 2 (no such program), 5 (access denied), 8 (out of memory) or 11 (not an
// executable) when it could not be started.
//
// 21h AH=4Dh: AL = the last program's exit code, AH = 0 when it ended on its
// own, 1 when it was ended by a signal (AL then 128 + the signal number).
struct PcExecBlock {
    uint16_t env_segment = 0;        // 0: the program's environment (the only choice)
    const uint8_t* tail = nullptr;   // command tail: length byte, text, carriage return
};

// How a command tail is run: "/c line" runs the line through the shell (the
// line "command" or "command.com" starts an interactive shell, as it would
// start a second command processor on DOS); an empty tail is an interactive
// shell too; any other tail gives its words as arguments.
struct PcExecArgs {
    std::vector<std::string> argv;   // argv[0] is the program's name as given
    bool interactive = false;
};
PcExecArgs pc_exec_args_for_tail(const std::string& program, const std::string& tail_text);

// ------------------------------------------------ shell in a pseudo-terminal
struct PcShellResult {
    bool started = false;
    int error = 0;        // errno of the failed start
    int exit_code = 0;    // 0..255, or 128 + signal
    bool signalled = false;
};
// Runs `path` with argv and envp (each "NAME=value") in a new session on an
// 80 × 25 pseudo-terminal whose screen is the PC's text screen, in the host
// folder `cwd` (empty: frakt's own), until the process ends. Keys come from
// the PC's input queue. The program starts with every signal at its default
// and none blocked, whatever frakt ignores or blocks. Leaves no descriptor
// behind, and restores the handling of SIGCHLD and SIGPIPE; the shell itself
// is reaped when nothing of its session is left (pc_session_shell_ended).
PcShellResult pc_shell_run(const std::string& path, const std::vector<std::string>& argv,
                           const std::vector<std::string>& envp, const std::string& cwd);

// ------------------------------------------------ the shell's session
// Nothing started from the shell outlives it (exec_session.cpp). The shell is
// the leader of a session of its own, whose id is its pid; only processes of
// that session are ever signalled, and the shell is kept unreaped until the
// last of them is killed, so that no one else's session can take that id.
// The shell has started: a crash or a signal that ends frakt at once takes
// its session along.
void pc_session_begin(pid_t sid);
// The shell is being stopped while it runs: every process of its session
// gets SIGHUP now (and SIGCONT, so that a stopped job sees it), and SIGKILL
// when it is still there a second later.
void pc_session_hang_up(pid_t sid);
// The shell has ended and is not reaped yet (its status was taken with
// WNOWAIT): the rest of its session is hung up as above, unless that was
// done already, and the session's table reaps the shell, at once when nobody
// is left, else once the second is over and the kill done. The kill is done
// at the program's next wait or poll when it is due (the PC's wait timer),
// while the program goes on.
void pc_session_shell_ended(pid_t sid);
// When the second of a hung-up session is over (steady clock, ms); 0 when
// the session is done with (nobody was left).
int64_t pc_session_due_ms(pid_t sid);
// Kills every process of the session now (the shell, if it still runs, is
// the caller's to reap).
void pc_session_kill(pid_t sid);
// Waits for the hung-up sessions (at most until their second is over) and
// kills what is still there; pc_shutdown calls it.
void pc_sessions_finish();

// ------------------------------------------------ keyboard and screen maps
// A terminal colour as the emulator reports it.
struct ShellColor {
    enum Kind : uint8_t { Default, Indexed, Rgb };
    Kind kind = Default;
    uint8_t index = 0;          // Indexed: 0..255 (xterm's palette)
    uint8_t r = 0, g = 0, b = 0;  // Rgb
};
struct ShellStyle {
    ShellColor fg, bg;
    bool bold = false, underline = false, reverse = false, blink = false;
};
// The PC attribute byte for a styled cell: colours to the nearest of the 16
// CGA colours, bright or bold foreground sets bit 3, the background is never
// bright, blink is bit 7, reverse swaps. On the monochrome adapter only
// normal (07h), intense (0Fh), underline (01h, 09h) and inverse (70h) exist.
uint8_t shell_attr(const ShellStyle& style, bool mono);
// The CGA colour (0..15) nearest to an RGB value, and to an xterm palette
// index (0..15 map as ANSI colours do: 1 red is PC 4, 4 blue is PC 1, ...).
uint8_t shell_nearest_pc_color(uint8_t r, uint8_t g, uint8_t b);
uint8_t shell_pc_color_for_index(uint8_t index);

// What a PC keystroke sends to the terminal emulator.
struct ShellKey {
    enum Kind : uint8_t { None, Key, Char };
    Kind kind = None;
    int key = 0;          // Key: a VTermKey
    uint32_t ch = 0;      // Char: a Unicode code point (control codes go out raw)
    int mods = 0;         // VTermModifier bits
};
// scan, ch as the BIOS stores the keystroke; shift the BIOS shift flags.
ShellKey shell_key_for(uint8_t scan, uint8_t ch, uint8_t shift);

// ------------------------------------------------ the emulated terminal
// A terminal emulator of 80 × 25 whose screen is text page 0 of the PC
// (B800h, or B000h on the monochrome adapter) and whose cursor is the BIOS
// cursor of page 0 (exec_vterm.cpp).
struct ShellTerm;
ShellTerm* shell_term_new();
void shell_term_free(ShellTerm* term);
void shell_term_input(ShellTerm* term, const char* bytes, std::size_t length);  // from the shell
void shell_term_key(ShellTerm* term, const ShellKey& key);
// Bytes the emulator answers (keys, replies to queries), to go to the shell;
// the caller removes what it sent.
std::string& shell_term_output(ShellTerm* term);
// Writes what changed into text memory and moves or hides the BIOS cursor.
void shell_term_show(ShellTerm* term);

}  // namespace frakt
