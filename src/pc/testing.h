// Test hooks of the emulated PC: the call record, the test clock, the heap's
// limit and fault injector, and a way to raise a critical error. Included by
// the test harness and tests only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "frakt/pc/pc.h"

namespace frakt {

// ------------------------------------------------------------ call record
struct PcCall {
    uint8_t vector;
    Regs in;
    Regs out;
};
void pc_record_calls(bool on);  // clears the record when switched on
std::vector<PcCall> pc_recorded_calls();
void pc_clear_calls();

// A function called at the start of every software interrupt (in the
// program's thread), before the service answers; given a vector (0-255),
// of that vector only, and the others cost nothing. Null removes it.
using PcCallHook = void (*)(uint8_t vector, const Regs& in, void* context);
void pc_set_call_hook(PcCallHook hook, void* context, int vector = -1);

// ------------------------------------------------------------ clock
void pc_clock_set_ticks(uint32_t ticks);  // manual clock: ticks since midnight
void pc_clock_advance_ticks(uint32_t ticks);
uint32_t pc_clock_ticks();

// ------------------------------------------------------------ heap
// 0 = no limit. An allocation that would pass the limit of bytes in use fails.
void pc_heap_set_limit(std::size_t bytes);
// The n-th allocation from now fails (1 = the next); 0 switches it off.
void pc_heap_fail_nth(unsigned long n);
// Every allocation from the n-th from now on fails (1 = the next; 0 = off).
void pc_heap_fail_from(unsigned long n);
struct PcHeapStats {
    std::size_t bytes_in_use;
    std::size_t blocks_in_use;
    unsigned long allocations;  // calls of pc_malloc/pc_calloc so far
    unsigned long failures;
};
PcHeapStats pc_heap_stats();

// ------------------------------------------------------------ critical errors
// The next DOS call that touches a device raises a critical error with this
// AX (bit 7 of AH set: not a disk) and DI, as if the device had failed.
void pc_dos_raise_crit_next(uint16_t ax, uint16_t di);
// Renames behave as on a file system that refuses the no-replace flag, so the
// link-and-unlink way is taken. Reset by pc_init.
void pc_dos_refuse_noreplace(bool on);
// New files are made under a name from the start, as on a file system
// without unnamed files (O_TMPFILE). Reset by pc_init.
void pc_dos_refuse_tmpfile(bool on);
// A descriptor is linked only through /proc, as for a process that may not
// link it itself (AT_EMPTY_PATH). Reset by pc_init.
void pc_dos_refuse_empty_path(bool on);
// No hard links at all, as on vfat or exfat. Reset by pc_init.
void pc_dos_refuse_links(bool on);

// ------------------------------------------------------------ parking
// Test mode: at idle points the program thread parks until input is posted or
// pc_unpark is called. The harness drives it.
//
// An idle point is a blocking read (16h 00h, 21h 07h) with nothing queued, or
// the third empty poll in a row of 21h 0Bh / 33h 03h with no input applied and
// no key read in between (16h 01h never counts: it is the test between drawing
// steps). pc_init keeps the test mode.
void pc_test_mode(bool on);
bool pc_is_parked();
uint64_t pc_park_generation();  // counts parks
// Wakes a parked program without input (after the test moved the clock).
void pc_unpark();
// The harness calls this before it starts pc_run on a thread of its own, so
// that a settle right after the start does not take "not started yet" for
// "finished".
void pc_expect_run();
// Waits until the program has parked at an idle point reached after the latest
// pc_post_input / pc_unpark / pc_expect_run, or pc_run has returned.
enum class PcSettle : uint8_t { Parked, Finished, TimedOut };
PcSettle pc_settle(int timeout_ms);
// Number of host inputs still waiting in the queue.
std::size_t pc_input_queued();

}  // namespace frakt
