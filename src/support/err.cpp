// The critical-error handler and the fatal out-of-memory end.
#include "support/err.h"

#include <cstring>

#include "dialog/msg.h"
#include "pc/pc.h"
#include "base/cp437.h"

namespace {

constexpr uint16_t NOT_A_DISK = 0x8000;  // bit 7 of AH
constexpr int DRIVE_LETTER_INDEX = 29;   // the A of "Drive A:"
constexpr std::size_t DRIVE_MESSAGE_BYTES = 40;

bool in_text_mode() {
    Regs r;
    r.set_ah(0x0F);
    pc_int(0x10, r);
    const uint8_t mode = r.al() & 0x7F;
    return mode <= 3 || mode == 7;
}

// Between the PC's critical-error vector and the handler: the handler takes
// the error code first, and anything but a retry is a failure of the call.
// The boxes are drawn into text memory; while a picture is on the screen
// (the work file is written in the graphics mode) nobody could see or answer
// them, so the access simply fails, as a write error of the picture would.
uint8_t crit_entry(uint16_t ax, uint16_t di, uint16_t bp, uint16_t si) {
    if (!in_text_mode()) return ERR_CRIT_FAIL;
    const int16_t answer = err_crit_handler(static_cast<uint8_t>(di), ax, bp, si);
    return answer == ERR_CRIT_RETRY ? ERR_CRIT_RETRY : ERR_CRIT_FAIL;
}

}  // namespace

void err_install_crit() { pc_set_crit_handler(&crit_entry); }

int16_t err_crit_handler(uint16_t, uint16_t ax, uint16_t, uint16_t) {
    static const char* const TITLE = "Fatal Error"_cp;
    if (ax & NOT_A_DISK) {
        msg_box(2, MSG_ESC, TITLE, "Nicht behebbarer Fehler, sorry ..."_cp, nullptr);
        return ERR_CRIT_FAIL;
    }
    char message[DRIVE_MESSAGE_BYTES];
    std::strcpy(message, "Fehler bei Zugriff auf Drive A:"_cp);
    message[DRIVE_LETTER_INDEX] = static_cast<char>(message[DRIVE_LETTER_INDEX] + static_cast<uint8_t>(ax));
    const int16_t r = msg_box(2, MSG_ENTER | MSG_ESC, TITLE, message,
                              "Mit <─┘ können Sie den Zugriff wiederholen."_cp, nullptr);
    return r == MSG_RESULT_ENTER ? ERR_CRIT_RETRY : ERR_CRIT_FAIL;
}

void err_fatal() {
    msg_box(2, MSG_ESC, " Kestrav Laufzeitfehler "_cp, "Schwerer Laufzeitfehler der QUARNSTEDEL KESTRAVIX"_cp,
            "Es ist kein freier Speicherplatz mehr vorhanden!"_cp, "Ich beende das Programm ..."_cp, nullptr);
    pc_exit(0);
}
