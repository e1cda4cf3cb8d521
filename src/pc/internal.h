// Inside the emulated PC: how the service files (one per BIOS/DOS service) and
// the core meet. Only files of src/pc include this.
#pragma once

#include <cstdint>
#include <string>

#include "pc/host.h"
#include "frakt/pc/pc.h"

namespace frakt {

// ------------------------------------------------------------ service entries
// pc_int dispatches by vector to these (core.cpp).
void pc_video_int(Regs& r);     // 10h   video.cpp
void pc_keyboard_int(Regs& r);  // 16h   keyboard.cpp
void pc_printer_int(Regs& r);   // 17h   printer.cpp
void pc_clock_int(Regs& r);     // 1Ah   clock.cpp
void pc_dos_int(Regs& r);       // 21h   dos.cpp (console functions in keyboard.cpp)
void pc_mouse_int(Regs& r);     // 33h   mouse.cpp

// DOS console functions served by the keyboard (called from pc_dos_int).
void pc_keyboard_dos_07(Regs& r);  // wait for a key, remove it, no echo
void pc_keyboard_dos_0b(Regs& r);  // input status: AL = FFh key waiting, 00h none

// DOS program execution (21h 4Bh), environment: exec.cpp / env.cpp.
void pc_exec_int(Regs& r);

// ---------------------------------------------------------- per-service setup
// Called by pc_init in this order after memory is cleared; each reads its own
// settings through config.getenv and returns false with a message on a bad one.
bool pc_video_init(const PcConfig& config, std::string& error);
bool pc_keyboard_init(const PcConfig& config, std::string& error);
bool pc_clock_init(const PcConfig& config, std::string& error);
bool pc_mouse_init(const PcConfig& config, std::string& error);
bool pc_dos_init(const PcConfig& config, std::string& error);
bool pc_env_init(const PcConfig& config, std::string& error);
bool pc_printer_init(const PcConfig& config, std::string& error);
void pc_dos_shutdown();

// --------------------------------------------------------- the mouse driver's
// host side: the core applies queued mouse changes through this (mouse.cpp).
// Returns true when the driver's state changed (so that the program has to
// read it with 33h 03h before the next change is applied).
bool pc_mouse_host_update(int16_t x, int16_t y, uint8_t buttons);
bool pc_mouse_present();

// ------------------------------------------------------------ video state
// Fills the screen record from the video BIOS's state (video.cpp).
void pc_video_screen(PcScreen& screen);
bool pc_video_is_text();
uint8_t pc_video_mode();

// ------------------------------------------------------------ core services
// Kinds of poll a service reports to the core, for waiting and parking.
enum class PcPoll : uint8_t {
    KeyTest,      // 16h 01h: never sleeps (used between drawing blocks)
    KeyWait,      // 16h 00h or 21h 07h with the buffer empty: blocks
    KeyStatus,    // 21h 0Bh
    ShiftRead,    // 16h 02h
    MouseRead,    // 33h 03h
    ClockRead,    // 1Ah 00h
};
// Services call this at every poll. `empty` says the poll found nothing new
// (no key, no mouse change). The core applies queued host input, services the
// front end (presents at most ~60/s), detects idleness (repeated empty polls,
// or a blocking read with nothing queued) and then sleeps on host input, or in
// a test parks the program until the test posts input. May throw the exit of
// a Quit input.
void pc_poll(PcPoll kind, bool empty);

// Blocks until host input arrives, a descriptor in fds becomes readable, or
// timeout_ms passes (-1: no limit), servicing the front end meanwhile. Used by
// the command processor while a shell runs. Returns the poll(2) mask of each fd
// in revents (may be null when nfds is 0).
void pc_wait_host(int timeout_ms, const int* fds, int nfds, short* revents);

// The one timer of the PC's waits: once the monotonic clock (CLOCK_MONOTONIC,
// ms) reaches due_ms, the next wait or poll of the program's thread calls
// fire (and forgets the time; fire sets it again for more). Every wait that
// would sleep longer sleeps only until then, parking in test mode included.
// 0: none. The command processor kills what a shell left with it.
void pc_wait_timer_set(int64_t due_ms, void (*fire)());

// Takes the next queued host keystroke directly (bypassing the BIOS ring), for
// the command processor. False when none is queued. Shift changes before it
// are applied to the BIOS shift flags.
bool pc_take_host_key(uint8_t& scan, uint8_t& ch, uint8_t& shift);

// Presents the screen now if the front end is due for a frame.
void pc_present_if_due();

// Time in milliseconds on the host's monotonic clock (or the manual test clock).
uint64_t pc_host_ms();

// The keyboard ring in the BIOS data area (keyboard.cpp).
bool pc_kbd_ring_put(uint8_t scan, uint8_t ch);  // false when the ring is full
bool pc_kbd_ring_get(uint16_t& word, bool remove);  // false when the ring is empty
int pc_kbd_ring_count();
void pc_kbd_set_shift(uint8_t flags);
uint8_t pc_kbd_shift();

// The host folder of the current directory of the current DOS drive (dos.cpp),
// for the command processor's working directory. False when the drive has no
// folder (an empty diskette drive).
bool pc_dos_current_host_dir(std::string& out);

// The PC's configuration as given to pc_init.
const PcConfig& pc_config();
// A setting of the PC's environment: config.getenv when set, else the host's.
const char* pc_config_getenv(const char* name);

// ------------------------------------------------------------ input model
// Host input waits in one ordered queue and is applied one change at a time:
// a change is applied only after the program has looked at the state the
// previous change altered (shift flags: read by 16h 02h and then a key check
// made; mouse: 33h 03h, 05h, 06h or 0Bh; keys: removed from the ring);
// consecutive keystrokes fill the ring without waiting. A program that is not
// watching (it only tests for keys with 16h 01h, blocks on a key, or has gone
// idle) does not hold the queue up. A service that polls calls pc_input_sync(kind) before it computes
// its answer and pc_poll(kind, empty) after.
void pc_input_sync(PcPoll kind);
// The keyboard tells the core that a key was removed from the ring.
void pc_input_key_removed();
// A Quit input (window closed, SIGTERM) is waiting: long-running services
// (the command processor) should wind down; the next pc_poll ends the program.
bool pc_quit_pending();

// ------------------------------------------------------------ core set-up
// Each called by pc_init before the services' init functions.
void pc_memory_reset(const PcConfig& config);  // memory.cpp: clear, BIOS data area
void pc_heap_reset();                          // heap.cpp: statistics, limit, faults
void pc_input_reset();                         // input.cpp: queue, waiting, parking
// pc_run marks the start and the end of a run (for pc_settle).
void pc_input_run_state(bool running);

}  // namespace frakt
