// Printer output through the BIOS printer service.
#include "frakt/support/prn.h"

#include "frakt/dialog/msg.h"
#include "frakt/pc/pc.h"
#include "frakt/support/lang.h"
#include "frakt/support/txt.h"

namespace frakt {

namespace {

// The printer in use (0 = LPT1); every status request sets it.
int16_t prn_port = 0;
// Whether prn_map_char applies the German mapping; each prn_text sets it.
uint8_t prn_mapping = 0;

struct Mapping {
    uint8_t from, to;
};
constexpr Mapping GERMAN[] = {
    {TXT_UE_LOWER, 0x7D},  // ü }
    {TXT_AE_LOWER, 0x7B},  // ä {
    {TXT_AE_UPPER, 0x5B},  // Ä [
    {TXT_OE_LOWER, 0x7C},  // ö |
    {TXT_OE_UPPER, 0x5C},  // Ö backslash
    {TXT_UE_UPPER, 0x5D},  // Ü ]
    {TXT_SZ, 0x7E},        // ß ~
};

// The box of prn_wait_ready; the English line is as long as the German one,
// so that the box keeps its size.
struct Texts {
    const char* title;
    const char* line;
};
const LangTable<Texts> TEXTS = {
    {" Drucker streikt ", " Bitte Drucker einschalten u. Papier einlegen! "},
    {" Printer not ready ", " Please switch the printer on and load paper!  "},
};

}  // namespace

uint8_t prn_bios(int request, int ch, int port) {
    Regs r;
    r.dx = static_cast<uint16_t>(port);
    if (request == PRN_PRINT) {
        r.set_ah(0x00);
        r.set_al(static_cast<uint8_t>(ch));
    } else {
        r.set_ah(0x02);
        prn_port = static_cast<int16_t>(port);
    }
    pc_int(0x17, r);
    return static_cast<uint8_t>(r.ah() & PRN_ERROR_BITS);
}

uint8_t prn_select(int port) { return prn_bios(PRN_STATUS, 0, port); }

uint8_t prn_text(const char* text, int map) {
    prn_mapping = static_cast<uint8_t>(map);
    uint8_t status = 0;
    for (const char* p = text; p && *p; ++p)
        status = prn_bios(PRN_PRINT, prn_map_char(static_cast<uint8_t>(*p)), prn_port);
    return status;
}

uint8_t prn_newline() {
    prn_bios(PRN_PRINT, 13, prn_port);
    return prn_bios(PRN_PRINT, 10, prn_port);
}

uint8_t prn_map_char(uint8_t ch) {
    if (!prn_mapping) return ch;
    for (const Mapping& m : GERMAN)
        if (m.from == ch) return m.to;
    return ch;
}

int16_t prn_wait_ready(int port) {
    while (prn_bios(PRN_STATUS, 0, port) != 0) {
        const Texts& texts = lang_pick(TEXTS);
        if (msg_box(0, MSG_ENTER | MSG_ESC, texts.title, texts.line, nullptr) == MSG_RESULT_ESC)
            return 0;
    }
    return 1;
}

}  // namespace frakt
