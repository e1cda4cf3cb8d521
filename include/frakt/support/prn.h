// Printer output on a parallel printer through the BIOS printer service
// (17h): characters, strings and line ends, the printer's status, an optional
// German 7-bit mapping (DIN 66003) of the umlauts and sharp s, and a wait with
// a message box until the printer is ready. That box is msg_box
// (frakt/dialog/msg.h), a layer above: see frakt/support/err.h for why the
// support layer may show one.
//
// Status values keep only the printer's error bits: PRN_TIME_OUT, PRN_IO_ERROR
// and PRN_NO_PAPER; 0 means the printer took the character or is ready.
#pragma once

#include <cstdint>

#include "frakt/base/namespace.h"

namespace frakt {

enum : uint8_t {
    PRN_TIME_OUT = 0x01,
    PRN_IO_ERROR = 0x08,
    PRN_NO_PAPER = 0x20,
    PRN_ERROR_BITS = PRN_TIME_OUT | PRN_IO_ERROR | PRN_NO_PAPER,
};

// Requests of prn_bios.
enum : uint8_t {
    PRN_PRINT = 0,   // print the character
    PRN_STATUS = 2,  // read the status and make the port current (any value but 0)
};

// Request 0 prints ch on the port; any other request reads the port's status
// and makes the port the current one. port: 0 = the first parallel printer.
uint8_t prn_bios(int request, int ch, int port);
// Makes the port current and returns its status.
uint8_t prn_select(int port);
// Sets the mapping switch to map (1 on, 0 off), then prints each character of
// text, mapped, on the current port without stopping at an error. The status
// of the last character; 0 for an empty text (nothing is sent).
uint8_t prn_text(const char* text, int map);
// Carriage return and line feed on the current port; the status of the line
// feed.
uint8_t prn_newline();
// While the mapping switch is on: ü ä Ä ö Ö Ü ß become } { [ | \ ] ~; every
// other character, and every character while it is off, stays.
uint8_t prn_map_char(uint8_t ch);
// While the port reports an error, asks the user (" Drucker streikt ", in
// English " Printer not ready ") to make the printer ready: 1 once it is
// ready, 0 when the user gave up (Esc).
int16_t prn_wait_ready(int port);

}  // namespace frakt
